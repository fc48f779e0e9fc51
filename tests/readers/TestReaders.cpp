/*
 * Runs the reader list of the main window on real widgets and checks two things side by side: the
 * texts the grid shows and the bytes that end up in the reader file. Each test builds its own
 * Host, writes records to a temporary data set, loads them through fg2_laden and then clicks,
 * types or calls a handler directly. Grid rows and record numbers agree only until a sort, so
 * tests look a record up by its number, not by its row. Below the readers the grid keeps one extra
 * row for a reader that has no record yet, which is why row counts are the number of records plus
 * two.
 */
#include "GridTest.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "readers/ReaderGrid.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/Records.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using store::AutonoomRecord;
using testsupport::clickCell;
using testsupport::doubleClickCell;
using testsupport::readFile;
using testsupport::writeFile;
using Button = ui::MessageService::Button;

namespace {

// The defaults describe a reader that has nothing to report: no mark, time 0 and a date long past.
// Because a save stamps the record with today's date, the fixed date makes it visible whether a
// record was written again.
AutonoomRecord reader(const QString& name, const QString& code = QStringLiteral("000000"), quint8 werking = 18,
                      int time = 0, const QString& mark = QStringLiteral(" ")) {
    AutonoomRecord r;
    r.setLezerNaam(name);
    r.setLezerKode(code);
    r.setWerking(werking);
    // The record holds the time as a 16-bit number, so the int is narrowed here and callers must
    // stay within that range.
    r.setRelaisTijd(qint16(time));
    r.setGewijzigd(mark);
    r.setDatum(QStringLiteral("01-02-03"));
    return r;
}

// The controls of the main window that the reader list works on, at their places, with a
// fresh program whose active data set is "site".
struct Host {
    // The order of the members matters. The program and the form must exist before the widgets and
    // the grid that refer to them, and since members are destroyed in reverse order, the grid goes
    // before the form deletes its child widgets.
    testsupport::ProgramFixture fx;
    QWidget form;
    // The form is the parent of this widget and of the three below, so it deletes them and the raw
    // pointers need no cleanup.
    ui::Grid* fg2 = new ui::Grid(&form);
    QLineEdit* txtedit = new QLineEdit(&form);
    QListWidget* List1 = new QListWidget(&form);
    QPushButton* wiscmd = new QPushButton(QStringLiteral("Verwijderen"), &form);
    // Holds references to the program and the four widgets, so it has to stay the last member.
    readers::ReaderGrid grid{fx.program, *fg2, *txtedit, *List1, *wiscmd};

    Host() {
        ui::setGeometryTwips(&form, 0, 0, 11175, 7905);
        ui::setGeometryTwips(fg2, 120, 960, 7215, 6855);
        fg2->setCols(readers::ReaderGrid::ColumnCount);
        fg2->setRows(2);
        fg2->setFixedRows(1);
        // The mark and the number, columns 0 and 1, are the fixed ones.
        fg2->setFixedCols(2);
        // The press tests count on these widths: with 900 each, column 0 ends at x = 900 and
        // column 1 at x = 1800.
        for (int c = 0; c < 6; ++c)
            fg2->setColWidth(c, 900);
        fg2->setColWidth(6, 600);
        fg2->setColWidth(7, 600);
        txtedit->hide();
        List1->hide();
        // The button starts disabled, so a test that finds it enabled knows that selecting a cell
        // did it.
        wiscmd->setEnabled(false);
        QObject::connect(wiscmd, &QPushButton::clicked, &grid, &readers::ReaderGrid::wiscmd_Click);
        // The program finds the data set through SubDir, while the helpers below spell the same
        // folder out in data(). The two have to stay equal, or the tests would look at other files
        // than the grid.
        fx.program.SubDir = QStringLiteral("site");
        QDir().mkpath(data());
        // A child widget counts as visible only when its window is shown, so without this the
        // isVisible checks on the editor and the list would fail.
        form.show();
    }
    // Ends in a slash so that file names can be appended; loadFailureLeavesNoEditableRows chops
    // that slash off to get the folder's own path.
    QString data() const { return fx.base() + QStringLiteral("site/"); }
    QString readerFile() const { return data() + store::ReaderFileName; }
    // The file is the records one after the other with no header or separator, so an empty list
    // gives a file of zero bytes.
    void writeReaders(const QList<AutonoomRecord>& readers) const {
        QByteArray bytes;
        for (const AutonoomRecord& r : readers)
            bytes += r.bytes();
        writeFile(readerFile(), bytes);
    }
    // The file must be written before the grid reads it. Tests that need a missing or broken file
    // call fg2_laden themselves instead.
    void load(const QList<AutonoomRecord>& readers) {
        writeReaders(readers);
        grid.fg2_laden();
    }
    // Whole records only: the integer division leaves out a partial record at the end.
    int fileCount() const { return int(readFile(readerFile()).size() / AutonoomRecord::Length); }
    // Counts from 1, as the numbers in the grid do, so record 3 starts after two whole records.
    // The file is read anew on each call, which shows what was really saved and not what the grid
    // holds.
    AutonoomRecord record(int n) const {
        AutonoomRecord r;
        r.setBytes(readFile(readerFile()).mid((n - 1) * AutonoomRecord::Length, AutonoomRecord::Length));
        return r;
    }
    QString cell(int row, int col) const { return fg2->textMatrix(row, col); }
    // After a sort, a record's row differs from its number, so this searches the number column
    // below the title row. It gives -1 when the number is not shown.
    int rowOfNumber(int number) const {
        for (int r = 1; r < fg2->rows(); ++r)
            if (cell(r, readers::ReaderGrid::ColNumber) == QString::number(number))
                return r;
        return -1;
    }
    // Chooses a list entry by a real mouse click. The list must already be open and filled, and
    // the click goes to the viewport because that is the widget of an item view that receives the
    // mouse.
    void pick(const QString& entry) {
        // The match must be exact because "Extern" is also the beginning of "Extern Invers".
        const QList<QListWidgetItem*> items = List1->findItems(entry, Qt::MatchExactly);
        // Leaves before first() is called on an empty list when the entry is not there.
        QVERIFY(!items.isEmpty());
        QTest::mouseClick(List1->viewport(), Qt::LeftButton, {}, List1->visualItemRect(items.first()).center());
    }
};

// Gives a text as a fixed-width field returns it: "Hal" at width 20 becomes three letters and 17
// spaces. The last argument also cuts a text that is longer than the field.
QString padded(const QString& text, int width) {
    return text.leftJustified(width, u' ', true);
}

} // namespace

// Qt Test calls the private slots in turn, and a slot with a partner ending in _data once for each
// row of that table. The class has no members, so no test depends on what another one left behind.
class TestReaders : public QObject {
    Q_OBJECT
private slots:
    void escapeDropsTheEdit();
    void emptyOrMissingFile_data();
    void emptyOrMissingFile();
    void threeRecords();
    void marks_data();
    void marks();
    void progOkHidesMarks();
    void zeroRecord();
    void loadFailureLeavesNoEditableRows();
    void pressAreas_data();
    void pressAreas();
    void titleClickSortsNumbers();
    void nameEditorStartsAfterFirstCharacter();
    void codeFilter();
    void enterInCodeEditorMarksAndSaves();
    void renameSavesWithoutMark();
    void nameCutAndReplaced();
    void timeListSelection_data();
    void timeListSelection();
    void listLeftWithoutChoice();
    void listPreselectionCommitsOnLeave();
    void werkingBytes_data();
    void werkingBytes();
    void leavingLastRowAppends();
    void addingReaderInLastRow();
    void deleteAfterSorting();
    void deleteRefused();
    void deleteKeepsKeyHoldersWithTheirReaders();
    void deleteFailureChangesNothing();
    void saveFailureIsReported();
    void scrollSavesOpenEditor();
    void columnZeroProgramsReaderRowsOnly();
};

void TestReaders::emptyOrMissingFile_data() {
    QTest::addColumn<bool>("present");
    QTest::newRow("empty") << true;
    QTest::newRow("missing") << false;
}

// Both cases must end the same way: a title row, one row for a new reader with number 1, and an
// empty file on disk. In the missing case it is the load that creates the file.
void TestReaders::emptyOrMissingFile() {
    QFETCH(bool, present);
    Host h;
    if (present)
        h.writeReaders({});
    // Called directly because load() would write the file first and spoil the missing case.
    h.grid.fg2_laden();
    QCOMPARE(h.fg2->rows(), 2);
    QCOMPARE(h.cell(0, readers::ReaderGrid::ColName), QStringLiteral("LezerNaam"));
    QCOMPARE(h.cell(0, readers::ReaderGrid::ColDate), QStringLiteral("Datum"));
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColMark), QStringLiteral(" "));
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColNumber), QStringLiteral("1"));
    QVERIFY(QFileInfo::exists(h.readerFile()));
    QCOMPARE(readFile(h.readerFile()).size(), 0);
}

// The first record differs from the defaults in code, operation byte and time, so that two swapped
// columns would show up in the comparison of the whole row.
void TestReaders::threeRecords() {
    Host h;
    h.load({reader(QStringLiteral("Hal"), QStringLiteral("A1F"), 14, 7), reader(QStringLiteral("Poort")),
            reader(QStringLiteral("Kelder"))});
    // One title row, three readers and the row for a new reader.
    QCOMPARE(h.fg2->rows(), 5);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(h.cell(i, readers::ReaderGrid::ColNumber), QString::number(i));
    QCOMPARE(h.cell(4, readers::ReaderGrid::ColMark), QStringLiteral(" "));
    QCOMPARE(h.cell(4, readers::ReaderGrid::ColNumber), QStringLiteral("4"));
    QCOMPARE(h.cell(4, readers::ReaderGrid::ColName), QString());
    // Name and code appear with the padding of their fields, 20 and 6 characters. The operation
    // byte 14 is split over two columns as "Extern Invers" and "Houd", and the key count, which
    // was not set, shows as 0.
    const QStringList row1 = {QStringLiteral(" "),    QStringLiteral("1"),      padded(QStringLiteral("Hal"), 20),
                              QStringLiteral("0"),    QStringLiteral("A1F   "), QStringLiteral("Extern Invers"),
                              QStringLiteral("Houd"), QStringLiteral("7"),      QStringLiteral("01-02-03")};
    for (int c = 0; c < readers::ReaderGrid::ColumnCount; ++c)
        QCOMPARE(h.cell(1, c), row1[c]);
    QCOMPARE(h.fg2->row(), 1);
    QVERIFY(h.grid.editable());
}

void TestReaders::marks_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("X") << QByteArray("X") << QStringLiteral("X");
    QTest::newRow("Y") << QByteArray("Y") << QStringLiteral(" ");
    QTest::newRow("zero byte") << QByteArray(1, '\0') << QStringLiteral(" ");
}

// Only a stored X shows as a mark; another letter or a zero byte shows as a blank. The size,
// colour and alignment are set for reader rows whether or not a mark is shown, so a mark that
// appears later already has its look.
void TestReaders::marks() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    Host h;
    AutonoomRecord r = reader(QStringLiteral("Hal"));
    // Stores the byte as it is, without the text setter, so that a zero byte can be tried too.
    r.setRaw(60, 1, stored);
    h.load({r});
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColMark), shown);
    QCOMPARE(h.fg2->cellFontSizeAt(1, 0), 20.0);
    QCOMPARE(h.fg2->cellForeColorAt(1, 0), ui::ColorRed);
    QCOMPARE(h.fg2->cellAlignmentAt(1, 0), Qt::Alignment(Qt::AlignCenter));
    // The new-reader row keeps the grid's own look.
    QCOMPARE(h.fg2->cellFontSizeAt(2, 0), 0.0);
    QCOMPARE(h.fg2->cellForeColorAt(2, 0), 0u);
}

// With Prog_Ok set the grid leaves the marks out, but that is a matter of display only: the record
// in the file still holds its X.
void TestReaders::progOkHidesMarks() {
    Host h;
    h.fx.program.Prog_Ok = true;
    h.load({reader(QStringLiteral("a"), QStringLiteral("1"), 18, 0, QStringLiteral("X")),
            reader(QStringLiteral("b"), QStringLiteral("2"), 18, 0, QStringLiteral("X"))});
    QCOMPARE(h.cell(1, 0), QStringLiteral(" "));
    QCOMPARE(h.cell(2, 0), QStringLiteral(" "));
    QCOMPARE(h.record(1).Gewijzigd(), QStringLiteral("X"));
}

// A record that nobody filled in shows empty texts, zeros for the numbers, and for operation byte
// 0 the same two texts that byte 18 gives.
void TestReaders::zeroRecord() {
    Host h;
    h.load({AutonoomRecord()});
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColName), QString());
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColCode), QString());
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColDate), QString());
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColKeys), QStringLiteral("0"));
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColTime), QStringLiteral("0"));
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColLed), QStringLiteral("Intern"));
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColRelais), QStringLiteral("Tijd"));
}

// A load that fails must not leave a row that looks like a place for a new reader, because
// whatever was typed there could not be saved.
void TestReaders::loadFailureLeavesNoEditableRows() {
    Host h;
    h.writeReaders({reader(QStringLiteral("Hal"))});
    const QByteArray before = readFile(h.readerFile());
    // The data folder is gone: the load cannot open the file.
    QVERIFY(QDir(h.data()).removeRecursively());
    // With a plain file under the folder's name, the folder cannot simply be created again, so the
    // load has to fail.
    writeFile(h.data().chopped(1), QByteArray()); // a file where the folder was
    h.grid.fg2_laden();
    QCOMPARE(h.fx.messages.shown().size(), 1);
    QVERIFY(h.fx.messages.shown().first().text.contains(QStringLiteral("autonoom.bst")));
    QVERIFY(!h.grid.editable());
    QCOMPARE(h.fg2->rows(), 2);
    // The number is what tells this row from the usual new-reader row, which would show 1 here.
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColNumber), QString());
    QCOMPARE(h.cell(0, readers::ReaderGrid::ColName), QStringLiteral("LezerNaam"));

    // Nothing can be typed into the empty row, and leaving it adds no row.
    h.fg2->setCol(readers::ReaderGrid::ColName);
    h.grid.Fg2_DblClick();
    QVERIFY(h.txtedit->isHidden());
    h.fg2->setCol(readers::ReaderGrid::ColLed);
    // The handlers are called directly, so they have to refuse by themselves and cannot count on a
    // click that never arrives.
    h.grid.fg2_Click();
    QVERIFY(h.List1->isHidden());
    h.grid.Fg2_LeaveCell();
    QCOMPARE(h.fg2->rows(), 2);

    // Every reload that fails the same way says nothing new.
    h.grid.fg2_laden();
    // Still the one message from the first failure.
    QCOMPARE(h.fx.messages.shown().size(), 1);

    // Once the folder is back the list works again.
    QVERIFY(QFile::remove(h.data().chopped(1)));
    h.writeReaders({reader(QStringLiteral("Hal"))});
    h.grid.fg2_laden();
    QVERIFY(h.grid.editable());
    QCOMPARE(h.fg2->rows(), 3);
    // The same reader was written again, so equal bytes show that loading changed nothing in the
    // file.
    QCOMPARE(readFile(h.readerFile()), before);
}

// The x values use the same units as the column widths and sit on or near the borders. A y of 10
// falls in the title row, a y of 2000 below it.
void TestReaders::pressAreas_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("col0Before");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("col0");
    QTest::addColumn<bool>("col1");
    QTest::newRow("column 1") << 950 << 2000 << false << false << false << true;
    // The border itself, x = 900, still belongs to column 0.
    QTest::newRow("edge of column 0") << 900 << 2000 << false << false << true << false;
    QTest::newRow("column 0 clears column 1") << 10 << 2000 << false << false << true << false;
    // At x = 1800 the press is past column 1: that flag is cleared, while the flag of column 0
    // keeps the value it had.
    QTest::newRow("right of them keeps column 0") << 1800 << 2000 << true << false << true << false;
    QTest::newRow("title of column 1") << 1000 << 10 << true << true << false << true;
}

// Calls the mouse handler with exact coordinates and checks the three flags it leaves for the
// click that follows.
void TestReaders::pressAreas() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, col0Before);
    QFETCH(bool, header);
    QFETCH(bool, col0);
    QFETCH(bool, col1);
    Host h;
    h.load({reader(QStringLiteral("Hal"))});
    h.grid.Col0Hit = col0Before;
    // This flag and HeaderHit start out true, so the rows that expect false prove that the handler
    // clears them and does not merely leave them alone.
    h.grid.Col1Hit = true;
    h.grid.HeaderHit = true;
    h.grid.fg2_MouseDown(Qt::LeftButton, {}, x, y);
    QCOMPARE(h.grid.HeaderHit, header);
    QCOMPARE(h.grid.Col0Hit, col0);
    QCOMPARE(h.grid.Col1Hit, col1);
}

// Numbers must sort as numbers. As text, 10 would come straight after 1, and the loop over rows 1
// to 10 would fail at row 2.
void TestReaders::titleClickSortsNumbers() {
    Host h;
    QList<AutonoomRecord> readers;
    for (int i = 1; i <= 10; ++i)
        readers << reader(QStringLiteral("naam %1").arg(11 - i));
    h.load(readers);
    clickCell(h.fg2, 0, readers::ReaderGrid::ColName); // by name first: 10, 9, ..., 1
    // Reader 10 carries "naam 1", the first name in order, since the names were handed out from 11
    // - i. The rows have therefore really moved before the second click.
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColNumber), QStringLiteral("10"));
    clickCell(h.fg2, 0, readers::ReaderGrid::ColNumber);
    for (int i = 1; i <= 10; ++i)
        QCOMPARE(h.cell(i, readers::ReaderGrid::ColNumber), QString::number(i));
    // The new-reader row stays at the bottom with the next number.
    QCOMPARE(h.fg2->rows(), 12);
    QCOMPARE(h.cell(11, readers::ReaderGrid::ColNumber), QStringLiteral("11"));
    QCOMPARE(h.cell(11, readers::ReaderGrid::ColName), QString());
}

// The editor opens with the name stripped of its padding and the cursor after the first letter, so
// typing x into "Hal" gives "Hxal".
void TestReaders::nameEditorStartsAfterFirstCharacter() {
    Host h;
    h.load({reader(QStringLiteral("Hal"))});
    doubleClickCell(h.fg2, 1, readers::ReaderGrid::ColName);
    QVERIFY(h.txtedit->isVisible());
    QCOMPARE(h.txtedit->text(), QStringLiteral("Hal"));
    QCOMPARE(h.txtedit->cursorPosition(), 1);
    QCOMPARE(h.txtedit->maxLength(), 20);
    QTest::keyClicks(h.txtedit, QStringLiteral("x"));
    QCOMPARE(h.txtedit->text(), QStringLiteral("Hxal"));
    // The editor lies over the cell.
    const QRect cell = h.fg2->cellRect(1, readers::ReaderGrid::ColName).translated(h.fg2->pos());
    // The grid and the editor are both children of the form, so the cell's rectangle is moved by
    // the grid's position before the two are compared.
    QVERIFY(cell.contains(h.txtedit->geometry().center()));
}

// Escape closes the editor: the cell and the file keep what they held.
void TestReaders::escapeDropsTheEdit() {
    Host h;
    h.load({reader(QStringLiteral("Hal"))});
    const QByteArray before = readFile(h.readerFile());
    // This is the padded text of the cell. Had the editor's own text been put back, the padding
    // would be gone and the comparison below would fail.
    const QString shown = h.cell(1, readers::ReaderGrid::ColName);
    doubleClickCell(h.fg2, 1, readers::ReaderGrid::ColName);
    QVERIFY(h.txtedit->isVisible());
    QTest::keyClicks(h.txtedit, QStringLiteral("xyz"));
    QTest::keyClick(h.txtedit, Qt::Key_Escape);
    QVERIFY(h.txtedit->isHidden());
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColName), shown);
    h.grid.Fg2_LeaveCell(); // what moving on does: nothing left to save
    QCOMPARE(readFile(h.readerFile()), before);
}

// The code takes hexadecimal digits only, at most six. Typing a gives A, g is dropped and 5 is
// accepted; the pasted "b-7z" comes out as "B7", which the record then pads to six characters.
void TestReaders::codeFilter() {
    Host h;
    h.load({reader(QStringLiteral("Hal"), QString())});
    doubleClickCell(h.fg2, 1, readers::ReaderGrid::ColCode);
    QVERIFY(h.txtedit->isVisible());
    QCOMPARE(h.txtedit->text(), QString());
    QCOMPARE(h.txtedit->maxLength(), 6);
    QTest::keyClicks(h.txtedit, QStringLiteral("a"));
    QCOMPARE(h.txtedit->text(), QStringLiteral("A"));
    QTest::keyClicks(h.txtedit, QStringLiteral("g"));
    QCOMPARE(h.txtedit->text(), QStringLiteral("A"));
    QTest::keyClicks(h.txtedit, QStringLiteral("5"));
    QCOMPARE(h.txtedit->text(), QStringLiteral("A5"));
    QTest::keyClick(h.txtedit, Qt::Key_Backspace);
    QCOMPARE(h.txtedit->text(), QStringLiteral("A"));
    // Text that got in without typing (pasted) is filtered when it is taken into the cell.
    h.txtedit->setText(QStringLiteral("b-7z"));
    QTest::keyClick(h.txtedit, Qt::Key_Return);
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColCode), QStringLiteral("B7"));
    QCOMPARE(h.record(1).LezerKode(), QStringLiteral("B7    "));
}

// A changed code has to be sent to the reader, so the row and the record get the X and today's
// date. The other fields keep their values.
void TestReaders::enterInCodeEditorMarksAndSaves() {
    Host h;
    h.load({reader(QStringLiteral("a")), reader(QStringLiteral("b")), reader(QStringLiteral("c"), QString())});
    doubleClickCell(h.fg2, 3, readers::ReaderGrid::ColCode);
    QTest::keyClicks(h.txtedit, QStringLiteral("abc"));
    QTest::keyClick(h.txtedit, Qt::Key_Return);
    QVERIFY(h.txtedit->isHidden());
    // Enter in the row of an existing reader closes the editor and stays on the same cell.
    QCOMPARE(h.fg2->row(), 3);
    QCOMPARE(h.fg2->col(), int(readers::ReaderGrid::ColCode));
    QCOMPARE(h.cell(3, 0), QStringLiteral("X"));
    QCOMPARE(h.fg2->cellFontSizeAt(3, 0), 20.0);
    const AutonoomRecord r = h.record(3);
    QCOMPARE(r.LezerKode(), QStringLiteral("ABC   "));
    QCOMPARE(r.Gewijzigd(), QStringLiteral("X"));
    QCOMPARE(r.Datum(), store::todayText());
    QCOMPARE(r.LezerNaam(), padded(QStringLiteral("c"), 20));
    // Still three records: the save replaced record 3 in place and did not append one.
    QCOMPARE(h.fileCount(), 3);
}

// A new name gets today's date but no mark, unlike a new code. The other fields start with values
// of their own so that a save that rebuilt the record from the visible cells alone would be
// caught, above all in Reserve12, which the grid does not show.
void TestReaders::renameSavesWithoutMark() {
    Host h;
    AutonoomRecord r = reader(QStringLiteral("Hal"), QStringLiteral("0A"), 14, 9);
    r.setAantalSleutels(12);
    r.setReserve12(QStringLiteral("keep"));
    h.load({r});
    doubleClickCell(h.fg2, 1, readers::ReaderGrid::ColName);
    h.txtedit->selectAll();
    QTest::keyClicks(h.txtedit, QStringLiteral("Poort"));
    clickCell(h.fg2, 1, readers::ReaderGrid::ColDate); // leaving the cell saves
    const AutonoomRecord saved = h.record(1);
    QCOMPARE(saved.LezerNaam(), padded(QStringLiteral("Poort"), 20));
    QCOMPARE(saved.Gewijzigd(), QStringLiteral(" "));
    QCOMPARE(h.cell(1, 0), QStringLiteral(" "));
    QCOMPARE(saved.Datum(), store::todayText());
    QCOMPARE(saved.AantalSleutels(), qint16(12));
    QCOMPARE(saved.RelaisTijd(), qint16(9));
    QCOMPARE(saved.Werking(), quint8(14));
    QCOMPARE(saved.LezerKode(), QStringLiteral("0A    "));
    QCOMPARE(saved.Reserve12(), padded(QStringLiteral("keep"), 67));
}

// Writes into the cell directly, past the editor and its limit of 20, so the cut must happen in
// record_save. Of the 25 characters, the first 20 are exactly "Voordeur hoofdgebouw".
void TestReaders::nameCutAndReplaced() {
    Host h;
    h.load({reader(QStringLiteral("Hal"))});
    h.fg2->setCol(readers::ReaderGrid::ColName);
    h.fg2->setText(QStringLiteral("Voordeur hoofdgebouw oost"));
    h.grid.record_save();
    QCOMPARE(h.record(1).LezerNaam(), QStringLiteral("Voordeur hoofdgebouw"));
    // A character the record files cannot hold becomes one replacement character.
    h.fg2->setText(QStringLiteral("Deur \u6F22 \u20AC"));
    h.grid.record_save();
    // The name takes 20 bytes from offset 34 of the record. The Chinese character becomes a
    // question mark, while the euro sign has a place in Windows-1252, byte 80 hexadecimal, and is
    // kept.
    QCOMPARE(readFile(h.readerFile()).mid(34, 20), QByteArray("Deur ? \x80").leftJustified(20, ' '));
}

void TestReaders::timeListSelection_data() {
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("selected");
    QTest::newRow("60") << 60 << 59;
    QTest::newRow("5") << 5 << 4;
    QTest::newRow("0, a new reader") << 0 << -1;
    QTest::newRow("61") << 61 << -1;
}

// Entry i of the list is the time i + 1, so 60 selects index 59 and 5 selects index 4. The values
// 0 and 61 are not in the list and leave it without a selection.
void TestReaders::timeListSelection() {
    QFETCH(int, time);
    QFETCH(int, selected);
    Host h;
    h.load({reader(QStringLiteral("Hal"), QStringLiteral("1"), 18, time)});
    clickCell(h.fg2, 1, readers::ReaderGrid::ColTime);
    QVERIFY(h.List1->isVisible());
    QCOMPARE(h.List1->count(), 60);
    QCOMPARE(h.List1->item(0)->text(), QStringLiteral("1"));
    QCOMPARE(h.List1->item(59)->text(), QStringLiteral("60"));
    const QList<QListWidgetItem*> picked = h.List1->selectedItems();
    QCOMPARE(picked.isEmpty() ? -1 : h.List1->row(picked.first()), selected);
    // Scrolled so that the entry is the first shown, as far as the list goes.
    if (selected >= 0)
        QCOMPARE(h.List1->indexAt(QPoint(2, 2)).row(), std::min(selected, 60 - 3));
    // While the list is open, the number of its row is blue, which shows the user which reader is
    // being changed.
    QCOMPARE(h.fg2->cellBackColorAt(1, readers::ReaderGrid::ColNumber), ui::ColorBlue);
    QCOMPARE(h.fg2->col(), int(readers::ReaderGrid::ColTime));
    // Three entries fit, so the list cannot scroll beyond index 57 as its first line: time 60
    // would like index 59 on top but gets 57, while time 5 gets index 4.
    QCOMPARE(h.List1->height(), ui::toPixels(3 * h.fg2->cellHeight()));
}

// The list for this column opens without a selection even though the cell has a text. Leaving it
// that way is no choice, so the cell, the mark and the file stay as they were.
void TestReaders::listLeftWithoutChoice() {
    Host h;
    h.load({reader(QStringLiteral("Hal"))});
    const QByteArray before = readFile(h.readerFile());
    clickCell(h.fg2, 1, readers::ReaderGrid::ColLed);
    QVERIFY(h.List1->isVisible());
    QCOMPARE(h.List1->count(), 3);
    QVERIFY(h.List1->selectedItems().isEmpty());
    clickCell(h.fg2, 1, readers::ReaderGrid::ColName);
    QVERIFY(h.List1->isHidden());
    QVERIFY(h.fg2->cellBackColorAt(1, readers::ReaderGrid::ColNumber) != ui::ColorBlue);
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColLed), QStringLiteral("Intern"));
    QCOMPARE(h.cell(1, 0), QStringLiteral(" "));
    QCOMPARE(readFile(h.readerFile()), before);
}

// Here the list opens with the current time already selected, and leaving it counts as choosing
// that entry. The reader is marked and dated although its time is still 5.
void TestReaders::listPreselectionCommitsOnLeave() {
    Host h;
    h.load({reader(QStringLiteral("Hal"), QStringLiteral("1"), 18, 5)});
    clickCell(h.fg2, 1, readers::ReaderGrid::ColTime);
    clickCell(h.fg2, 1, readers::ReaderGrid::ColName);
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColTime), QStringLiteral("5"));
    QCOMPARE(h.cell(1, 0), QStringLiteral("X"));
    QCOMPARE(h.record(1).Gewijzigd(), QStringLiteral("X"));
    QCOMPARE(h.record(1).Datum(), store::todayText());
}

void TestReaders::werkingBytes_data() {
    QTest::addColumn<QString>("led");
    QTest::addColumn<QString>("relais");
    QTest::addColumn<int>("werking");
    QTest::newRow("Extern Invers, Houd") << "Extern Invers"
                                         << "Houd" << 14;
    QTest::newRow("Intern, Tijd") << "Intern"
                                  << "Tijd" << 18;
    QTest::newRow("Extern, Tijd") << "Extern"
                                  << "Tijd" << 26;
}

// One byte holds both texts, so it is checked only after both lists were used. The record starts
// with 0, which is none of the expected values, so the byte must come from the choices made here.
void TestReaders::werkingBytes() {
    QFETCH(QString, led);
    QFETCH(QString, relais);
    QFETCH(int, werking);
    Host h;
    h.load({reader(QStringLiteral("Hal"), QStringLiteral("1"), 0)});
    clickCell(h.fg2, 1, readers::ReaderGrid::ColLed);
    h.pick(led);
    QVERIFY(h.List1->isHidden());
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColLed), led);
    clickCell(h.fg2, 1, readers::ReaderGrid::ColRelais);
    QCOMPARE(h.List1->count(), 2);
    h.pick(relais);
    QCOMPARE(h.record(1).Werking(), quint8(werking));
    QCOMPARE(h.record(1).Gewijzigd(), QStringLiteral("X"));
    // Once the choice is made the blue has gone and the number has the colour of the fixed columns
    // again.
    QCOMPARE(h.fg2->cellBackColorAt(1, readers::ReaderGrid::ColNumber), h.fg2->backColorFixed());
}

// Moving away from the new-reader row adds another below it, from four rows to five, even when
// nothing was entered. Only the grid grows; the file keeps its two records.
void TestReaders::leavingLastRowAppends() {
    Host h;
    h.load({reader(QStringLiteral("a")), reader(QStringLiteral("b"))});
    const QByteArray before = readFile(h.readerFile());
    clickCell(h.fg2, 3, readers::ReaderGrid::ColName);
    clickCell(h.fg2, 1, readers::ReaderGrid::ColName);
    QCOMPARE(h.fg2->rows(), 5);
    QCOMPARE(h.cell(4, readers::ReaderGrid::ColNumber), QStringLiteral("4"));
    // A row added this way has an empty mark cell, while a row made by loading has a blank in it.
    QCOMPARE(h.cell(4, 0), QString());
    QCOMPARE(readFile(h.readerFile()), before);
}

// Typing a name in the new-reader row creates record 3. What the user did not enter gets the
// values of a new reader: operation byte 18, time 0, no keys and today's date.
void TestReaders::addingReaderInLastRow() {
    Host h;
    h.load({reader(QStringLiteral("a")), reader(QStringLiteral("b"))});
    doubleClickCell(h.fg2, 3, readers::ReaderGrid::ColName);
    QTest::keyClicks(h.txtedit, QStringLiteral("Magazijn"));
    QTest::keyClick(h.txtedit, Qt::Key_Return);
    QCOMPARE(h.fileCount(), 3);
    const AutonoomRecord r = h.record(3);
    QCOMPARE(r.LezerNaam(), padded(QStringLiteral("Magazijn"), 20));
    QCOMPARE(r.Werking(), quint8(18));
    QCOMPARE(r.RelaisTijd(), qint16(0));
    QCOMPARE(r.AantalSleutels(), qint16(0));
    QCOMPARE(r.Datum(), store::todayText());
    QCOMPARE(h.cell(3, readers::ReaderGrid::ColKeys), QStringLiteral("0"));
    // Enter left the last row: a further empty row follows.
    QCOMPARE(h.fg2->rows(), 5);
    QCOMPARE(h.cell(4, readers::ReaderGrid::ColNumber), QStringLiteral("4"));
    // Loads from the file again, so that the two texts below come from the saved byte 18.
    h.grid.fg2_laden();
    QCOMPARE(h.cell(3, readers::ReaderGrid::ColLed), QStringLiteral("Intern"));
    QCOMPARE(h.cell(3, readers::ReaderGrid::ColRelais), QStringLiteral("Tijd"));
}

// The button must delete by record number, not by row. Sorted by name, "d" stands in row 4 but is
// record 7; deleting record 4 would have lost "a" instead. Afterwards "g", once record 8, has
// moved up to 7, and "b" is still 6.
void TestReaders::deleteAfterSorting() {
    Host h;
    const QStringList names = {QStringLiteral("h"), QStringLiteral("c"), QStringLiteral("f"), QStringLiteral("a"),
                               QStringLiteral("e"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("g")};
    QList<AutonoomRecord> readers;
    for (const QString& n : names)
        readers << reader(n);
    h.load(readers);
    clickCell(h.fg2, 0, readers::ReaderGrid::ColName);
    const int row = h.rowOfNumber(7);
    QCOMPARE(h.cell(row, readers::ReaderGrid::ColName).trimmed(), QStringLiteral("d"));
    QVERIFY(row != 7);
    clickCell(h.fg2, row, readers::ReaderGrid::ColName);
    QVERIFY(h.wiscmd->isEnabled());
    // The answer has to be ready before the click, because the question is asked while the click
    // is handled.
    h.fx.messages.setNextAnswer(Button::Yes);
    QTest::mouseClick(h.wiscmd, Qt::LeftButton);
    QCOMPARE(h.fx.messages.shown().size(), 1);
    const auto& asked = h.fx.messages.shown().first();
    QVERIFY(asked.question);
    QCOMPARE(asked.title, QStringLiteral("Locatie gegevens weggooien"));
    QCOMPARE(asked.text, QStringLiteral("Wissen regel 7"));
    QCOMPARE(h.fileCount(), 7);
    QCOMPARE(h.record(7).LezerNaam().trimmed(), QStringLiteral("g"));
    QCOMPARE(h.record(6).LezerNaam().trimmed(), QStringLiteral("b"));
    // Reloaded in record order.
    QCOMPARE(h.fg2->rows(), 9);
    QCOMPARE(h.cell(7, readers::ReaderGrid::ColName).trimmed(), QStringLiteral("g"));
    QVERIFY(h.wiscmd->isEnabled());
}

// Answering no leaves the file and the rows alone.
void TestReaders::deleteRefused() {
    Host h;
    h.load({reader(QStringLiteral("a")), reader(QStringLiteral("b"))});
    const QByteArray before = readFile(h.readerFile());
    clickCell(h.fg2, 2, readers::ReaderGrid::ColName);
    h.fx.messages.setNextAnswer(Button::No);
    h.grid.wiscmd_Click();
    QCOMPARE(readFile(h.readerFile()), before);
    QCOMPARE(h.fg2->rows(), 4);
    // The button is for reader rows only: in another column or on the new-reader row it is off.
    clickCell(h.fg2, 3, readers::ReaderGrid::ColName);
    QVERIFY(!h.wiscmd->isEnabled());
    clickCell(h.fg2, 1, readers::ReaderGrid::ColCode);
    QVERIFY(!h.wiscmd->isEnabled());
}

// Access is stored as one bit for each reader number, so removing reader 2 must shift the bits of
// all later readers down by one in both sets. Otherwise the holders of reader 3 would suddenly
// have access to the reader that used to be number 4.
void TestReaders::deleteKeepsKeyHoldersWithTheirReaders() {
    Host h;
    h.load({reader(QStringLiteral("r1")), reader(QStringLiteral("r2")), reader(QStringLiteral("r3")),
            reader(QStringLiteral("r4"))});
    // Holder 1 opens readers 2 and 3, holder 2 reader 3 through its second set, holder 3 readers 1 and 4.
    const auto set = [](std::initializer_list<int> readers) {
        // Sixteen bytes are 128 bits, one for each reader; reader n has bit n - 1.
        QByteArray bits(16, '\0');
        for (int n : readers) {
            // A variable is used because the call is given a mode it can write to; 1 makes it set
            // the bit.
            int mode = 1;
            store::BitFind(bits, n - 1, mode);
        }
        return bits;
    };
    store::SleutelRecord a, b, c;
    a.setToegang1(set({2, 3}));
    b.setToegang2(set({3}));
    c.setToegang1(set({1, 4}));
    writeFile(h.data() + store::KeyHolderFileName, a.bytes() + b.bytes() + c.bytes());
    // Reads the key holder file on each call, so the same question can be asked before and after
    // the deletion. It returns holder numbers counted from 1.
    const auto holdersOf = [&](int n, bool second) {
        const QByteArray file = readFile(h.data() + store::KeyHolderFileName);
        QList<int> holders;
        for (int k = 0; k < 3; ++k) {
            store::SleutelRecord s;
            s.setBytes(file.mid(k * 512, 512));
            if (store::hasBit(second ? s.Toegang2() : s.Toegang1(), n - 1))
                holders << k + 1;
        }
        return holders;
    };
    // Taken before the deletion: holder 1 has reader 3 in the first set, holder 2 has it in the
    // second, and holder 3 has reader 4. These lists must turn up one reader lower.
    const QList<int> oldThird = holdersOf(3, false), oldThirdSecond = holdersOf(3, true);
    const QList<int> oldFourth = holdersOf(4, false);
    clickCell(h.fg2, 2, readers::ReaderGrid::ColName);
    h.fx.messages.setNextAnswer(Button::Yes);
    h.grid.wiscmd_Click();
    QCOMPARE(h.fg2->rows(), 5);
    QCOMPARE(h.cell(2, readers::ReaderGrid::ColName).trimmed(), QStringLiteral("r3"));
    QCOMPARE(holdersOf(2, false), oldThird);
    QCOMPARE(holdersOf(2, true), oldThirdSecond);
    QCOMPARE(holdersOf(3, false), oldFourth);
    QCOMPARE(holdersOf(1, false), QList<int>{3});
    // Nobody may keep a bit for the number that fell free at the end, or the next reader added
    // would open for them at once.
    QCOMPARE(holdersOf(4, false), QList<int>{});
}

// Deleting touches the reader file and the key holder file. When the second cannot be rewritten
// the first must stay as it was, or the access bits would no longer belong to the right readers.
void TestReaders::deleteFailureChangesNothing() {
    Host h;
    h.load({reader(QStringLiteral("r1")), reader(QStringLiteral("r2")), reader(QStringLiteral("r3"))});
    const QByteArray before = readFile(h.readerFile());
    // A key-holder "file" that cannot be rewritten.
    QVERIFY(QDir().mkpath(h.data() + store::KeyHolderFileName));
    clickCell(h.fg2, 2, readers::ReaderGrid::ColName);
    h.fx.messages.setNextAnswer(Button::Yes);
    h.grid.wiscmd_Click();
    // The question and then the report of the failure.
    QCOMPARE(h.fx.messages.shown().size(), 2);
    QVERIFY(h.fx.messages.shown().last().text.contains(QStringLiteral("niet verwijderd")));
    QCOMPARE(readFile(h.readerFile()), before);
    QCOMPARE(h.fg2->rows(), 5);
}

// When a save fails, the user is told which file it was and that nothing was stored, and the typed
// name stays in the cell so that it need not be entered again.
void TestReaders::saveFailureIsReported() {
    Host h;
    h.load({reader(QStringLiteral("Hal"))});
    doubleClickCell(h.fg2, 1, readers::ReaderGrid::ColName);
    h.txtedit->setText(QStringLiteral("Poort"));
    QVERIFY(QFile::remove(h.readerFile()));
    // A folder under the file's name makes the write fail. It is put there after the load and
    // after the editor was opened, so that only the save meets it.
    QVERIFY(QDir().mkpath(h.readerFile()));
    QTest::keyClick(h.txtedit, Qt::Key_Return);
    QCOMPARE(h.fx.messages.shown().size(), 1);
    const QString text = h.fx.messages.shown().first().text;
    QVERIFY2(text.contains(QStringLiteral("autonoom.bst")) && text.contains(QStringLiteral("niet opgeslagen")),
             qPrintable(text));
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColName), QStringLiteral("Poort"));
}

// The editor is a separate widget above the grid, so it would stay in place while the cells move.
// Scrolling therefore closes it, and it saves the text where Escape would drop it.
void TestReaders::scrollSavesOpenEditor() {
    Host h;
    h.load({reader(QStringLiteral("Hal"))});
    doubleClickCell(h.fg2, 1, readers::ReaderGrid::ColName);
    h.txtedit->setText(QStringLiteral("Garage"));
    h.grid.fg2_Scroll();
    QVERIFY(h.txtedit->isHidden());
    QCOMPARE(h.cell(1, readers::ReaderGrid::ColName), QStringLiteral("Garage"));
    QCOMPARE(h.record(1).LezerNaam(), padded(QStringLiteral("Garage"), 20));
}

// A click in column 0 programs the reader of that row. The program's hook is replaced by one that
// only notes the number, so no device is needed.
void TestReaders::columnZeroProgramsReaderRowsOnly() {
    Host h;
    QList<int> programmed;
    h.fx.program.programReader = [&](int n) { programmed << n; };
    h.load({reader(QStringLiteral("a")), reader(QStringLiteral("b"))});
    clickCell(h.fg2, 2, 0);
    QCOMPARE(programmed, QList<int>{2});
    // The flag is cleared once the click is dealt with, so it cannot make a later click program a
    // reader.
    QVERIFY(!h.grid.Col0Hit);
    clickCell(h.fg2, 3, 0); // the new-reader row has no record yet
    QCOMPARE(programmed, QList<int>{2});
    QCOMPARE(h.fileCount(), 2);
}

// Supplies main() with an application object, which the widgets need.
QTEST_MAIN(TestReaders)
#include "TestReaders.moc"
