#pragma once

#include "store/Records.h"
#include "store/Status.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace ui {
class Grid;
}

namespace program {
class Program;
}

namespace readers {

// The reader list of the main window: the grid `fg2` filled from "autonoom.bst", its in-place
// editor `txtedit`, the drop-down list `List1` and the delete button `wiscmd`. The main window
// owns the controls; this class owns what they do.
class ReaderGrid : public QObject {
    Q_OBJECT
public:
    enum Column { ColMark, ColNumber, ColName, ColKeys, ColCode, ColLed, ColRelais, ColTime, ColDate, ColumnCount };

    ReaderGrid(program::Program& program, ui::Grid& fg2, QLineEdit& txtedit, QListWidget& List1, QPushButton& wiscmd);

    // Set while fg2_laden runs; the leave-cell handler then does nothing.
    bool Loading = false;
    // Where the last press in the grid was: the title row, column 0, column 1.
    bool HeaderHit = false;
    bool Col0Hit = false;
    bool Col1Hit = false;

    void fg2_laden();
    void fg2_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void fg2_Click();
    void Fg2_DblClick();
    void Fg2_LeaveCell();
    // `key` is the typed character; it comes back changed, or null when it is dropped.
    void txtEdit_KeyPress(QChar& key);
    void List1_Click();
    void record_save();
    void Prog_Flag();
    void wiscmd_Click();
    void fg2_Scroll();
    void Sleutel_Laden();

    // A transfer for the current row's reader succeeded: its mark goes, in the grid and the file.
    void clearProgrammedMark();
    // Puts the main window out of use and opens the access matrix at the current row's reader.
    void openAccessMatrix();
    // The record number in column 1 of the current row (0 when there is none).
    int currentReaderNumber() const;
    // False after a load that failed: the grid then shows no readers and takes no edits.
    bool editable() const { return m_editable; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isReaderRow(int row) const; // a row holding a record: not the title or new-reader row
    bool isEditRow(int row) const;   // a reader row or the new-reader row
    store::Status loadRows();
    void addReaderRow(int number, const store::AutonoomRecord& r);
    void writeTitles();
    void markCell(int row);
    void openList(int col);
    void placeOverCell(QWidget& widget, int heightTwips);
    void sortRows();
    void commitEditor();
    void closeEditors();
    // Record n as the last load read it: null for a reader the grid did not load.
    const store::AutonoomRecord* loaded(int n) const;
    // Whether record n is still what the grid loaded.
    bool unchangedSinceLoad(int n, const store::AutonoomRecord* now) const;
    void report(const QString& text);

    program::Program& m_program;
    ui::Grid& fg2;
    QLineEdit& txtedit;
    QListWidget& List1;
    QPushButton& wiscmd;
    bool m_editable = false;
    QString m_editDir;   // the data folder the open editor or list belongs to
    QString m_loadError; // the last load failure shown, so a failing reload does not repeat it
    QList<store::AutonoomRecord> m_loaded; // the records the rows were filled from, by number
    bool m_closingEditors = false;         // an edit is being saved by the load about to run
};

} // namespace readers
