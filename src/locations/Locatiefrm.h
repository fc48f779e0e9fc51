#pragma once

#include "store/Records.h"

#include "program/WindowPlacement.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace program {
class Program;
}

namespace ui {
class Grid;
}

namespace locations {

// The site list: every site of "locatie.bst" in an editable grid. A click in the number column
// chooses that site's data folder as the active data set.
class Locatiefrm : public QWidget {
    Q_OBJECT
public:
    // Runs the window's load steps: column widths, geometry, and "locatie.bst" made sure of.
    explicit Locatiefrm(program::Program& program, QWidget* parent = nullptr);

    program::Program& program() { return m_program; }

    // Each activation reloads the list; tests call it directly.
    void Form_Activate();
    void FG1_laden();
    bool record_save();
    bool record_wissen(int k);
    bool unchangedSinceLoad(int n, const store::LocatieRecord* now) const;
    void MSHGridEdit(int keyCode);
    void FG1_LeaveCell();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void FG1_KeyPress(QChar key);
    void FG1_DblClick();
    void FG1_MouseDown(int x, int y);
    void FG1_Click();
    void wiscmd_Click();
    void txtEdit_KeyPress(QKeyEvent* key);
    void chooseSite();
    void enableWissen();
    QString locationFile() const;
    void report(const QString& text);

    // Held by the handlers that may show a message box.
    struct Busy {
        explicit Busy(Locatiefrm& w) : w(w) { ++w.m_busy; }
        ~Busy() { --w.m_busy; }
        Locatiefrm& w;
    };

    program::Program& m_program;
    ui::Grid* fg1 = nullptr;
    QLineEdit* txtedit = nullptr;
    QPushButton* wiscmd = nullptr;

    store::LocatieRecord m_record;        // every read and write of "locatie.bst" passes through it
    QList<store::LocatieRecord> m_loaded; // the records the rows were filled from, by number
    bool m_loading = false;
    bool m_numberColumn = false; // the last press was in column 0
    bool m_header = false;       // ... or in the header row
    int m_busy = 0;
    QString m_loadError; // of the last load, reported once
    // The geometry as restored, so a window that was not moved stores the twips it was given.
    program::WindowPlacement m_placement{m_program, settings::LocationWindow};
};

} // namespace locations
