#pragma once

#include "program/Program.h"
#include "program/WindowPlacement.h"
#include "reports/Tables.h"
#include "site/Site.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QTableView;

namespace reportwindow {

// A reports::Table for a view; cells are asked of the table as they are drawn.
class TableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setTable(reports::Table table);
    const reports::Table& table() const { return m_table; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    reports::Table m_table;
};

// The window "Overzichten": who can open which door per reader, per key holder, the readers
// marked for programming and the access matrix; each on paper, as PDF and as CSV; key holders
// out and in by CSV. Not modal; every activation reads the files again.
class ReportsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReportsWindow(program::Program& program, QWidget* parent = nullptr);
    ~ReportsWindow() override;

    // Rebuilds the choice and the view from the files, as an activation does.
    void reload();
    // Shows a view; `choice` is the reader or key holder number for the first two.
    void showView(reports::View view, int choice = 1);
    reports::View view() const;
    const reports::Table& table() const { return m_model->table(); }

    void afdrukcmd_Click();
    void pdfcmd_Click();
    void csvcmd_Click();
    void exportcmd_Click();
    void importcmd_Click();

    // Where more actions on the data go (a button each), below the key-holder CSV buttons.
    QBoxLayout* beheerLayout() const { return m_beheerLayout; }

    // Seams for tests: the file a save or an open goes to (empty: cancelled), and the printer
    // dialog (false: cancelled).
    std::function<QString(const QString& caption, const QString& suggested, const QString& filter, bool save)>
        chooseFile;
    std::function<bool(QPrinter& printer)> choosePrinter;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void fillChoice();
    void refreshView();
    QString suggestedName(const QString& extension) const;
    struct Paper {
        std::shared_ptr<const site::Site> site;
        reports::Table table;
    };
    Paper paperOfView() const;
    reports::Table tableOf(const site::Site& site) const;
    // False when the view would print many sheets and the user says no.
    bool longPrintConfirmed();
    bool saveBytes(const QString& caption, const QString& extension, const QString& filter, const QByteArray& bytes);
    void report(const store::Status& status, const QString& done = {});

    program::Program& m_program;
    program::WindowPlacement m_placement{m_program, settings::ReportsWindow};
    site::Site m_site;
    TableModel* m_model;
    QComboBox* m_weergave;
    QComboBox* m_keuze;
    QLabel* m_notities;
    QTableView* m_tabel;
    QPushButton* m_afdrukcmd;
    QPushButton* m_pdfcmd;
    QPushButton* m_csvcmd;
    QPushButton* m_exportcmd;
    QPushButton* m_importcmd;
    QPushButton* m_cancelcmd;
    QBoxLayout* m_beheerLayout;
    bool m_stale = true;
};

// The open window, or nullptr.
ReportsWindow* currentReports();
// Brings the window to the front, or opens it.
ReportsWindow* openReports(program::Program& program);
// Wires program.openReports to openReports.
void install(program::Program& program);

} // namespace reportwindow
