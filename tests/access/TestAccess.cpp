/*
 * Drives the key-holder matrix window, mainly with mouse and key events, and checks its grid, the
 * record files, the stored settings and the message boxes. A test writes the reader and key-holder
 * files first, since opening the window loads them, then acts and reads the files back. In the
 * grid, row 0 is the title, columns 0 to 4 hold number, name, address, town and matrix text, and
 * reader n is in column n + 4. The main window is a fake and the editors are callbacks, so what
 * the matrix asks of them can be compared.
 */
#include "GridTest.h"
#include "ProgramFixture.h"
#include "StoredSettings.h"
#include "TestSupport.h"
#include "access/SleutelFrm.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/RecordFile.h"
#include "store/Records.h"
#include "ui/Grid.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <sys/stat.h>

using accessmatrix::SleutelFrm;
using testsupport::clickCell;
using testsupport::doubleClickCell;
using testsupport::readFile;
using testsupport::storedText;
using testsupport::storeText;
using testsupport::writeFile;

namespace {

// The main window as the matrix sees it.
class FakeMain : public program::MainWindowLink {
public:
    QWidget window;
    // The number and row count handed to the matrix; preselectedReader sets both before opening,
    // because the column is chosen while the window opens.
    int reader = 1;
    int rows = 3;
    // The argument of each setUsable call in order, so both the values and the number of calls can
    // be checked: {false} after opening, {false, true} after closing.
    QList<bool> usable;
    int activations = 0;

    QWidget* widget() override { return &window; }
    int currentReaderNumber() override { return reader; }
    int readerRowCount() override { return rows; }
    void setUsable(bool on) override { usable.append(on); }
    void activate() override { ++activations; }
    void reloadReaders() override {}
    void setLocationLabel(const QString&) override {}
};

// The part of a key holder that a test chooses. holderRecord fills in the other fields from the
// record's place in the file.
struct Holder {
    QString naam;
    QList<int> first;  // readers (record numbers) with their Toegang1 bit
    QList<int> second; // ... with their Toegang2 bit
};

// Builds an access set in which reader n has bit n - 1: {2} sets bit 1, which is 0x02 in the first
// byte, and an empty list leaves all bytes zero. The set is changed in place, and each call gets a
// `mode` of its own so that nothing left in it reaches the next reader.
QByteArray withBits(const QList<int>& readers) {
    QByteArray set(store::SleutelRecord::AccessSetLength, '\0');
    for (int n : readers) {
        int mode = 1;
        store::BitFind(set, n - 1, mode);
    }
    return set;
}

// `i` is the 1-based record number and goes into every text but the name, so that record 2 has
// "Straat 2", "Plaats 2" and "tekst 2". The layout and filter tests use these to tell the records
// apart.
store::SleutelRecord holderRecord(const Holder& h, int i) {
    store::SleutelRecord r;
    r.setGeldig(QStringLiteral("1"));
    r.setNaam(h.naam);
    r.setAdres(QStringLiteral("Straat %1").arg(i));
    r.setWoonplaats(QStringLiteral("Plaats %1").arg(i));
    r.setTelefoon(QStringLiteral("0123-%1").arg(i));
    r.setMatrixTekst(QStringLiteral("tekst %1").arg(i));
    r.setToegang1(withBits(h.first));
    r.setToegang2(withBits(h.second));
    return r;
}

// A program with a site folder, a fake main window and at most one matrix window. Files and
// settings have to be written before open() to be seen by the first load; a later change shows
// only after an activation, a reactivate() or a filter keystroke.
struct Matrix : testsupport::ProgramFixture {
    FakeMain main;
    // Becomes null when the window is deleted, so the destructor can tell whether there is still
    // one to close after a test has closed it itself.
    QPointer<SleutelFrm> window;
    QList<program::EditorOpening> editorOpenings;
    int locationOpenings = 0;

    Matrix() {
        // The blanks are not part of the folder's name: data() ends in "site/", so the matrix
        // finds the files only when it trims them off.
        program.SubDir = QStringLiteral(" site ");
        program.mainWindow = &main;
        program.openKeyHolderEditor = [this](program::EditorOpening how) { editorOpenings.append(how); };
        program.openLocations = [this](bool modal) {
            // QVERIFY returns from the function it stands in, here the callback: a modal request
            // fails the test and is not counted as an opening.
            QVERIFY(!modal);
            ++locationOpenings;
        };
    }
    // This body runs before the fake main window and the fixture are destroyed, so the window can
    // still store its settings and report to the main window while it closes.
    ~Matrix() {
        if (window) {
            window->close();
            // If close() has already deleted the window the pointer is null here, and deleting
            // null does nothing.
            delete window.data();
        }
    }

    QString data() const { return base() + QStringLiteral("site/"); }
    QString holdersPath() const { return data() + store::KeyHolderFileName; }
    QString readersPath() const { return data() + store::ReaderFileName; }

    // Replaces the reader file with `n` records named "lezer 1" to "lezer n"; 0 gives an empty
    // file. They carry a fixed date in the past, so a press that writes today's date can be told
    // from an untouched record.
    void readers(int n) {
        QByteArray bytes;
        for (int i = 1; i <= n; ++i) {
            store::AutonoomRecord r = store::defaultReader(QDate(2008, 4, 7));
            r.setLezerNaam(QStringLiteral("lezer %1").arg(i));
            bytes += r.bytes();
        }
        writeFile(readersPath(), bytes);
    }
    // Replaces the key-holder file; entry 0 of the list becomes record 1. Calling it again while
    // the window is open plays the part of another window changing the file.
    void holders(const QList<Holder>& list) {
        QByteArray bytes;
        for (int i = 0; i < list.size(); ++i)
            bytes += holderRecord(list[i], i + 1).bytes();
        writeFile(holdersPath(), bytes);
    }
    // Key holders without any access, so that in these tests the reader cells start in the window
    // background.
    void plainHolders(int n) {
        QList<Holder> list;
        for (int i = 1; i <= n; ++i)
            list.append({QStringLiteral("persoon %1").arg(i), {}, {}});
        holders(list);
    }

    store::SleutelRecord holderInFile(int k) const { return recordInFile<store::SleutelRecord>(holdersPath(), k); }
    store::AutonoomRecord readerInFile(int n) const { return recordInFile<store::AutonoomRecord>(readersPath(), n); }
    // Reads record `n`, counted from 1, from the file itself and not from the grid or a buffer.
    // With key-holder records of 512 bytes, record 3 starts at byte 2 * 512 = 1024.
    template <class R> static R recordInFile(const QString& path, int n) {
        R r;
        r.setBytes(readFile(path).mid((n - 1) * r.length(), r.length()));
        return r;
    }

    SleutelFrm* open() {
        window = accessmatrix::openAccessMatrix(program);
        return window;
    }
    ui::Grid* grid() const { return window->fg3(); }
    // Finds a text box by its object name; the result is null when the window has no such child.
    QLineEdit* line(const char* name) const { return window->findChild<QLineEdit*>(QString::fromLatin1(name)); }
};

// The access set of a key holder who may use no reader.
QByteArray zeroSet() {
    return QByteArray(store::SleutelRecord::AccessSetLength, '\0');
}

} // namespace

// Every test makes a Matrix of its own, so no files or settings carry over. The window that
// currentMatrix() names is shared by the whole process, which is why a fixture has to close its
// window before another one can open.
class TestAccess : public QObject {
    Q_OBJECT
private slots:
    void enterPressesSluiten();
    void columnMinimums_data();
    void columnMinimums();
    void layout_data();
    void layout();
    void accessColours();
    void readersAbove128AreGreyAndInert();
    void preselectedReader_data();
    void preselectedReader();
    void topRow_data();
    void topRow();
    void pressCycle();
    void failedWriteIsReported();
    void pipeAsKeyHolderFile();
    void pressOutsideReaderCells_data();
    void pressOutsideReaderCells();
    void pressAfterSortingUsesColumnZero();
    void titleClicks();
    void doubleClickEditsColumnUnderPress();
    void doubleClickOnReaderCellEditsNumber();
    void numberBeyondNextRecordRefused_data();
    void numberBeyondNextRecordRefused();
    void draggingAReaderTitleSetsEveryReaderColumn();
    void leavingLastRowAppends();
    void savingBeyondLastRecord();
    void rowWithoutNumberIsNotSaved();
    void emptyKeyHolderFile();
    void openingFindsOrCreatesFolderAndFile();
    void openingWithoutBestanden();
    void buttonsHandOverToEditor();
    void scrollHidesLabel();
    void activationRebuilds();
    void pendingEditCommittedOnRebuild();
    void close_data();
    void close();
    void resizeKeepsGridMargin();
    void editorAccessors();
    void filterBox();
    void filterShowsMatchingRows_data();
    void filterShowsMatchingRows();
    void filterPressWorksOnVisibleRow();
    void filterNewRowIsRecordCountPlusOne();
    void filterKeepsTopRowAsRecordNumber();
    void filterSeesChangedFileAndRebuilds();
    void filterKeepsTheFocusWhileTyping();
};

// "Sluiten" is the matrix's default button: Enter in the grid presses it.
void TestAccess::enterPressesSluiten() {
    Matrix m;
    m.plainHolders(3);
    m.open();
    QVERIFY(m.window->findChild<QPushButton*>(QStringLiteral("cancelcmd"))->isDefault());
    // There is no focus widget until one of the program's windows is active, so the key below
    // would have no receiver without this wait.
    m.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.window));
    m.grid()->setFocus();
    // The key goes to the widget that really holds the focus, which need not be the grid object
    // itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Closing the window also clears the current matrix; a window that was still open would be
    // returned here.
    QCOMPARE(accessmatrix::currentMatrix(), nullptr);
}

// The second row shows the lowest widths: 200 for column 0, 900 for column 1 and 100 for columns 2
// to 4. Column 5 has no such limit, since the third row keeps its 60.
void TestAccess::columnMinimums_data() {
    QTest::addColumn<QList<int>>("stored"); // colwidth(0) .. colwidth(5); -1 = not stored
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("defaults") << QList<int>{-1, -1, -1, -1, -1, -1} << QList<int>{900, 900, 900, 900, 900, 900};
    QTest::newRow("below the minimums") << QList<int>{150, 495, 45, 15, 0, 900}
                                        << QList<int>{200, 900, 100, 100, 100, 900};
    QTest::newRow("column 5 as stored") << QList<int>{300, 1200, 150, 150, 150, 60}
                                        << QList<int>{300, 1200, 150, 150, 150, 60};
}

void TestAccess::columnMinimums() {
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, expected);
    Matrix m;
    // A width of -1 is not written at all, so the default of 900 applies. A stored 0 is something
    // else: it is a width below the minimum, and column 4 turns it into 100.
    for (int c = 0; c < 6; ++c)
        if (stored[c] >= 0)
            storeText(m.settings, settings::MatrixGridColumn.place, QString::number(stored[c]), c);
    m.readers(3);
    m.plainHolders(1);
    m.open();
    for (int c = 0; c < 6; ++c)
        QCOMPARE(m.grid()->colWidth(c), expected[c]);
    // Every reader column takes the width of column 5.
    QCOMPARE(m.grid()->colWidth(6), expected[5]);
    QCOMPARE(m.grid()->colWidth(7), expected[5]);
}

// The column count is the 5 fixed columns plus one for each reader, but at least 6: with no
// readers an empty column 5 remains.
void TestAccess::layout_data() {
    QTest::addColumn<int>("readerCount");
    QTest::addColumn<int>("cols");
    QTest::newRow("3 readers") << 3 << 8;
    QTest::newRow("no readers") << 0 << 6;
}

void TestAccess::layout() {
    QFETCH(int, readerCount);
    QFETCH(int, cols);
    Matrix m;
    m.readers(readerCount);
    m.plainHolders(2);
    m.open();
    ui::Grid* g = m.grid();
    QCOMPARE(g->cols(), cols);
    QCOMPARE(g->rows(), 3);
    QCOMPARE(g->fixedRows(), 1);
    QCOMPARE(g->fixedCols(), 5);
    QCOMPARE(g->textMatrix(0, 0), QString());
    QCOMPARE(g->textMatrix(0, 1), QStringLiteral("Naam"));
    QCOMPARE(g->textMatrix(0, 2), QStringLiteral("Adres"));
    QCOMPARE(g->textMatrix(0, 3), QStringLiteral("Plaats"));
    QCOMPARE(g->textMatrix(0, 4), QString());
    // Titles keep the padding of the reader's name field, so the expected text is filled up to 20
    // characters.
    for (int n = 1; n <= readerCount; ++n)
        QCOMPARE(g->textMatrix(0, n + 4), QStringLiteral("lezer %1").arg(n).leftJustified(20));
    if (readerCount == 0) {
        QCOMPARE(g->textMatrix(0, 5), QString());
        // No reader behind column 5: drawn in the window background, and no access colour to cycle.
        QCOMPARE(g->backColor(), ui::SysWindowBackground);
        QCOMPARE(g->cellBackColorAt(1, 5), 0u);
    }
    // Row 2 is record 2, texts with their trailing blanks.
    QCOMPARE(g->textMatrix(2, 0), QStringLiteral(" 2"));
    QCOMPARE(g->textMatrix(2, 1), QStringLiteral("persoon 2").leftJustified(30));
    QCOMPARE(g->textMatrix(2, 2), QStringLiteral("Straat 2").leftJustified(30));
    QCOMPARE(g->textMatrix(2, 3), QStringLiteral("Plaats 2").leftJustified(21));
    QCOMPARE(g->textMatrix(2, 4), QStringLiteral("tekst 2").leftJustified(58));
    // Title row and number column in button face, the other fixed cells white.
    for (int c = 0; c < cols; ++c)
        QCOMPARE(g->cellBackColorAt(0, c), ui::SysButtonFace);
    QCOMPARE(g->cellBackColorAt(1, 0), ui::SysButtonFace);
    QCOMPARE(g->cellBackColorAt(2, 0), ui::SysButtonFace);
    QCOMPARE(g->backColorFixed(), ui::ColorWhite);
    QCOMPARE(g->backColorSel(), ui::SysWindowBackground);
    QCOMPARE(g->backColorBkg(), ui::SysWindowBackground);
    QCOMPARE(g->colAlignment(0), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(g->colAlignment(3), Qt::AlignLeft | Qt::AlignVCenter);
    QVERIFY(g->isVisible());
}

// Toegang1 shows as green and Toegang2 as blue. Record 2 has reader 3 in the first set, so column
// 3 + 4 = 7 is green, and reader 1 in the second, so column 5 is blue.
void TestAccess::accessColours() {
    Matrix m;
    m.readers(3);
    m.holders(
        {{QStringLiteral("een"), {}, {}}, {QStringLiteral("twee"), {3}, {1}}, {QStringLiteral("drie"), {2}, {2}}});
    m.open();
    ui::Grid* g = m.grid();
    QCOMPARE(g->cellBackColorAt(1, 5), ui::SysWindowBackground);
    QCOMPARE(g->cellBackColorAt(1, 7), ui::SysWindowBackground);
    QCOMPARE(g->cellBackColorAt(2, 7), ui::ColorGreen);
    QCOMPARE(g->cellBackColorAt(2, 5), ui::ColorBlue);
    QCOMPARE(g->cellBackColorAt(2, 6), ui::SysWindowBackground);
    QCOMPARE(g->cellBackColorAt(3, 6), ui::ColorBlue); // both bits: blue wins
}

// An access set has bits for readers 1 to 128 only. Readers 129 and 130 still get a column, 5 +
// 130 = 135 in all, but it has no bit to show, and a press on it must write neither file.
void TestAccess::readersAbove128AreGreyAndInert() {
    Matrix m;
    m.readers(130);
    // With all 128 bits set, green in column 4 + 128 = 132 proves that the last bit is read, and
    // the grey next to it that nothing beyond it is.
    const QList<int> all = [] {
        QList<int> l;
        for (int n = 1; n <= 128; ++n)
            l.append(n);
        return l;
    }();
    m.holders({{QStringLiteral("alles"), all, {}}});
    m.open();
    ui::Grid* g = m.grid();
    QCOMPARE(g->cols(), 135);
    QCOMPARE(g->cellBackColorAt(1, 4 + 128), ui::ColorGreen);
    QCOMPARE(g->cellBackColorAt(1, 4 + 129), accessmatrix::NoAccessBitColor);
    QCOMPARE(g->cellBackColorAt(1, 4 + 130), accessmatrix::NoAccessBitColor);
    // The checks above mean something only while this grey differs from the three colours that
    // stand for an access state.
    QVERIFY(accessmatrix::NoAccessBitColor != ui::SysWindowBackground &&
            accessmatrix::NoAccessBitColor != ui::ColorGreen && accessmatrix::NoAccessBitColor != ui::ColorBlue);

    const QByteArray holdersBefore = readFile(m.holdersPath());
    const QByteArray readersBefore = readFile(m.readersPath());
    // Column 133 is far to the right, so it is scrolled into view before it can be clicked.
    g->setLeftCol(4 + 129);
    clickCell(g, 1, 4 + 129);
    QCOMPARE(g->cellBackColorAt(1, 4 + 129), accessmatrix::NoAccessBitColor);
    QCOMPARE(readFile(m.holdersPath()), holdersBefore);
    QCOMPARE(readFile(m.readersPath()), readersBefore);
}

// A reader number selects column n + 4, so reader 4 gives 8. A number without a reader falls back
// to reader 1 in column 5: with 7 rows in the main grid, row 6 is the empty one, and 0 stands for
// an empty number.
void TestAccess::preselectedReader_data() {
    QTest::addColumn<int>("readerNumber"); // column 1 of the main grid's current row
    QTest::addColumn<int>("mainRows");
    QTest::addColumn<int>("expectedCol");
    // 5 readers: the main grid has the title, 5 reader rows and the empty new-reader row.
    QTest::newRow("Sleutelhouders: reader 1") << 1 << 7 << 5;
    QTest::newRow("reader 4") << 4 << 7 << 8;
    QTest::newRow("last reader") << 5 << 7 << 9;
    QTest::newRow("empty new-reader row") << 6 << 7 << 5;
    QTest::newRow("empty number") << 0 << 7 << 5;
}

void TestAccess::preselectedReader() {
    QFETCH(int, readerNumber);
    QFETCH(int, mainRows);
    QFETCH(int, expectedCol);
    Matrix m;
    m.main.reader = readerNumber;
    m.main.rows = mainRows;
    m.readers(5);
    m.plainHolders(3);
    m.open();
    ui::Grid* g = m.grid();
    QCOMPARE(g->col(), expectedCol);
    QLineEdit* label = m.line("Locatietxt");
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("lezer %1").arg(expectedCol - 4).leftJustified(20));
    // The label lies over the selected column, 255 twips above the grid, which is (255 + 7) / 15 =
    // 17 pixels. Its width is fixed and does not follow the column: (2500 + 7) / 15 = 167 pixels.
    QCOMPARE(label->x(), g->x() + ui::toPixels(g->colPos(expectedCol)));
    QCOMPARE(label->y(), g->y() - ui::toPixels(255));
    QCOMPARE(label->width(), ui::toPixels(2500));
}

// A stored row is used only when it can be the top one; otherwise row 1 is. Four key holders fit
// in the window, so the grid cannot scroll to row 4, and row 5 does not exist. Text that is no
// number and the title row 0 give 1 as well.
void TestAccess::topRow_data() {
    QTest::addColumn<int>("holderCount");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("inside") << 60 << QStringLiteral("3") << 3;
    QTest::newRow("last row cannot be top") << 4 << QStringLiteral("4") << 1;
    QTest::newRow("past the row count") << 4 << QStringLiteral("5") << 1;
    QTest::newRow("not a number") << 60 << QStringLiteral("boven") << 1;
    QTest::newRow("title row") << 60 << QStringLiteral("0") << 1;
}

void TestAccess::topRow() {
    QFETCH(int, holderCount);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    Matrix m;
    storeText(m.settings, settings::MatrixTopRow.place, stored);
    m.readers(2);
    m.plainHolders(holderCount);
    m.open();
    QCOMPARE(m.grid()->topRow(), expected);
}

// Three presses on one cell go through the whole cycle: no access, Toegang1 (green), Toegang2
// (blue) and back to none. After each press the grid, the key-holder file, the shared buffer and
// the reader file have to agree.
void TestAccess::pressCycle() {
    Matrix m;
    m.readers(3);
    m.plainHolders(4);
    m.open();
    ui::Grid* g = m.grid();
    const store::SleutelRecord before = m.holderInFile(3);
    // Leaves out bytes 1024 to 1535, which are record 3, and keeps every other record for the
    // comparison after each press.
    const QByteArray otherHolders = readFile(m.holdersPath()).left(2 * 512) + readFile(m.holdersPath()).mid(3 * 512);
    const QByteArray reader1 = m.readerInFile(1).bytes();
    // The number is shown with one leading blank, which it also has with two digits, as in " 13".
    QCOMPARE(g->textMatrix(3, 0), QStringLiteral(" 3"));

    struct Step {
        quint32 colour;
        char first;
        char second;
    };
    // Column 6 is reader 2, whose bit 1 has the value 0x02 in the first byte of a set. At most one
    // of the two sets has it after a press.
    const Step steps[] = {{ui::ColorGreen, 0x02, 0x00}, {ui::ColorBlue, 0x00, 0x02}, {ui::SysWindowBackground, 0, 0}};
    for (const Step& step : steps) {
        clickCell(g, 3, 6);
        QCOMPARE(g->cellBackColorAt(3, 6), step.colour);
        const store::SleutelRecord now = m.holderInFile(3);
        QByteArray first = zeroSet(), second = zeroSet();
        first[0] = step.first;
        second[0] = step.second;
        QCOMPARE(now.Toegang1(), first);
        QCOMPARE(now.Toegang2(), second);
        // Everything else of the record, and every other record, stays as it was.
        QCOMPARE(now.bytes().left(291), before.bytes().left(291));
        // Together with the check before it, this leaves out only bytes 291 to 322: the two access
        // sets, each 128 bits or 16 bytes long.
        QCOMPARE(now.bytes().mid(323), before.bytes().mid(323));
        // The buffer the whole program shares must hold the record as it was just written, not as
        // it was before the press.
        QCOMPARE(m.program.SleutelBuffer.bytes(), now.bytes());
        const QByteArray all = readFile(m.holdersPath());
        QCOMPARE(all.left(2 * 512) + all.mid(3 * 512), otherHolders);
        // A changed access marks the reader it concerns as changed, with today's date; reader 1,
        // whose access stays the same, keeps its record byte for byte.
        QCOMPARE(m.readerInFile(2).Gewijzigd(), QStringLiteral("X"));
        QCOMPARE(m.readerInFile(2).Datum(), store::todayText());
        QCOMPARE(m.readerInFile(1).bytes(), reader1);
    }
    // The reader record keeps everything but the mark and the date.
    store::AutonoomRecord expected = store::defaultReader(QDate(2008, 4, 7));
    expected.setLezerNaam(QStringLiteral("lezer 2"));
    expected.setGewijzigd(QStringLiteral("X"));
    expected.setDatum(store::todayText());
    QCOMPARE(m.readerInFile(2).bytes(), expected.bytes());
}

void TestAccess::failedWriteIsReported() {
    Matrix m;
    m.readers(2);
    m.plainHolders(2);
    m.open();
    // The key-holder file can no longer be opened: the press says so and shows no change.
    QVERIFY(QFile::remove(m.holdersPath()));
    // A folder in the file's place makes opening fail for any user, while a file that is merely
    // gone could be created anew.
    QVERIFY(QDir().mkdir(m.holdersPath()));
    const QByteArray readers = readFile(m.readersPath());
    clickCell(m.grid(), 2, 6);
    QCOMPARE(m.grid()->cellBackColorAt(2, 6), ui::SysWindowBackground);
    QCOMPARE(m.messages.shown().size(), 1);
    QCOMPARE(m.messages.shown().first().icon, ui::MessageService::Icon::Exclamation);
    QVERIFY(m.messages.shown().first().text.contains(QStringLiteral("asleutel.bst")));
    QCOMPARE(readFile(m.readersPath()), readers); // no reader marked for a change not made
}

// A pipe in the key-holder file's place is reported, not waited on.
void TestAccess::pipeAsKeyHolderFile() {
    Matrix m;
    m.readers(2);
    m.plainHolders(2);
    QVERIFY(QFile::remove(m.holdersPath()));
    TORVANE_POSIX_ONLY("no pipes in a folder");
#ifndef Q_OS_WIN
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // here, so a plain open would hang the test instead of failing it. The call is not compiled on
    // Windows, which has no mkfifo.
    QVERIFY(::mkfifo(QFile::encodeName(m.holdersPath()).constData(), 0644) == 0);
#endif
    m.open();
    QVERIFY(!m.messages.shown().isEmpty());
    QVERIFY2(m.messages.shown().first().text.contains(QStringLiteral("geen gewoon bestand")),
             qPrintable(m.messages.shown().first().text));
}

// The title row and the fixed columns. A press there may sort the rows or open the editor, but
// changes no access.
void TestAccess::pressOutsideReaderCells_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("reader title") << 0 << 6;
    QTest::newRow("number") << 2 << 0;
    QTest::newRow("name") << 2 << 1;
    QTest::newRow("text") << 2 << 4;
}

void TestAccess::pressOutsideReaderCells() {
    QFETCH(int, row);
    QFETCH(int, col);
    Matrix m;
    m.readers(3);
    m.plainHolders(3);
    m.open();
    const QByteArray holders = readFile(m.holdersPath());
    const QByteArray readers = readFile(m.readersPath());
    clickCell(m.grid(), row, col);
    QCOMPARE(readFile(m.holdersPath()), holders);
    QCOMPARE(readFile(m.readersPath()), readers);
    // All nine reader cells of the grid, so an access shown in a neighbouring row or column would
    // be noticed too.
    for (int r = 1; r <= 3; ++r)
        for (int c = 5; c < 8; ++c)
            QCOMPARE(m.grid()->cellBackColorAt(r, c), ui::SysWindowBackground);
}

// The record behind a row is the number in its column 0, not the row's place. Sorted by name, Anna
// (record 2) is in row 1 and Cees (record 1) in row 3, so a press in row 1 has to set reader 1's
// bit in record 2 and leave records 1 and 3 alone.
void TestAccess::pressAfterSortingUsesColumnZero() {
    Matrix m;
    m.readers(2);
    m.holders({{QStringLiteral("Cees"), {}, {}}, {QStringLiteral("Anna"), {}, {}}, {QStringLiteral("Bert"), {}, {}}});
    m.open();
    ui::Grid* g = m.grid();
    clickCell(g, 0, 1); // sort by name
    QCOMPARE(g->textMatrix(1, 0), QStringLiteral(" 2"));
    QCOMPARE(g->textMatrix(3, 0), QStringLiteral(" 1"));
    clickCell(g, 1, 5);
    QCOMPARE(g->cellBackColorAt(1, 5), ui::ColorGreen);
    QVERIFY(store::hasBit(m.holderInFile(2).Toegang1(), 0));
    QCOMPARE(m.holderInFile(1).Toegang1(), zeroSet());
    QCOMPARE(m.holderInFile(3).Toegang1(), zeroSet());
}

void TestAccess::titleClicks() {
    Matrix m;
    m.readers(3);
    m.holders({{QStringLiteral("Cees"), {}, {}}, {QStringLiteral("Anna"), {}, {}}, {QStringLiteral("Bert"), {2}, {}}});
    m.open();
    ui::Grid* g = m.grid();
    QLineEdit* label = m.line("Locatietxt");
    // The record numbers in the order in which the rows are shown, without the title row.
    const auto numbers = [g] {
        QStringList l;
        for (int r = 1; r < g->rows(); ++r)
            l << g->textMatrix(r, 0);
        return l;
    };

    // A reader title: its name above the column, and the rows sorted by name.
    clickCell(g, 0, 7);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("lezer 3").leftJustified(20));
    QCOMPARE(label->x(), g->x() + ui::toPixels(g->colPos(7)));
    QCOMPARE(numbers(), (QStringList{QStringLiteral(" 2"), QStringLiteral(" 3"), QStringLiteral(" 1")}));
    // Whole rows move: Bert's access goes with him.
    QCOMPARE(g->cellBackColorAt(2, 6), ui::ColorGreen);
    // Although column 7 was clicked, the current column is that of the names, by which the rows
    // were sorted.
    QCOMPARE(g->col(), 1);

    // The empty title of column 0 sorts by number.
    clickCell(g, 0, 0);
    QCOMPARE(g->col(), 0);
    QCOMPARE(numbers(), (QStringList{QStringLiteral(" 1"), QStringLiteral(" 2"), QStringLiteral(" 3")}));

    // The title of column 2 sorts by name too.
    clickCell(g, 0, 2);
    QCOMPARE(numbers(), (QStringList{QStringLiteral(" 2"), QStringLiteral(" 3"), QStringLiteral(" 1")}));
    // A click on a number in the rows below does open the editor; one on its title must not.
    QVERIFY(m.editorOpenings.isEmpty());
}

void TestAccess::doubleClickEditsColumnUnderPress() {
    Matrix m;
    m.readers(2);
    m.plainHolders(3);
    m.open();
    ui::Grid* g = m.grid();
    QLineEdit* edit = m.line("txtedit");
    // Column 2 is no reader column, so the first press of the double click changes no access and
    // this copy remains the right basis for the expected record.
    const store::SleutelRecord before = m.holderInFile(2);

    doubleClickCell(g, 2, 2);
    QVERIFY(edit->isVisible());
    QCOMPARE(g->row(), 2);
    QCOMPARE(g->col(), 2);
    QCOMPARE(edit->text(), QStringLiteral("Straat 2")); // without the field's padding
    QCOMPARE(edit->cursorPosition(), 1);
    QCOMPARE(edit->x(), g->x() + ui::toPixels(g->cellLeft()));
    QCOMPARE(edit->y(), g->y() + ui::toPixels(g->cellTop()));
    QCOMPARE(edit->width(), ui::toPixels(g->cellWidth()));
    // While the box lies over the cell the grid's scroll bars are off, so the cell cannot be
    // scrolled away from under it. They return when the edit ends.
    QVERIFY(!g->scrollBarsEnabled());

    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Dorpsstraat 1"));
    // A press on another cell ends the edit and saves the row.
    clickCell(g, 1, 1);
    QVERIFY(!edit->isVisible());
    QVERIFY(g->scrollBarsEnabled());
    // The grid has the text as typed, without the padding that texts read from the file have; a
    // rebuild brings the padded form back.
    QCOMPARE(g->textMatrix(2, 2), QStringLiteral("Dorpsstraat 1"));
    store::SleutelRecord expected = before;
    expected.setAdres(QStringLiteral("Dorpsstraat 1"));
    QCOMPARE(m.holderInFile(2).bytes(), expected.bytes());
}

void TestAccess::doubleClickOnReaderCellEditsNumber() {
    Matrix m;
    m.readers(2);
    m.plainHolders(3);
    m.open();
    ui::Grid* g = m.grid();
    QLineEdit* edit = m.line("txtedit");

    doubleClickCell(g, 2, 6);
    QVERIFY(edit->isVisible());
    // A reader cell holds no text to edit, so the edit moves to the number in column 0.
    QCOMPARE(g->col(), 0);
    QCOMPARE(edit->text(), QStringLiteral(" 2"));
    // The number after the last record: the row's four texts go into a new record.
    edit->setText(QStringLiteral(" 4"));
    clickCell(g, 1, 1);
    // The grid row's number now names record 4, one past the three there were, so saving the row
    // adds a record instead of overwriting record 2.
    QCOMPARE(store::RecordFile::count(m.holdersPath(), 512), 4);
    // `five` holds record 4, the one just added.
    const store::SleutelRecord five = m.holderInFile(4);
    QCOMPARE(five.Naam(), QStringLiteral("persoon 2").leftJustified(30));
    QCOMPARE(five.Adres(), QStringLiteral("Straat 2").leftJustified(30));
    QCOMPARE(five.Woonplaats(), QStringLiteral("Plaats 2").leftJustified(21));
    QCOMPARE(five.MatrixTekst(), QStringLiteral("tekst 2").leftJustified(58));
    QVERIFY(m.messages.shown().isEmpty());
}

// A drag of a reader title's edge widens every reader column, changes no access and sorts
// nothing; closing stores the width as that of the first reader column.
void TestAccess::draggingAReaderTitleSetsEveryReaderColumn() {
    Matrix m;
    m.readers(4);
    m.plainHolders(3);
    m.open();
    ui::Grid* g = m.grid();
    const QByteArray before = readFile(m.holdersPath());
    const QStringList names = {g->textMatrix(1, 1), g->textMatrix(2, 1), g->textMatrix(3, 1)};
    // The drag starts on the last pixel of column 6's title, where a press takes hold of the
    // column's edge.
    const QRect title = g->cellRect(0, 6);
    const QPoint edge(title.right(), title.center().y());
    QPoint local;
    QWidget* w = testsupport::cellTarget(g, 0, 6, &local);
    // cellTarget supplies the widget that receives the cell's mouse events. The point it gives is
    // replaced by the edge, converted from the grid's coordinates to that widget's.
    local = w->mapFrom(g, edge);
    QTest::mousePress(w, Qt::LeftButton, {}, local);
    QTest::mouseMove(w, local + QPoint(20, 0));
    QTest::mouseRelease(w, Qt::LeftButton, {}, local + QPoint(20, 0));
    // The dragged width in twips: a title 60 pixels wide, for example, would become 80 pixels, or
    // 80 * 15 = 1200 twips.
    const int width = ui::toTwips(title.width() + 20);
    for (int c = 5; c < g->cols(); ++c)
        QCOMPARE(g->colWidth(c), width);
    QCOMPARE(readFile(m.holdersPath()), before);
    QCOMPARE((QStringList{g->textMatrix(1, 1), g->textMatrix(2, 1), g->textMatrix(3, 1)}), names);
    QVERIFY(m.editorOpenings.isEmpty());
    m.window->close();
    QCOMPARE(storedText(m.settings, settings::MatrixGridColumn.place, 5), QString::number(width));
}

// A number beyond the last record + 1 is refused: a typo must not grow the file.
void TestAccess::numberBeyondNextRecordRefused_data() {
    // With three records, 4 is the highest number that can be saved, as
    // doubleClickOnReaderCellEditsNumber does; 5 is the first to be refused.
    QTest::addColumn<QString>("typed");
    QTest::newRow("last + 2") << " 5";
    QTest::newRow("a typo") << "22222";
}

void TestAccess::numberBeyondNextRecordRefused() {
    QFETCH(QString, typed);
    Matrix m;
    m.readers(2);
    m.plainHolders(3);
    m.open();
    ui::Grid* g = m.grid();
    doubleClickCell(g, 2, 6); // its first press also changes the access at reader 2
    // Read after the double click, so the access changed by its first press is already in it and
    // only the refused save is judged.
    const QByteArray before = readFile(m.holdersPath());
    m.line("txtedit")->setText(typed);
    clickCell(g, 1, 1);
    QCOMPARE(readFile(m.holdersPath()), before);
    QCOMPARE(m.messages.shown().size(), 1);
    QCOMPARE(m.messages.shown()[0].text,
             QStringLiteral("Deze regel heeft geen geldig volgnummer; er is niets opgeslagen."));
}

// Leaving the last row adds an empty one with the next number. With 12 key holders the first new
// row is 13; leaving that one, still empty, adds row 14. The rows exist in the grid only.
void TestAccess::leavingLastRowAppends() {
    Matrix m;
    m.readers(2);
    m.plainHolders(12);
    m.open();
    ui::Grid* g = m.grid();
    // Rows 11 and 12 have to be in view to be clicked.
    g->setTopRow(10);
    clickCell(g, 12, 1);
    // Going to the last row adds nothing yet: the title and 12 key holders make 13 rows.
    QCOMPARE(g->rows(), 13);
    clickCell(g, 11, 1); // leaves the last row
    QCOMPARE(g->rows(), 14);
    QCOMPARE(g->textMatrix(13, 0), QStringLiteral(" 13"));
    QCOMPARE(g->textMatrix(13, 1), QString());
    g->setTopRow(11);
    clickCell(g, 13, 2);
    clickCell(g, 12, 2); // leaves the new row
    QCOMPARE(g->rows(), 15);
    QCOMPARE(g->textMatrix(14, 0), QStringLiteral(" 14"));
    // Nothing is written until a text is saved.
    QCOMPARE(store::RecordFile::count(m.holdersPath(), 512), 12);
}

// A text typed in the added row becomes a new record at the end of the file. The record has the
// row's four texts, three of them empty here, and is otherwise a default record.
void TestAccess::savingBeyondLastRecord() {
    Matrix m;
    m.readers(2);
    m.plainHolders(2);
    m.open();
    ui::Grid* g = m.grid();
    // Entering and leaving the last row is what adds row 3, so the grid has the title, two key
    // holders and the empty row.
    clickCell(g, 2, 1);
    clickCell(g, 1, 1);
    QCOMPARE(g->rows(), 4);
    doubleClickCell(g, 3, 1);
    QLineEdit* edit = m.line("txtedit");
    QVERIFY(edit->isVisible());
    QTest::keyClicks(edit, QStringLiteral("Nieuw persoon"));
    clickCell(g, 1, 2);
    QCOMPARE(store::RecordFile::count(m.holdersPath(), 512), 3);
    store::SleutelRecord expected;
    expected.setNaam(QStringLiteral("Nieuw persoon"));
    expected.setAdres(QString());
    expected.setWoonplaats(QString());
    expected.setMatrixTekst(QString());
    QCOMPARE(m.holderInFile(3).bytes(), expected.bytes());
    // Typing a name in the matrix does not yet make the new record a valid key holder.
    QVERIFY(!m.holderInFile(3).isValid());
}

// "geen" cannot be read as a record number, so the row belongs to no record: the save is refused
// with one box, and a later press on a reader cell of the row writes nothing.
void TestAccess::rowWithoutNumberIsNotSaved() {
    Matrix m;
    m.readers(1);
    m.plainHolders(2);
    m.open();
    ui::Grid* g = m.grid();
    const QByteArray before = readFile(m.holdersPath());
    doubleClickCell(g, 1, 0); // edits the number
    m.line("txtedit")->setText(QStringLiteral("geen"));
    clickCell(g, 2, 1);
    QCOMPARE(readFile(m.holdersPath()), before);
    QCOMPARE(m.messages.shown().size(), 1);
    QVERIFY(m.messages.shown().first().text.contains(QStringLiteral("volgnummer")));
    // A press on that row finds no record either.
    clickCell(g, 1, 5);
    QCOMPARE(readFile(m.holdersPath()), before);
}

void TestAccess::emptyKeyHolderFile() {
    Matrix m;
    m.readers(3);
    // The file exists but has no records. Without a file, opening would create one with a record
    // in it, as openingFindsOrCreatesFolderAndFile shows.
    writeFile(m.holdersPath(), QByteArray());
    m.open();
    ui::Grid* g = m.grid();
    // Only the title row is left; the columns still come from the three readers.
    QCOMPARE(g->rows(), 1);
    QCOMPARE(g->cols(), 8);
    QCOMPARE(g->textMatrix(0, 1), QStringLiteral("Naam"));
    QCOMPARE(g->textMatrix(0, 5), QStringLiteral("lezer 1").leftJustified(20));
    QVERIFY(m.line("Locatietxt")->isVisible());
    // A double click on the title row opens no editor; nothing reads record 0.
    doubleClickCell(g, 0, 1);
    QVERIFY(!m.line("txtedit")->isVisible());
    clickCell(g, 0, 6);
    QCOMPARE(readFile(m.holdersPath()), QByteArray());
    QVERIFY(m.messages.shown().isEmpty());
}

void TestAccess::openingFindsOrCreatesFolderAndFile() {
    Matrix m;
    // The folder on disk is in capitals while the program looks for "site". Opening has to accept
    // it, after which it can be reached as data().
    QDir(m.app()).mkpath(QStringLiteral("Bestanden/SITE"));
    // A new key-holder file gets one record, the present contents of the shared buffer. This name
    // makes that record recognisable in row 1.
    m.program.SleutelBuffer.setNaam(QStringLiteral("laatst gelezen"));
    m.open();
    QVERIFY(QDir(m.base()).exists());
    QVERIFY(QFileInfo(m.data()).isDir());
    QCOMPARE(readFile(m.holdersPath()), m.program.SleutelBuffer.bytes());
    QCOMPARE(m.grid()->rows(), 2);
    QCOMPARE(m.grid()->textMatrix(1, 1), QStringLiteral("laatst gelezen").leftJustified(30));
    // Opening makes the main window unusable, once; the second request further down must not do it
    // again.
    QCOMPARE(m.main.usable, QList<bool>{false});
    QCOMPARE(m.locationOpenings, 0);
    QCOMPARE(accessmatrix::currentMatrix(), m.window.data());
    QCOMPARE(m.window->windowTitle(), QStringLiteral("sleutelhouders"));

    // A second request brings the same window to the front.
    QCOMPARE(accessmatrix::openAccessMatrix(m.program), m.window.data());
    QCOMPARE(m.main.usable, QList<bool>{false});

    // A key-holder file in another letter case is taken, and its name fixed.
    Matrix other;
    other.plainHolders(2);
    QVERIFY(QFile::rename(other.holdersPath(), other.data() + QStringLiteral("ASleutel.BST")));
    // This program opens its matrix through its own openAccessMatrix callback, called below,
    // instead of through the fixture's open().
    accessmatrix::install(other.program);
    // There is one current matrix for the process and a request returns it while it is open, so
    // the first has to close before the other program gets a window of its own.
    m.window->close();
    other.program.openAccessMatrix();
    // Stored in the fixture so that its grid() works and its destructor closes the window.
    other.window = accessmatrix::currentMatrix();
    QVERIFY(other.window);
    QVERIFY(QFile::exists(other.holdersPath()));
    QCOMPARE(other.grid()->rows(), 3);
}

// No site folder has been written beforehand. Opening then empties SubDir, asks once for the
// locations window, and shows a grid with only the title row.
void TestAccess::openingWithoutBestanden() {
    Matrix m;
    m.open();
    QVERIFY(QFileInfo(m.base()).isDir());
    QCOMPARE(m.program.SubDir, QString());
    QCOMPARE(m.locationOpenings, 1);
    QCOMPARE(m.grid()->rows(), 1);
    // Without a site nothing is written anywhere.
    m.window->fg3_LeaveCell();
    doubleClickCell(m.grid(), 1, 1);
    m.line("txtedit")->setText(QStringLiteral("niemand"));
    // Called directly, it ends the edit just as a press on another cell would.
    m.window->fg3_LeaveCell();
    // The base folder was created on opening, but neither a site folder nor a file appears in it
    // for the text that was typed. The refusal is shown in a box.
    QCOMPARE(QDir(m.base()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(m.messages.shown().size(), 1);
}

void TestAccess::buttonsHandOverToEditor() {
    Matrix m;
    m.readers(2);
    m.plainHolders(30);
    m.open();
    ui::Grid* g = m.grid();
    auto* zoek = m.window->findChild<QPushButton*>(QStringLiteral("zoekcmd"));
    auto* nieuw = m.window->findChild<QPushButton*>(QStringLiteral("Nieuwcmd"));
    QCOMPARE(zoek->text(), QStringLiteral(" Zoeken"));
    QCOMPARE(nieuw->text(), QStringLiteral("Nieuw"));
    QCOMPARE(m.window->findChild<QPushButton*>(QStringLiteral("cancelcmd"))->text(), QStringLiteral("Sluiten"));

    QTest::mouseClick(nieuw, Qt::LeftButton);
    QCOMPARE(m.editorOpenings, QList<program::EditorOpening>{program::EditorOpening::New});
    QTest::mouseClick(zoek, Qt::LeftButton);
    // The search button is off once it has handed over to the editor.
    QVERIFY(!zoek->isEnabled());
    QCOMPARE(m.editorOpenings.last(), program::EditorOpening::Search);

    // A record number: "toprow" first, then the editor for that key holder.
    g->setTopRow(6);
    // Stays 0 when the editor is never asked for, so the last comparison also proves that the
    // callback ran.
    int seen = 0;
    // Replaces the fixture's callback to check the state during the call: the top row must already
    // be stored when the editor opens, since the editor's way back restores it.
    m.program.openKeyHolderEditor = [&](program::EditorOpening how) {
        QCOMPARE(how, program::EditorOpening::Record);
        QCOMPARE(storedText(m.settings, settings::MatrixTopRow.place), QStringLiteral("6"));
        seen = m.window->currentRecordNumber();
    };
    clickCell(g, 8, 0);
    QCOMPARE(seen, 8);
}

// The label belongs to a column, so scrolling sideways in either direction hides it, as it would
// otherwise stand over another reader. Scrolling up or down leaves the columns in place, and the
// label with them.
void TestAccess::scrollHidesLabel() {
    Matrix m;
    // Enough readers and key holders to overflow the window both ways, so that the scrolling below
    // has an effect.
    m.readers(40);
    m.plainHolders(60);
    m.open();
    ui::Grid* g = m.grid();
    QLineEdit* label = m.line("Locatietxt");
    QVERIFY(label->isVisible());
    g->setTopRow(20);
    QVERIFY(label->isVisible());
    g->setLeftCol(8);
    QVERIFY(!label->isVisible());
    // A reader title click places it again, over the column clicked.
    clickCell(g, 0, 9);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("lezer 5").leftJustified(20));
    QCOMPARE(label->x(), g->x() + ui::toPixels(g->colPos(9)));
    g->setTopRow(30);
    QVERIFY(label->isVisible());
    g->setLeftCol(6);
    QVERIFY(!label->isVisible());
}

void TestAccess::activationRebuilds() {
    Matrix m;
    m.readers(2);
    m.plainHolders(2);
    m.open();
    ui::Grid* g = m.grid();
    // Another window changes the file meanwhile.
    m.holders({{QStringLiteral("een"), {}, {}}, {QStringLiteral("twee"), {2}, {}}, {QStringLiteral("drie"), {}, {1}}});
    // The two events are sent directly, first losing and then gaining activation, so the rebuild
    // does not depend on a window manager.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m.window, &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(m.window, &activate);
    // The title and the three records now in the file; the rows loaded on opening were two.
    QCOMPARE(g->rows(), 4);
    QCOMPARE(g->cellBackColorAt(2, 6), ui::ColorGreen);
    QCOMPARE(g->cellBackColorAt(3, 5), ui::ColorBlue);
    // After loading the shared buffer holds the last record read.
    QCOMPARE(m.program.SleutelBuffer.bytes(), m.holderInFile(3).bytes());

    // The editor's way back: rebuild and restore "toprow".
    m.plainHolders(60);
    // Stored after the window was opened, so row 7 can be the top one only if reactivate() reads
    // the setting again.
    storeText(m.settings, settings::MatrixTopRow.place, QStringLiteral("7"));
    m.window->reactivate();
    QCOMPARE(g->rows(), 61);
    QCOMPARE(g->topRow(), 7);
}

// A rebuild loads the rows from the file, so an edit that is still open has to be saved first or
// its text would be lost.
void TestAccess::pendingEditCommittedOnRebuild() {
    Matrix m;
    m.readers(2);
    m.plainHolders(3);
    m.open();
    doubleClickCell(m.grid(), 2, 1);
    m.line("txtedit")->setText(QStringLiteral("Jansen"));
    m.window->reactivate();
    QVERIFY(!m.line("txtedit")->isVisible());
    QCOMPARE(m.holderInFile(2).Naam(), QStringLiteral("Jansen").leftJustified(30));
    // The padded name shows that the row was read back from the file; the text as typed has no
    // blanks after it.
    QCOMPARE(m.grid()->textMatrix(2, 1), QStringLiteral("Jansen").leftJustified(30));
}

void TestAccess::close_data() {
    QTest::addColumn<bool>("maximised");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

void TestAccess::close() {
    QFETCH(bool, maximised);
    Matrix m;
    m.readers(2);
    m.plainHolders(60);
    m.open();
    ui::Grid* g = m.grid();
    g->setColWidth(5, 1200);
    g->setColWidth(1, 1500);
    g->setTopRow(9);
    if (maximised) {
        m.window->showMaximized();
        QVERIFY(m.window->windowState() & Qt::WindowMaximized);
    } else {
        // The outer frame's place, the client area's size.
        m.window->move(ui::toPixels(600), ui::toPixels(1200));
        // All four values are multiples of 15 twips, so they survive the way to pixels and back
        // unchanged: 9600 twips are 640 pixels, and 640 * 15 is 9600 again.
        m.window->resize(ui::toPixels(9600), ui::toPixels(4500));
    }
    QTest::mouseClick(m.window->findChild<QPushButton*>(QStringLiteral("cancelcmd")), Qt::LeftButton);
    // Closing makes the main window usable again, and then activates it once.
    QCOMPARE(m.main.usable, (QList<bool>{false, true}));
    QCOMPARE(m.main.activations, 1);
    QCOMPARE(accessmatrix::currentMatrix(), nullptr);
    const auto column = [&m](int c) {
        // The dash is the answer for a setting that was never written, which makes it differ from
        // any stored number.
        return storedText(m.settings, settings::MatrixGridColumn.place, c, QStringLiteral("-"));
    };
    const auto placed = [&m](const settings::Number& part) {
        return storedText(m.settings, settings::MatrixWindow, part, QStringLiteral("-"));
    };
    if (maximised) {
        // Closed while maximised, the window stores nothing at all: not its place and size, and
        // not the column widths and top row changed above either.
        QVERIFY(m.settings.allKeys().isEmpty());
        return;
    }
    QCOMPARE(column(5), QStringLiteral("1200"));
    QCOMPARE(column(1), QStringLiteral("1500"));
    // Column 0 was not changed, but its default width is stored along with the others.
    QCOMPARE(column(0), QStringLiteral("900"));
    QCOMPARE(storedText(m.settings, settings::MatrixTopRow.place), QStringLiteral("9"));
    QCOMPARE(placed(settings::WindowLeft), QStringLiteral("600"));
    QCOMPARE(placed(settings::WindowTop), QStringLiteral("1200"));
    QCOMPARE(placed(settings::WindowWidth), QStringLiteral("9600"));
    QCOMPARE(placed(settings::WindowHeight), QStringLiteral("4500"));
}

void TestAccess::resizeKeepsGridMargin() {
    Matrix m;
    m.readers(1);
    m.plainHolders(1);
    m.open();
    // The window opens 9000 twips wide and the grid is 500 narrower: (8500 + 7) / 15 = 567 pixels.
    QCOMPARE(m.grid()->width(), ui::toPixels(9000 - 500));
    QCOMPARE(m.grid()->x(), ui::toPixels(240));
    QCOMPARE(m.grid()->y(), ui::toPixels(600));
    m.window->resize(ui::toPixels(6000), ui::toPixels(5000));
    QCOMPARE(m.grid()->width(), ui::toPixels(6000 - 500));
    // Down to 500 twips above the bottom of the outer frame.
    const int frame = m.window->frameGeometry().height();
    // Unless the frame is taller than the client area, the next check could not tell which of the
    // two the grid's height is taken from.
    QVERIFY(frame > m.window->height());
    // The height is the frame's less 600 twips above the grid and 500 below it.
    QCOMPARE(m.grid()->height(), ui::toPixels(ui::toTwips(frame) - 600 - 500));
    QVERIFY(m.grid()->geometry().bottom() < m.window->height());
}

void TestAccess::editorAccessors() {
    Matrix m;
    m.readers(1);
    m.plainHolders(40);
    m.open();
    SleutelFrm* w = m.window;
    ui::Grid* g = m.grid();
    QCOMPARE(w->fg3(), w->findChild<ui::Grid*>(QStringLiteral("fg3")));
    QCOMPARE(w->zoekcmd(), w->findChild<QPushButton*>(QStringLiteral("zoekcmd")));
    g->setRow(5);
    QCOMPARE(w->currentNumberText(), QStringLiteral(" 5"));
    QCOMPARE(w->currentRecordNumber(), 5);
    w->removeCurrentRow();
    QCOMPARE(g->rows(), 40);
    // The rows below move up and keep their numbers, so row 5 now stands for record 6. Code that
    // needs a record has to read column 0.
    QCOMPARE(g->textMatrix(5, 0), QStringLiteral(" 6"));
    w->setFirstVisibleRow(12);
    QCOMPARE(g->topRow(), 12);
    w->setFirstVisibleRow(40); // not a row any more: ignored
    QCOMPARE(g->topRow(), 12);
    g->setRow(0);
    // The title row has no number, which reads as record 0, that is, no key holder.
    QCOMPARE(w->currentRecordNumber(), 0);
    w->removeCurrentRow(); // the title row stays
    QCOMPARE(g->rows(), 40);
}

namespace {

// Five key holders with a name, address, town, key code and matrix text each.
void filterSite(Matrix& m) {
    m.readers(3);
    const QStringList names{QStringLiteral("Jansen"), QStringLiteral("de Vries"), QStringLiteral("Janssens"),
                            QStringLiteral("Bakker"), QStringLiteral("Ölmez")};
    QByteArray bytes;
    for (int i = 1; i <= names.size(); ++i) {
        // The reader of record i is i % 3 + 1, so records 1 to 5 have readers 2, 3, 1, 2 and 3.
        // The filter tests count on record 3 having reader 1.
        store::SleutelRecord r = holderRecord({names[i - 1], {i % 3 + 1}, {}}, i);
        // The number is filled up to two digits, so record 3 has the code "03A0B0C0D0", which the
        // key code row of the filter test looks for.
        r.setSleutelCode(QStringLiteral("%1A0B0C0D0").arg(i, 2, 10, QChar(u'0')));
        bytes += r.bytes();
    }
    writeFile(m.holdersPath(), bytes);
}

// The record numbers of the rows in view, in order, without the title row. Text that is no number
// would appear as 0.
QList<int> shownRecords(ui::Grid* g) {
    QList<int> out;
    for (int row = 1; row < g->rows(); ++row)
        out << g->textMatrix(row, 0).trimmed().toInt();
    return out;
}

} // namespace

void TestAccess::filterBox() {
    Matrix m;
    filterSite(m);
    m.open();
    QLineEdit* filter = m.line("filtertxt");
    QVERIFY(filter);
    QCOMPARE(filter->placeholderText(), QStringLiteral("Filter"));
    // In pixels the box is at 208, 8 and measures 160 by 25.
    QCOMPARE(filter->geometry(), QRect(ui::toPixels(3120), ui::toPixels(120), ui::toPixels(2400), ui::toPixels(375)));
    QVERIFY(filter->isVisible());
}

// The filter looks for the text anywhere in the name, address, town, key code or matrix text,
// ignoring case. Each field is searched by itself, so "jansenstraat", which would need the end of
// a name and the start of an address, finds nothing.
void TestAccess::filterShowsMatchingRows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("records");
    QTest::newRow("empty: all") << "" << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("name, case ignored") << "jAN" << QList<int>{1, 3};
    QTest::newRow("name with a blank") << "de v" << QList<int>{2};
    QTest::newRow("address") << "straat 4" << QList<int>{4};
    QTest::newRow("town") << "PLAATS 5" << QList<int>{5};
    QTest::newRow("key code") << "03a0b" << QList<int>{3};
    QTest::newRow("matrix text") << "tekst 2" << QList<int>{2};
    QTest::newRow("accented letter, other case") << "öLM" << QList<int>{5};
    QTest::newRow("no match") << "xyz" << QList<int>{};
    // No record can contain this character. If it were dropped instead, "Jan" would be left, and
    // records 1 and 3 would wrongly match.
    QTest::newRow("not in the code page") << QStringLiteral("Jan\u4E00") << QList<int>{};
    QTest::newRow("not across fields") << "jansenstraat" << QList<int>{};
}

void TestAccess::filterShowsMatchingRows() {
    QFETCH(QString, text);
    QFETCH(QList<int>, records);
    Matrix m;
    filterSite(m);
    m.open();
    ui::Grid* g = m.grid();
    const QByteArray before = readFile(m.holdersPath());
    m.line("filtertxt")->setText(text);
    QCOMPARE(shownRecords(g), records);
    // The rows keep their texts and colours: record 3 of the file, wherever it is shown.
    const int row = int(records.indexOf(3)) + 1;
    // When record 3 is not shown, indexOf gives -1 and `row` is 0, so the checks on its row are
    // left out.
    if (row > 0) {
        QCOMPARE(g->textMatrix(row, 1), QStringLiteral("Janssens").leftJustified(30));
        QCOMPARE(g->cellBackColorAt(row, 5), ui::ColorGreen);
        QCOMPARE(g->cellBackColorAt(row, 6), ui::SysWindowBackground);
        QCOMPARE(g->cellBackColorAt(row, 0), ui::SysButtonFace);
    }
    // An activation rebuilds from the files and filters again.
    m.window->Form_Activate();
    QCOMPARE(shownRecords(g), records);
    // Neither filtering nor rebuilding may write to the key-holder file.
    QCOMPARE(readFile(m.holdersPath()), before);
    m.line("filtertxt")->clear();
    QCOMPARE(shownRecords(g), QList<int>({1, 2, 3, 4, 5}));
}

void TestAccess::filterPressWorksOnVisibleRow() {
    Matrix m;
    filterSite(m);
    m.open();
    ui::Grid* g = m.grid();
    // Leaves records 1 and 3 in rows 1 and 2, so from row 2 on a row's place and its record number
    // differ.
    QTest::keyClicks(m.line("filtertxt"), QStringLiteral("jan"));
    const QByteArray before = readFile(m.holdersPath());
    clickCell(g, 2, 7); // record 3, reader 3
    QCOMPARE(g->cellBackColorAt(2, 7), ui::ColorGreen);
    const store::SleutelRecord now = m.holderInFile(3);
    // Record 3 had reader 1 from the start; the press adds reader 3 to it.
    QCOMPARE(now.Toegang1(), withBits({1, 3}));
    const QByteArray after = readFile(m.holdersPath());
    QCOMPARE(after.left(2 * 512) + after.mid(3 * 512), before.left(2 * 512) + before.mid(3 * 512));
    QCOMPARE(m.readerInFile(3).Gewijzigd(), QStringLiteral("X"));
    // The next keystroke shows the press, whatever the file's time says.
    QTest::keyClicks(m.line("filtertxt"), QStringLiteral("s"));
    QCOMPARE(shownRecords(g), QList<int>({1, 3}));
    QCOMPARE(g->cellBackColorAt(2, 7), ui::ColorGreen);
    // Editing a visible row's name saves that record.
    doubleClickCell(g, 1, 1);
    m.line("txtedit")->setText(QStringLiteral("Jansen-Smit"));
    clickCell(g, 2, 2);
    QCOMPARE(m.holderInFile(1).Naam(), QStringLiteral("Jansen-Smit").leftJustified(30));
    // Record 2 is hidden by the filter. Taking row 2 for record 2 would have changed it.
    QCOMPARE(m.holderInFile(2).bytes(), before.mid(512, 512));
}

// The new row's number comes from the file, 5 records + 1 = 6, and not from the two rows in view.
// Numbering by rows would give 3 and overwrite Janssens.
void TestAccess::filterNewRowIsRecordCountPlusOne() {
    Matrix m;
    filterSite(m);
    m.open();
    ui::Grid* g = m.grid();
    QTest::keyClicks(m.line("filtertxt"), QStringLiteral("jan"));
    const QByteArray before = readFile(m.holdersPath());
    clickCell(g, 2, 1);
    clickCell(g, 1, 1); // leaves the last row
    // The title, records 1 and 3, and the new empty row.
    QCOMPARE(g->rows(), 4);
    QCOMPARE(g->textMatrix(3, 0), QStringLiteral(" 6"));
    doubleClickCell(g, 3, 1);
    QTest::keyClicks(m.line("txtedit"), QStringLiteral("Nieuw persoon"));
    clickCell(g, 1, 2);
    QCOMPARE(store::RecordFile::count(m.holdersPath(), 512), 6);
    QCOMPARE(m.holderInFile(6).Naam(), QStringLiteral("Nieuw persoon").leftJustified(30));
    QCOMPARE(readFile(m.holdersPath()).left(5 * 512), before);
}

void TestAccess::filterKeepsTopRowAsRecordNumber() {
    Matrix m;
    m.readers(1);
    m.plainHolders(200);
    m.open();
    ui::Grid* g = m.grid();
    QTest::keyClicks(m.line("filtertxt"), QStringLiteral("persoon 1")); // 1, 10..19, 100..199
    // One number of one digit, ten from 10 to 19 and a hundred from 100 to 199 start with a 1.
    QCOMPARE(shownRecords(g).size(), 111);
    g->setTopRow(20);
    QCOMPARE(g->topRow(), 20);
    // Row 1 is record 1, rows 2 to 11 are records 10 to 19, and row 12 is record 100, so row 20 is
    // record 108.
    QCOMPARE(g->textMatrix(20, 0), QStringLiteral(" 108"));
    m.window->close();
    // The setting holds the record at the top and not its row, 20, which would mean another key
    // holder once the filter is gone.
    QCOMPARE(storedText(m.settings, settings::MatrixTopRow.place), QStringLiteral("108"));

    // The key-holder editor hands over record numbers; with the filter on they find their row.
    Matrix again;
    again.readers(1);
    again.plainHolders(200);
    again.open();
    QTest::keyClicks(again.line("filtertxt"), QStringLiteral("persoon 1"));
    // A record number here, not a row: the filtered grid has only 111 key holders.
    again.window->setFirstVisibleRow(130);
    QCOMPARE(again.grid()->textMatrix(again.grid()->topRow(), 0), QStringLiteral(" 130"));
    storeText(again.settings, settings::MatrixTopRow.place, QStringLiteral("25")); // not shown
    again.window->Form_Activate();
    // Record 25 is filtered out, so the first shown record after it, 100, comes to the top.
    QCOMPARE(again.grid()->textMatrix(again.grid()->topRow(), 0), QStringLiteral(" 100"));
}

void TestAccess::filterSeesChangedFileAndRebuilds() {
    Matrix m;
    filterSite(m);
    m.open();
    ui::Grid* g = m.grid();
    QTest::keyClicks(m.line("filtertxt"), QStringLiteral("j"));
    QCOMPARE(shownRecords(g), QList<int>({1, 3}));
    // Another window adds a key holder and changes an access; the next keystroke reads the file.
    store::SleutelRecord extra = holderRecord({QStringLiteral("Jacobs"), {2}, {}}, 6);
    store::SleutelRecord third = m.holderInFile(3);
    third.setToegang2(withBits({2}));
    // Puts the changed record 3 between the untouched ones and the new key holder at the end as
    // record 6. Both reads are done before writeFile is called, so they see the old file.
    writeFile(m.holdersPath(), readFile(m.holdersPath()).left(2 * 512) + third.bytes() +
                                   readFile(m.holdersPath()).mid(3 * 512) + extra.bytes());
    QTest::keyClicks(m.line("filtertxt"), QStringLiteral("a"));
    QCOMPARE(shownRecords(g), QList<int>({1, 3, 6}));
    // Record 3 is in row 2, and its new second-set bit for reader 2 shows in column 6. Filtering
    // the rows loaded earlier would not show it.
    QCOMPARE(g->cellBackColorAt(2, 6), ui::ColorBlue);
}

void TestAccess::filterKeepsTheFocusWhileTyping() {
    Matrix m;
    filterSite(m);
    m.open();
    // The test types into whatever has the focus, and that needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(m.window));
    QLineEdit* filter = m.line("filtertxt");
    QTest::mouseClick(filter, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ja"));
    // A changed file makes the next keystroke load the grid, which takes the focus for itself.
    writeFile(m.holdersPath(), readFile(m.holdersPath()) + holderRecord({QStringLiteral("Jacobs"), {}, {}}, 6).bytes());
    // Sent to the widget that has the focus at this moment, so that the test follows the focus as
    // a typist's keys would.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("n"));
    QCOMPARE(filter->text(), QStringLiteral("jan"));
    // The focus has to be back in the filter box after the load, or the following letter would go
    // to the grid.
    QCOMPARE(QApplication::focusWidget(), filter);
    // Jacobs, added as record 6, matches "ja" but no longer "jan".
    QCOMPARE(shownRecords(m.grid()), QList<int>({1, 3}));
}

QTEST_MAIN(TestAccess)
#include "TestAccess.moc"
