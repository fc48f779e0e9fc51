#pragma once

#include "program/Program.h"
#include "site/Operations.h"
#include "store/Status.h"

#include "program/WindowPlacement.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;

namespace ui {
class Grid;
struct SavedRows;
} // namespace ui

namespace accessmatrix {

// Readers above 128 have no bit in an access set; their cells show this grey and a press on
// them changes nothing. It is none of the three access colours, so the press cycle skips it.
constexpr quint32 NoAccessBitColor = 0xC0C0C0;

// The access matrix "sleutelhouders": one row per key holder, one column per reader, the cell
// colour showing the key holder's access at that reader. Not modal; the main window is out of
// use while it is open. Every activation rebuilds the grid from the two files.
class SleutelFrm : public QWidget {
    Q_OBJECT
public:
    explicit SleutelFrm(program::Program& program, QWidget* parent = nullptr);
    ~SleutelFrm() override;

    // Opening: settings, the data folders and the key-holder file. Called once, before show().
    void Form_Load();
    // What every activation does: rebuild, then restore the first visible row.
    void Form_Activate();
    void fg3_laden();

    // What the key-holder editor works with.
    QPushButton* zoekcmd() const { return m_zoekcmd; }
    ui::Grid* fg3() const { return m_fg3; }
    QString currentNumberText() const; // column 0 of the current row, as shown
    int currentRecordNumber() const;   // its numeric value; 0 on the title row or without a number
    void reactivate();                 // rebuild as an activation does and bring the window to the front
    void removeCurrentRow();           // a data row only; the title row stays
    // The first visible row by record number while the filter is on, by row otherwise (the same
    // in a grid that shows every record in file order).
    void setFirstVisibleRow(int row);
    bool filtering() const;

    // The grid's and the buttons' handlers, public so tests can drive them step by step.
    void fg3_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void fg3_Click();
    void fg3_DblClick();
    void fg3_LeaveCell();
    void fg3_Scroll();
    void fg3_ColWidthChanged(int col);
    void Nieuwcmd_Click();
    void zoekcmd_Click();
    void cancelcmd_Click();
    // A change of the filter text: the rows again, without reading the files when they stayed.
    void filtertxt_Change();

    // The text edit of the current row, written at once; what went wrong is shown.
    store::Status record_save();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Resize();
    void Form_Unload();
    void openDataSet();
    void loadRows(const QByteArray& holders, int readerCount);
    void showFiltered();
    int rowOfRecord(int k) const;
    int topRowSetting() const;
    QString newRowNumber() const;
    void loadReaderTitles(const QByteArray& readers, int readerWidth);
    void colourFixedCells();
    void preselectReader();
    void placeLabel();
    void pressReaderCell();
    void commitEdit();
    void openEditor(program::EditorOpening how);
    void storeSettings();
    QStringList rowTexts(int row) const;
    bool storedAs(int k, const std::function<site::Result(const QString& dataDir)>& change);
    QString dataFile(const QString& name) const;
    QByteArray readWhole(const QString& name, int recordLength);
    void report(const store::Status& status);

    program::Program& m_program;
    program::SiteBinding m_site; // the data folder the rows were loaded from
    QStringList m_editBegun;     // the edited row's texts and record number when its edit began
    int m_editRecord = 0;
    program::WindowPlacement m_placement{m_program, settings::MatrixWindow};
    QPushButton* m_cancelcmd;
    QPushButton* m_zoekcmd;
    QPushButton* m_Nieuwcmd;
    ui::Grid* m_fg3;
    QLineEdit* m_Locatietxt;
    QLineEdit* m_txtedit;
    QLineEdit* m_filtertxt;

    // Every key holder's row as the last load built it, and the files' size and time then: a
    // filter change shows a part of those rows again while the files are unchanged and the
    // window wrote nothing. The searched texts are made at the first filter change after a load.
    std::shared_ptr<const ui::SavedRows> m_allRows;
    QByteArray m_holders;
    QByteArray m_searchText;
    QStringList m_fileStamps;
    QStringList fileStamps() const;

    bool GridLoading = false;
    int LeftColAtLabel = 0;
    qint16 PressX = 0;
    bool PressInHeader = false;
    bool PressInNumberColumn = false;
    // Set when another window took over; the next activation rebuilds the grid.
    bool m_stale = true;
};

// The open access matrix, or nullptr.
SleutelFrm* currentMatrix();
// Brings the open access matrix to the front, or opens it (putting the main window out of use).
SleutelFrm* openAccessMatrix(program::Program& program);
// Wires program.openAccessMatrix to openAccessMatrix.
void install(program::Program& program);

} // namespace accessmatrix
