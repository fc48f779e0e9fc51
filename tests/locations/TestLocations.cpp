/*
 * Tests the location window against real files in a temporary program folder: it writes
 * locatie.bst byte by byte or through site(), opens a Locatiefrm, drives its grid, editor and
 * Wissen button, then compares the file, the settings, the folders and the messages shown. init()
 * builds a new fixture and a FakeMainWindow before a test, and cleanup() takes them down in
 * reverse. Settings and files must be in place before open() or openShown(), because the window
 * reads them while it is built and loaded. Grid rows run header, sites, then one empty row for a
 * new site, so two records give four rows.
 */
#include "ProgramFixture.h"
#include "StoredSettings.h"
#include "TestSupport.h"
#include "locations/Locatiefrm.h"
#include "locations/Locations.h"
#include "store/Records.h"
#include "ui/Grid.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using locations::Locatiefrm;
using testsupport::readFile;
using testsupport::recordWith;
using testsupport::writeFile;
using Button = ui::MessageService::Button;

namespace {

// Size in bytes of one record. Records lie back to back without a file header, so record n starts
// at (n - 1) * L and a file of two sites is exactly 2 * L long.
constexpr int L = store::LocatieRecord::Length;

// The main window as the location window sees it.
class FakeMainWindow : public program::MainWindowLink {
public:
    // A real widget, because the location window is made a child of it; installOpensOverMainWindow
    // looks the window up from here and also disables it.
    QWidget window;
    // Starts at a text that no site has, so a refused choice can be told from one that set a
    // label.
    QString label = QStringLiteral("(oud)");
    // Keeps each value in order of arrival, so a test can check both what was passed and how
    // often: closing must give exactly one true.
    QList<bool> usable;
    int reloads = 0;
    int activations = 0;

    QWidget* widget() override { return &window; }
    int currentReaderNumber() override { return 1; }
    int readerRowCount() override { return 3; }
    void setUsable(bool on) override { usable.append(on); }
    void activate() override { ++activations; }
    void reloadReaders() override { ++reloads; }
    void setLocationLabel(const QString& text) override { label = text; }
};

// A null map skips setMap, so the record keeps the Map a new LocatieRecord starts with. The test
// is isNull, not isEmpty: an empty but non-null string would still go through setMap.
QByteArray site(const QString& name, const QString& map = QString()) {
    store::LocatieRecord r;
    r.setLocatie(name);
    if (!map.isNull())
        r.setMap(map);
    return r.bytes();
}

// Sends a real press and release to the cell, through whichever inner widget draws it.
void clickCell(ui::Grid* grid, int row, int col, bool doubleClick = false) {
    // cellRect is taken in the grid's own coordinates, the same system childAt expects.
    const QPoint at = grid->cellRect(row, col).center();
    // childAt gives null when no child covers the point; the grid itself then takes the click.
    QWidget* target = grid->childAt(at);
    if (!target)
        target = grid;
    // The point has to be in the target's coordinates, or the click would land off by the child's
    // offset inside the grid. When the target is the grid, the mapping changes nothing.
    const QPoint local = target->mapFrom(grid, at);
    if (doubleClick)
        QTest::mouseDClick(target, Qt::LeftButton, {}, local);
    else
        QTest::mouseClick(target, Qt::LeftButton, {}, local);
}

// Types into the grid; the first key opens the editor, which takes the rest.
void typeIn(ui::Grid* grid, const QString& keys) {
    // Focus must start in the grid so that the first key reaches it. The loop then asks for the
    // focus widget again at each key, since the editor takes the focus halfway through; a widget
    // remembered beforehand would keep getting the later letters. Keys go out as Latin-1, so the
    // text must stay within that set.
    grid->setFocus();
    for (QChar c : keys)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : grid, c.toLatin1());
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each row of a table. A slot ending in _data supplies the rows for the slot of the same name,
// which fetches them by column name with QFETCH, so the names in both must match.
class TestLocations : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void columnWidths_data();
    void columnWidths();
    void defaultGeometry();
    void escapeDropsTheEdit();
    void storedGeometry_data();
    void storedGeometry();
    void missingFileCreated();
    void differentlyCasedFileRenamed();
    void columnsShowTheirFields();
    void partialRecordShownWhole();
    void activationReloads();

    void editorOpening_data();
    void editorOpening();
    void doubleClickEditsCellText();
    void numberColumnNotEdited();
    void enterStoresTheRow();
    void leavingNewSiteRowStoresBlankRecord();
    void saveKeepsTheRecordsReservedFields();
    void failedSaveReportedAndNoRowAdded();
    void unreadableFileReportedOnce();
    void missingBaseFolderReported();

    void chooseBlankMapTakesNameStart();
    void chooseLongMapUsesFirst12();
    void chooseFindsDifferentlyCasedFolder();
    void chooseRefusesBadMap_data();
    void chooseRefusesBadMap();
    void chooseRefusesBadName_data();
    void chooseRefusesBadName();
    void chooseReportsUncreatableFolder();
    void chooseNewSiteRowDoesNothing();

    void wissenEnabling_data();
    void wissenEnabling();
    void deleteSecondOfFour();
    void deletePromptAndNo();
    void deleteFailureReported();

    void closeNormalStoresAll();
    void closeMaximisedStoresOnlySubdir();
    void closeCommitsOpenEdit();
    void resizeFollowsWidth();

    void openModalAndNot();
    void installOpensOverMainWindow();

private:
    // Members are destroyed from last to first, so even without cleanup() the window would go
    // before the fake main window, and that before the program they both serve.
    std::unique_ptr<testsupport::ProgramFixture> f;
    std::unique_ptr<FakeMainWindow> main;
    std::unique_ptr<Locatiefrm> w;

    // Built from the fixture's base folder at each call, so it is valid only after init() has made
    // f.
    QString file() const { return f->base() + QStringLiteral("locatie.bst"); }
    // Replaces the whole file instead of adding to it; activationReloads relies on this to change
    // the list behind an open window.
    void writeSites(const QList<QByteArray>& records) {
        QByteArray all;
        for (const QByteArray& r : records)
            all += r;
        writeFile(file(), all);
    }
    // Loads the list without showing the window, enough for tests that set cells directly. The
    // earlier window, if there was one, is destroyed on assignment, and the returned pointer stays
    // owned by w.
    Locatiefrm* open() {
        w = std::make_unique<Locatiefrm>(f->program);
        w->FG1_laden();
        return w.get();
    }
    // For tests that need real clicks, keys or focus, which require an active window.
    Locatiefrm* openShown() {
        open();
        w->show();
        // Its first activation reloads by itself; waited for so it cannot come in mid-test.
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("location window not active");
        // Loads once more after the wait, so the grid matches the file even when activation did
        // not come and only the warning was given.
        w->FG1_laden();
        return w.get();
    }
    // This and the next two find the widgets by object name, so renaming one in the window breaks
    // the tests here. They search the current w, so open() must have run first.
    ui::Grid* grid() const { return w->findChild<ui::Grid*>(QStringLiteral("fg1")); }
    QLineEdit* editor() const { return w->findChild<QLineEdit*>(QStringLiteral("txtedit")); }
    QPushButton* wissen() const { return w->findChild<QPushButton*>(QStringLiteral("wiscmd")); }
    // Counts from 1 like the row numbers in the grid: record(2) gives bytes L to 2 * L - 1. Past
    // the end of the file the result is shorter or empty, which then fails the comparison.
    QByteArray record(int n) const { return readFile(file()).mid((n - 1) * L, L); }
    // The number n picks one value from a numbered series, such as the width of grid column 3; a
    // setting without a series uses the default.
    QString setting(const settings::Key& key, int n = settings::Single) const {
        return testsupport::storedText(f->settings, key, n);
    }
    QString placed(const settings::Number& part) const {
        return testsupport::storedText(f->settings, settings::LocationWindow, part);
    }
    // A click in the number column is what selects a site, so tests that merely want a row current
    // must click another column or use setRow.
    void choose(int row) { clickCell(grid(), row, 0); }
};

// The fake must exist before the program is given its address, and the base folder before a test
// writes to it. SubDir starts as "oud", a value no test chooses, so that a refused choice shows as
// no change.
void TestLocations::init() {
    f = std::make_unique<testsupport::ProgramFixture>();
    QDir().mkpath(f->base());
    main = std::make_unique<FakeMainWindow>();
    f->program.mainWindow = main.get();
    f->program.SubDir = QStringLiteral("oud");
}

// The order matters: the window was built on f->program, and f->program holds a bare pointer to
// the fake main window. Resetting f or main earlier would leave the window with a dangling pointer
// while it is being destroyed.
void TestLocations::cleanup() {
    w.reset();
    main.reset();
    f.reset();
}

// The rows fix two rules for a column's width: without a usable number the column's default
// applies, and anything under 200 is raised to 200. So 150 becomes 200 even in column 0, whose
// default is 900, while exactly 200 and the larger 1500 stay as they are.
void TestLocations::columnWidths_data() {
    QTest::addColumn<QString>("stored"); // "" for none
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("width");
    QTest::newRow("col 0 default") << QString() << 0 << 900;
    QTest::newRow("col 5 default") << QString() << 5 << 900;
    QTest::newRow("col 6 default raised") << QString() << 6 << 200;
    QTest::newRow("col 9 default raised") << QString() << 9 << 200;
    QTest::newRow("150 raised") << QStringLiteral("150") << 2 << 200;
    QTest::newRow("150 raised in col 0") << QStringLiteral("150") << 0 << 200;
    QTest::newRow("200 kept") << QStringLiteral("200") << 7 << 200;
    QTest::newRow("1500 kept") << QStringLiteral("1500") << 8 << 1500;
    QTest::newRow("not a number") << QStringLiteral("breed") << 1 << 900;
}

void TestLocations::columnWidths() {
    QFETCH(QString, stored);
    QFETCH(int, col);
    QFETCH(int, width);
    // An empty string means that nothing is written at all, so the row tests an absent setting and
    // not an empty one.
    if (!stored.isEmpty())
        testsupport::storeText(f->settings, settings::LocationGridColumn.place, stored, col);
    open();
    QCOMPARE(grid()->cols(), 10);
    QCOMPARE(grid()->colWidth(col), width);
}

void TestLocations::defaultGeometry() {
    open();
    QCOMPARE(w->windowTitle(), QStringLiteral("Locaties "));
    // Positions and sizes are kept in twips, in the order left, top, width, height, and converted
    // one by one. The test converts the same way, so it holds at whatever scale toPixels uses.
    QCOMPARE(w->geometry(), QRect(ui::toPixels(200), ui::toPixels(1000), ui::toPixels(9000), ui::toPixels(3500)));
    QCOMPARE(grid()->fixedRows(), 1);
    QCOMPARE(grid()->fixedCols(), 1);
    QVERIFY(!editor()->isVisible());
    QVERIFY(editor()->text().isEmpty());
    QCOMPARE(wissen()->text(), QStringLiteral("Wissen"));
    QVERIFY(!wissen()->isEnabled());
}

// Each row stores one of the four values and leaves the others at their defaults. Zero, a negative
// size and a text that is no number all fall back to the default for that value alone.
void TestLocations::storedGeometry_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("left") << QStringLiteral("startuplft") << QStringLiteral("1500") << QRect(1500, 1000, 9000, 3500);
    QTest::newRow("height") << QStringLiteral("height") << QStringLiteral("6000") << QRect(200, 1000, 9000, 6000);
    QTest::newRow("no width") << QStringLiteral("width") << QStringLiteral("0") << QRect(200, 1000, 9000, 3500);
    QTest::newRow("negative height") << QStringLiteral("height") << QStringLiteral("-30")
                                     << QRect(200, 1000, 9000, 3500);
    QTest::newRow("not a number") << QStringLiteral("startuptop") << QStringLiteral("boven")
                                  << QRect(200, 1000, 9000, 3500);
}

void TestLocations::storedGeometry() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QRect, twips);
    const settings::Number* part = testsupport::windowPart(key);
    // Stops at an unknown key before the pointer is used.
    QVERIFY(part);
    testsupport::storeText(f->settings, settings::LocationWindow, *part, stored);
    open();
    QCOMPARE(w->geometry(), QRect(ui::toPixels(twips.x()), ui::toPixels(twips.y()), ui::toPixels(twips.width()),
                                  ui::toPixels(twips.height())));
}

void TestLocations::missingFileCreated() {
    open();
    // Opening creates the file with one record of zero bytes, so the list is never without a first
    // site: header, site 1 and the new-site row make three rows.
    QCOMPARE(readFile(file()), QByteArray(L, '\0'));
    QCOMPARE(grid()->rows(), 3);
    QCOMPARE(grid()->textMatrix(1, 0), QStringLiteral(" 1"));
    // Zero bytes must show as empty text, not as NUL characters or padding.
    for (int c = 1; c < 10; ++c)
        QCOMPARE(grid()->textMatrix(1, c), QString());
    QCOMPARE(grid()->textMatrix(2, 0), QStringLiteral(" 2"));
    QCOMPARE(grid()->textMatrix(2, 1), QString());
    const QStringList headers = {QString(),
                                 QStringLiteral("Locatie"),
                                 QStringLiteral("Adres"),
                                 QStringLiteral("Plaats"),
                                 QStringLiteral("Telefoonnr."),
                                 QStringLiteral("Contactpersoon"),
                                 QStringLiteral("Mobielnr."),
                                 QStringLiteral("Fax nummer"),
                                 QStringLiteral("Internet"),
                                 QStringLiteral("Map")};
    for (int c = 0; c < 10; ++c)
        QCOMPARE(grid()->textMatrix(0, c), headers[c]);
    // After loading, the current cell lies in the header row. No site is current yet, so moving to
    // a row afterwards does not first leave a site and save it.
    QCOMPARE(grid()->row(), 0);
    QCOMPARE(grid()->col(), 3);
    QVERIFY(f->messages.shown().isEmpty());
}

void TestLocations::differentlyCasedFileRenamed() {
    const QByteArray two = site(QStringLiteral("Kantoor")) + site(QStringLiteral("Magazijn"));
    writeFile(f->base() + QStringLiteral("LOCATIE.BST"), two);
    open();
    // A single entry in the folder shows that the file was renamed; a new file next to the old one
    // would give two names. The bytes must be the same afterwards.
    QCOMPARE(QDir(f->base()).entryList(QDir::Files), QStringList{QStringLiteral("locatie.bst")});
    QCOMPARE(readFile(file()), two);
    QCOMPARE(grid()->rows(), 4);
    QCOMPARE(grid()->textMatrix(2, 1).trimmed(), QStringLiteral("Magazijn"));
}

void TestLocations::columnsShowTheirFields() {
    // Built byte by byte at the file's offsets: the list shows the fields in another order.
    QByteArray r(L, '\0');
    // Pads to the exact field width, so that replace() swaps equal lengths and the record stays L
    // bytes long.
    const auto put = [&](int offset, int width, const QByteArray& text) {
        r.replace(offset, width, text.leftJustified(width, ' '));
    };
    // The fields follow one another without gaps: 12 + 30 = 42, and so on up to 227 + 12 = 239.
    // The contact person is second here but fifth in the grid, and the fax number at 147 precedes
    // the mobile number at 162, which the grid shows the other way round.
    put(12, 30, "Kantoor");
    put(42, 30, "Jansen");
    put(72, 30, "Dorpsstraat 1");
    put(102, 30, "Utrecht");
    put(132, 15, "030-1234567");
    put(147, 15, "030-7654321");
    put(162, 15, "06-12345678");
    put(177, 50, "www.example.nl");
    put(227, 12, "kantoor");
    writeSites({r});
    open();
    const QStringList expected = {
        QStringLiteral("Kantoor"),     QStringLiteral("Dorpsstraat 1"),  QStringLiteral("Utrecht"),
        QStringLiteral("030-1234567"), QStringLiteral("Jansen"),         QStringLiteral("06-12345678"),
        QStringLiteral("030-7654321"), QStringLiteral("www.example.nl"), QStringLiteral("kantoor")};
    // Widths in grid order. Cells keep the field's blanks: the 11 characters of "030-1234567" must
    // come back as 15.
    const int widths[] = {30, 30, 30, 15, 30, 15, 15, 50, 12};
    for (int c = 1; c < 10; ++c) {
        QCOMPARE(grid()->textMatrix(1, c), expected[c - 1].leftJustified(widths[c - 1], u' '));
    }
}

// Two whole records followed by 100 loose bytes. Four rows is what two records give, so the tail
// does not count as a site and row 3 is the new-site row. Loading must neither cut the tail off
// nor fill it up.
void TestLocations::partialRecordShownWhole() {
    const QByteArray content = site(QStringLiteral("Een")) + site(QStringLiteral("Twee")) + QByteArray(100, 'x');
    writeFile(file(), content);
    open();
    QCOMPARE(grid()->rows(), 4);
    QCOMPARE(grid()->textMatrix(3, 0), QStringLiteral(" 3"));
    QCOMPARE(readFile(file()), content);
}

void TestLocations::activationReloads() {
    writeSites({site(QStringLiteral("Een"))});
    openShown();
    writeSites({site(QStringLiteral("Een")), site(QStringLiteral("Twee"))});
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Still the old count: changing the file alone does not refresh the list, only the activation
    // below does.
    QCOMPARE(grid()->rows(), 3);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Retries, because the reload can come a moment after the window is reported active.
    QTRY_COMPARE(grid()->rows(), 4);
    QCOMPARE(grid()->textMatrix(2, 1).trimmed(), QStringLiteral("Twee"));
}

// Two ways in: a letter or digit replaces the text and leaves the cursor behind it, at 1, while
// space and Enter open the existing text with the cursor at 0. The space itself must not end up in
// the text.
void TestLocations::editorOpening_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    const QString cell = QStringLiteral("Kantoor"); // without the field's padding
    QTest::newRow("letter") << QStringLiteral("Z") << QStringLiteral("Z") << 1;
    QTest::newRow("digit") << QStringLiteral("7") << QStringLiteral("7") << 1;
    QTest::newRow("space") << QStringLiteral(" ") << cell << 0;
    QTest::newRow("enter") << QStringLiteral("\r") << cell << 0;
}

void TestLocations::editorOpening() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    writeSites({site(QStringLiteral("Kantoor"))});
    openShown();
    clickCell(grid(), 1, 1);
    QCOMPARE(grid()->row(), 1);
    QCOMPARE(grid()->col(), 1);
    // The table's "\r" only marks the row; Enter has to be sent as a key, not as typed text.
    if (key == QStringLiteral("\r"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else
        QTest::keyClicks(QApplication::focusWidget(), key);
    QVERIFY(editor()->isVisible());
    QCOMPARE(editor()->text(), text);
    QCOMPARE(editor()->cursorPosition(), cursor);
    QCOMPARE(QApplication::focusWidget(), editor());
    // Over the cell: grid place plus cell place, 8 twips smaller.
    const QRect cell = grid()->cellRect(1, 1);
    // One pixel of play, since the sums are made in twips and each conversion rounds.
    QVERIFY(qAbs(editor()->x() - (grid()->x() + ui::toPixels(grid()->cellLeft()))) <= 1);
    QVERIFY(qAbs(editor()->y() - (grid()->y() + ui::toPixels(grid()->cellTop()))) <= 1);
    QVERIFY(qAbs(editor()->width() - ui::toPixels(grid()->cellWidth() - 8)) <= 1);
    QVERIFY(cell.width() > 0);
}

// Escape closes the editor: the cell and the file keep what they held.
void TestLocations::escapeDropsTheEdit() {
    writeSites({site(QStringLiteral("Kantoor"))});
    openShown();
    clickCell(grid(), 1, 1);
    // Taken before typing, padding included, so the comparison after Escape shows that even the
    // blanks were left alone.
    const QString shown = grid()->textMatrix(1, 1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zolder"));
    QVERIFY(editor()->isVisible());
    QTest::keyClick(editor(), Qt::Key_Escape);
    QVERIFY(!editor()->isVisible());
    QCOMPARE(grid()->textMatrix(1, 1), shown);
    w->FG1_LeaveCell(); // moving on saves the row as it stands
    QVERIFY(readFile(file()).contains("Kantoor") && !readFile(file()).contains("Zolder"));
}

void TestLocations::doubleClickEditsCellText() {
    writeSites({site(QStringLiteral("Kantoor"))});
    openShown();
    clickCell(grid(), 1, 1);
    // The first click only makes the cell current; the double click opens the editor on its text,
    // without the field's padding.
    clickCell(grid(), 1, 1, true);
    QVERIFY(editor()->isVisible());
    QCOMPARE(editor()->text(), QStringLiteral("Kantoor"));
    QCOMPARE(editor()->cursorPosition(), 0);
}

void TestLocations::numberColumnNotEdited() {
    writeSites({site(QStringLiteral("Een")), site(QStringLiteral("Twee"))});
    open();
    // Set directly, because a click in column 0 would choose the site instead.
    grid()->setRow(2);
    grid()->setCol(0);
    w->MSHGridEdit('1');
    // isHidden, not isVisible: inside a window that is not shown a child is never visible, so
    // isVisible would be false even if the editor had been opened.
    QVERIFY(editor()->isHidden());
    QCOMPARE(grid()->textMatrix(2, 0), QStringLiteral(" 2"));
}

void TestLocations::enterStoresTheRow() {
    writeSites({site(QStringLiteral("Een")), site(QStringLiteral("Twee"))});
    openShown();
    clickCell(grid(), 2, 5); // Contactpersoon, the record's second field
    typeIn(grid(), QStringLiteral("Pietersen"));
    QTest::keyClick(editor(), Qt::Key_Return);
    QVERIFY(editor()->isHidden());
    // The cell holds the text as typed, the file holds it padded to 30 bytes.
    QCOMPARE(grid()->textMatrix(2, 5), QStringLiteral("Pietersen"));
    const QByteArray r = record(2);
    QCOMPARE(r.mid(42, 30), QByteArray("Pietersen").leftJustified(30, ' '));
    QCOMPARE(r.mid(12, 30), QByteArray("Twee").leftJustified(30, ' '));
    // Saving row 2 must write at its own place only: the first record and the file size stay the
    // same.
    QCOMPARE(record(1), site(QStringLiteral("Een")));
    QCOMPARE(readFile(file()).size(), 2 * L);
    QCOMPARE(grid()->rows(), 4); // a data row adds no row
}

void TestLocations::leavingNewSiteRowStoresBlankRecord() {
    open();
    QCOMPARE(grid()->rows(), 3);
    // Moving the current row is enough to leave the old one, and leaving saves it, with or without
    // a change.
    grid()->setRow(2);
    grid()->setRow(1); // leaves the new-site row untouched
    QCOMPARE(readFile(file()).size(), 2 * L);
    QByteArray blank(L, '\0');
    // Blanks fill the named fields, bytes 12 to 238 (239 - 12 = 227); the bytes before and after
    // them stay zero.
    blank.replace(12, 227, QByteArray(227, ' '));
    QCOMPARE(record(2), blank);
    QCOMPARE(grid()->rows(), 4);
    QCOMPARE(grid()->textMatrix(3, 0), QStringLiteral(" 3"));
    QCOMPARE(grid()->textMatrix(3, 1), QString());
}

void TestLocations::saveKeepsTheRecordsReservedFields() {
    // The letters mark bytes that no grid column shows: 'a' and 'b' in record 1, 'c' in record 2.
    // A save must take them from the record being saved. Since record 2 was read last, leftovers
    // from it would put 'c' into record 1 or wipe out the 'a' and 'b'.
    QByteArray one = site(QStringLiteral("Een"));
    one.replace(0, 12, QByteArray(12, 'a'));
    one.replace(289, 697, QByteArray(697, 'b'));
    QByteArray two = site(QStringLiteral("Twee"));
    two.replace(239, 50, QByteArray(50, 'c'));
    writeSites({one, two});
    open(); // read record 2 last
    grid()->setRow(1);
    grid()->setCol(3);
    grid()->setText(QStringLiteral("Utrecht"));
    grid()->setRow(2);
    QByteArray expected = one;
    expected.replace(102, 30, QByteArray("Utrecht").leftJustified(30, ' '));
    // Every named field is written blank-padded; zero bytes in them become blanks.
    expected.replace(42, 30, QByteArray(30, ' '));
    expected.replace(72, 30, QByteArray(30, ' '));
    // The fields from the telephone number up to and including Map: 239 - 132 = 107 bytes.
    expected.replace(132, 107, QByteArray(107, ' '));
    QCOMPARE(record(1), expected);
}

void TestLocations::failedSaveReportedAndNoRowAdded() {
    open();
    grid()->setRow(2);
    // Row 2 has to be current before the file goes, so that the only failure is the save made on
    // leaving that row.
    QFile::remove(file());
    QDir().mkpath(file()); // a folder where the file was
    grid()->setText(QStringLiteral("Nieuw"));
    grid()->setRow(1);
    QCOMPARE(f->messages.shown().size(), 1);
    QVERIFY(!f->messages.shown()[0].question);
    QVERIFY(f->messages.shown()[0].text.contains(QStringLiteral("locatie.bst")));
    QCOMPARE(grid()->rows(), 3);
}

void TestLocations::unreadableFileReportedOnce() {
    QDir().mkpath(file());
    open();
    // Header and new-site row only: nothing could be read, so there are no sites.
    QCOMPARE(grid()->rows(), 2);
    QCOMPARE(grid()->textMatrix(1, 0), QStringLiteral(" 1"));
    QCOMPARE(f->messages.shown().size(), 1);
    QVERIFY(f->messages.shown()[0].text.contains(QStringLiteral("kan niet worden geopend")));
    w->FG1_laden();
    // The second load fails in the same way but stays silent; otherwise each activation would
    // bring the message back.
    QCOMPARE(f->messages.shown().size(), 1);
}

void TestLocations::missingBaseFolderReported() {
    // Undoes the folder that init() made.
    QDir(f->base()).removeRecursively();
    open();
    QVERIFY(!f->messages.shown().isEmpty());
    QVERIFY(f->messages.shown()[0].text.contains(QStringLiteral("locatie.bst")));
}

// Row 2 has no Map, so the first 12 characters of its name become the folder: "Hoofdkantoor AB"
// gives "Hoofdkantoor". Record and SubDir keep the capitals, while the folder on disk and
// DataDir() are in lower case. The label gets the name with its padding to 30.
void TestLocations::chooseBlankMapTakesNameStart() {
    writeSites({site(QStringLiteral("Een"), QStringLiteral("een")), site(QStringLiteral("Hoofdkantoor AB"))});
    openShown();
    choose(2);
    const QString name = QStringLiteral("Hoofdkantoor AB").leftJustified(30, u' ');
    QCOMPARE(record(2).mid(227, 12), QByteArray("Hoofdkantoor"));
    QVERIFY(QFileInfo(f->base() + QStringLiteral("hoofdkantoor")).isDir());
    QCOMPARE(f->program.SubDir, QStringLiteral("Hoofdkantoor"));
    QCOMPARE(f->program.DataDir(), f->base() + QStringLiteral("hoofdkantoor/"));
    QCOMPARE(main->label, name);
    // Asks only whether the main window was released, not how often, unlike the tests for closing.
    QVERIFY(main->usable.contains(true));
    QCOMPARE(main->reloads, 1);
    QCOMPARE(main->activations, 1);
    QVERIFY(!w->isVisible());
    QCOMPARE(setting(settings::SubDir.place), QStringLiteral("Hoofdkantoor"));
    QVERIFY(f->messages.shown().isEmpty());
    // No data file is made: the main window's loader does that. Only the change log says that
    // the site was chosen.
    QCOMPARE(QDir(f->base() + QStringLiteral("hoofdkantoor")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("logboek.csv")});
}

void TestLocations::chooseLongMapUsesFirst12() {
    writeSites({site(QStringLiteral("Magazijn"))});
    openShown();
    grid()->setRow(1);
    grid()->setCol(9);
    // Fourteen characters for a field of 12: "Magazijn-Noord" is cut to "Magazijn-Noo", and
    // record, SubDir and folder must agree on that cut.
    grid()->setText(QStringLiteral("Magazijn-Noord"));
    choose(1);
    QCOMPARE(f->program.SubDir, QStringLiteral("Magazijn-Noo"));
    QVERIFY(QFileInfo(f->base() + QStringLiteral("magazijn-noo")).isDir());
    QCOMPARE(record(1).mid(227, 12), QByteArray("Magazijn-Noo"));
}

void TestLocations::chooseFindsDifferentlyCasedFolder() {
    QDir().mkpath(f->base() + QStringLiteral("KANTOOR"));
    // A file inside the folder shows that the folder itself was renamed; a new lower-case one
    // would be empty.
    writeFile(f->base() + QStringLiteral("KANTOOR/autonoom.bst"), QByteArray(128, '\0'));
    writeSites({site(QStringLiteral("Kantoor"), QStringLiteral("Kantoor"))});
    openShown();
    choose(1);
    QCOMPARE(QDir(f->base()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("kantoor")});
    QVERIFY(QFileInfo::exists(f->base() + QStringLiteral("kantoor/autonoom.bst")));
    // SubDir keeps the field's padding, 7 letters and 5 blanks, while DataDir() leaves the blanks
    // out of the path.
    QCOMPARE(f->program.SubDir, QStringLiteral("Kantoor     "));
    QCOMPARE(f->program.DataDir(), f->base() + QStringLiteral("kantoor/"));
}

// A Map must be one plain folder name below the base folder. The rows cover names that point
// elsewhere, contain a separator of either kind, a control character or a drive.
void TestLocations::chooseRefusesBadMap_data() {
    QTest::addColumn<QByteArray>("map"); // as it lies in the file
    QTest::newRow("parent") << QByteArray("..");
    QTest::newRow("dot") << QByteArray(".");
    QTest::newRow("separator") << QByteArray("a/b");
    QTest::newRow("absolute") << QByteArray("/tmp");
    QTest::newRow("backslash") << QByteArray("..\\x");
    QTest::newRow("control") << QByteArray("ka\x01toor");
    QTest::newRow("drive") << QByteArray("C:temp");
}

void TestLocations::chooseRefusesBadMap() {
    QFETCH(QByteArray, map);
    QByteArray r = recordWith(L, 12, "Kantoor");
    // Written as raw bytes, so that setMap cannot alter the value first. Replacing map.size()
    // bytes keeps the record's length.
    r.replace(227, map.size(), map);
    writeSites({r});
    openShown();
    // Taken after opening, so that anything the opening makes is not blamed on the choice.
    const QStringList before = QDir(f->base()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    choose(1);
    QCOMPARE(f->program.SubDir, QStringLiteral("oud"));
    QCOMPARE(main->label, QStringLiteral("(oud)"));
    QCOMPARE(main->reloads, 0);
    QVERIFY(w->isVisible());
    QCOMPARE(f->messages.shown().size(), 1);
    QVERIFY(!f->messages.shown()[0].question);
    QVERIFY(f->messages.shown()[0].text.contains(QStringLiteral("niet gekozen")));
    QCOMPARE(QDir(f->base()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The refused folder must not be stored either, or the next start would use it.
    QVERIFY(!f->settings.contains(settings::path(settings::SubDir.place)));
}

void TestLocations::chooseRefusesBadName_data() {
    QTest::addColumn<QByteArray>("name"); // the site's name, its Map blank
    QTest::newRow("parent") << QByteArray("..");
    QTest::newRow("separator") << QByteArray("Noord/Zuid");
    QTest::newRow("absolute") << QByteArray("/etc");
    QTest::newRow("drive") << QByteArray("C:kantoor");
}

// A site without Map takes its name's start as folder, unless that cannot be a folder name: then
// nothing is stored or made, and the window says why.
void TestLocations::chooseRefusesBadName() {
    QFETCH(QByteArray, name);
    writeSites({recordWith(L, 12, name)});
    openShown();
    const QStringList before = QDir(f->base()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    choose(1);
    // Read back from the file: the name's start must not have been saved as Map before it was
    // turned down.
    QCOMPARE(testsupport::recordInFile<store::LocatieRecord>(file(), 1).Map().trimmed(), QString());
    QCOMPARE(f->program.SubDir, QStringLiteral("oud"));
    QCOMPARE(main->reloads, 0);
    QCOMPARE(f->messages.shown().size(), 1);
    QVERIFY(f->messages.shown()[0].text.contains(QStringLiteral("niet gekozen")));
    QCOMPARE(QDir(f->base()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestLocations::chooseReportsUncreatableFolder() {
    // An ordinary file has the folder's name, so the folder cannot be made. The message differs
    // from that for a refused name, and the file must survive.
    writeFile(f->base() + QStringLiteral("kantoor"), "een bestand, geen map");
    writeSites({site(QStringLiteral("Kantoor"), QStringLiteral("kantoor"))});
    openShown();
    choose(1);
    QCOMPARE(f->program.SubDir, QStringLiteral("oud"));
    QCOMPARE(main->label, QStringLiteral("(oud)"));
    QVERIFY(w->isVisible());
    QCOMPARE(f->messages.shown().size(), 1);
    QVERIFY(f->messages.shown()[0].text.contains(QStringLiteral("kan niet worden aangemaakt")));
    QVERIFY(QFileInfo(f->base() + QStringLiteral("kantoor")).isFile());
}

void TestLocations::chooseNewSiteRowDoesNothing() {
    writeSites({site(QStringLiteral("Een"), QStringLiteral("een"))});
    openShown();
    // With one site, row 2 is the new-site row.
    choose(2);
    QCOMPARE(f->program.SubDir, QStringLiteral("oud"));
    QVERIFY(w->isVisible());
    QVERIFY(f->messages.shown().isEmpty());
    // The row was stored as a blank site and a further new-site row opened.
    QCOMPARE(readFile(file()).size(), 2 * L);
    QCOMPARE(grid()->rows(), 4);
    QVERIFY(!wissen()->isEnabled());
}

// Wissen is enabled only with the name column of an existing site current. With two sites row 3 is
// the new-site row, so it has nothing to delete.
void TestLocations::wissenEnabling_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("site name") << 1 << 1 << true;
    QTest::newRow("last site name") << 2 << 1 << true;
    QTest::newRow("other column") << 1 << 2 << false;
    QTest::newRow("new-site row") << 3 << 1 << false;
    QTest::newRow("header") << 0 << 1 << false;
}

void TestLocations::wissenEnabling() {
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, enabled);
    writeSites({site(QStringLiteral("Een")), site(QStringLiteral("Twee"))});
    openShown();
    // Enables the button first, so a row that expects false shows it being switched off and not
    // merely never switched on.
    clickCell(grid(), 1, 1);
    QVERIFY(wissen()->isEnabled());
    clickCell(grid(), row, col);
    QCOMPARE(wissen()->isEnabled(), enabled);
}

void TestLocations::deleteSecondOfFour() {
    const QList<QByteArray> sites = {
        site(QStringLiteral("Een"), QStringLiteral("een")), site(QStringLiteral("Twee"), QStringLiteral("twee")),
        site(QStringLiteral("Drie"), QStringLiteral("drie")), site(QStringLiteral("Vier"), QStringLiteral("vier"))};
    writeSites(sites);
    for (const char* dir : {"een", "twee", "drie", "vier"})
        writeFile(f->base() + QString::fromLatin1(dir) + QStringLiteral("/autonoom.bst"), QByteArray(128, '\0'));
    const QByteArray old = readFile(file());
    // The site to be deleted is also the one in use; deleting it must leave SubDir and the folders
    // with their data as they are.
    f->program.SubDir = QStringLiteral("twee");
    openShown();
    clickCell(grid(), 2, 1);
    // Must be set before the click, because the question is asked and answered while the click is
    // handled.
    f->messages.setNextAnswer(Button::Yes);
    QTest::mouseClick(wissen(), Qt::LeftButton);
    QCOMPARE(f->messages.shown().size(), 1);
    QCOMPARE(f->messages.shown()[0].title, QStringLiteral("Locatie gegevens weggooien"));
    QCOMPARE(f->messages.shown()[0].text, QStringLiteral("Wissen regel  2"));
    QVERIFY(f->messages.shown()[0].question);
    // The later records move up one place in the same order, and the whole former file stays
    // behind as tmp.bst. The grid follows: three sites make five rows, and "Drie" now has number
    // 2.
    QCOMPARE(readFile(file()), sites[0] + sites[2] + sites[3]);
    QCOMPARE(readFile(f->base() + QStringLiteral("tmp.bst")), old);
    QCOMPARE(grid()->rows(), 5);
    QCOMPARE(grid()->textMatrix(2, 0), QStringLiteral(" 2"));
    QCOMPARE(grid()->textMatrix(2, 1).trimmed(), QStringLiteral("Drie"));
    QCOMPARE(grid()->textMatrix(3, 1).trimmed(), QStringLiteral("Vier"));
    QCOMPARE(grid()->textMatrix(4, 0), QStringLiteral(" 4"));
    for (const char* dir : {"een", "twee", "drie", "vier"})
        QVERIFY(QFileInfo::exists(f->base() + QString::fromLatin1(dir) + QStringLiteral("/autonoom.bst")));
    QCOMPARE(f->program.SubDir, QStringLiteral("twee"));
    QVERIFY(!wissen()->isEnabled());
}

void TestLocations::deletePromptAndNo() {
    writeSites({site(QStringLiteral("Een")), site(QStringLiteral("Twee")), site(QStringLiteral("Drie"))});
    const QByteArray old = readFile(file());
    openShown();
    clickCell(grid(), 3, 1);
    QTest::mouseClick(wissen(), Qt::LeftButton); // unanswered: No, the default
    QCOMPARE(f->messages.shown().size(), 1);
    QCOMPARE(f->messages.shown()[0].text, QStringLiteral("Wissen regel  3"));
    QCOMPARE(readFile(file()), old);
    // The answer is awaited before any file is touched, so No leaves no copy behind.
    QVERIFY(!QFileInfo::exists(f->base() + QStringLiteral("tmp.bst")));
    QCOMPARE(grid()->rows(), 5);
    // The button goes off after No as well; the site has to be clicked again first.
    QVERIFY(!wissen()->isEnabled());
}

void TestLocations::deleteFailureReported() {
    writeSites({site(QStringLiteral("Een")), site(QStringLiteral("Twee"))});
    const QByteArray old = readFile(file());
    // tmp.bst becomes a folder with a file in it, so the copy of the old list cannot be put there.
    // The deletion must then stop before locatie.bst is changed.
    writeFile(f->base() + QStringLiteral("tmp.bst/in de weg"), "x"); // a folder that cannot be replaced
    openShown();
    clickCell(grid(), 1, 1);
    f->messages.setNextAnswer(Button::Yes);
    QTest::mouseClick(wissen(), Qt::LeftButton);
    // The question comes first, the report of the failure second.
    QCOMPARE(f->messages.shown().size(), 2);
    QVERIFY(!f->messages.shown()[1].question);
    QVERIFY(f->messages.shown()[1].text.contains(QStringLiteral("tmp.bst")));
    QCOMPARE(readFile(file()), old);
    QCOMPARE(grid()->rows(), 4);
}

void TestLocations::closeNormalStoresAll() {
    testsupport::storeText(f->settings, settings::LocationGridColumn.place, QStringLiteral("1234"), 3);
    testsupport::storeText(f->settings, settings::LocationWindow, settings::WindowHeight, QStringLiteral("3500"));
    f->program.SubDir = QStringLiteral("  Kantoor ");
    openShown();
    w->close();
    // Widths are stored as used, not as first read: column 9 had no setting and gets the raised
    // 200. The window's place comes back in exactly the twips it was opened with, without loss
    // from the conversion to pixels.
    QCOMPARE(setting(settings::LocationGridColumn.place, 0), QStringLiteral("900"));
    QCOMPARE(setting(settings::LocationGridColumn.place, 3), QStringLiteral("1234"));
    QCOMPARE(setting(settings::LocationGridColumn.place, 9), QStringLiteral("200"));
    QCOMPARE(placed(settings::WindowLeft), QStringLiteral("200"));
    QCOMPARE(placed(settings::WindowTop), QStringLiteral("1000"));
    QCOMPARE(placed(settings::WindowHeight), QStringLiteral("3500"));
    QCOMPARE(placed(settings::WindowWidth), QStringLiteral("9000"));
    // The outer blanks are part of the value and must not be trimmed.
    QCOMPARE(setting(settings::SubDir.place), QStringLiteral("  Kantoor "));
    QCOMPARE(main->usable, QList<bool>{true});
}

void TestLocations::closeMaximisedStoresOnlySubdir() {
    open();
    w->showMaximized();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QVERIFY(w->isMaximized());
    w->close();
    // The full list of keys, so neither the place nor the column widths may be written: a
    // maximised size would otherwise replace the normal one.
    QCOMPARE(f->settings.allKeys(), QStringList{settings::path(settings::SubDir.place)});
    QCOMPARE(setting(settings::SubDir.place), QStringLiteral("oud"));
    QCOMPARE(main->usable, QList<bool>{true});
}

// Closing with the editor still open must save its text, just as Enter would.
void TestLocations::closeCommitsOpenEdit() {
    writeSites({site(QStringLiteral("Een"))});
    openShown();
    clickCell(grid(), 1, 3);
    typeIn(grid(), QStringLiteral("Zeist"));
    QVERIFY(editor()->isVisible());
    w->close();
    QCOMPARE(record(1).mid(102, 30), QByteArray("Zeist").leftJustified(30, ' '));
}

void TestLocations::resizeFollowsWidth() {
    openShown();
    w->resize(ui::toPixels(6000), w->height());
    // The grid is 400 twips narrower than the window with its frame. Retried, since the resize is
    // handled by the event loop.
    QTRY_COMPARE(grid()->width(), ui::toPixels(ui::toTwips(w->frameGeometry().width()) - 400));
    const int height = grid()->height();
    w->resize(ui::toPixels(300), w->height());
    // At 300 twips the sum would go below zero; the width then stops at 0 and the height is left
    // alone.
    QTRY_COMPARE(grid()->width(), 0);
    QCOMPARE(grid()->height(), height);
}

void TestLocations::openModalAndNot() {
    Locatiefrm* window = locations::openLocationWindow(f->program, false);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowModality(), Qt::NonModal);
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    // The window deletes itself on closing, so it is not put in w. The guard turns null once that
    // has happened, which takes a turn of the event loop; after that the plain pointer must not be
    // used.
    QPointer<Locatiefrm> guard(window);
    // Opening again while it is open brings the same window forward, now modal.
    QCOMPARE(locations::openLocationWindow(f->program, true), window);
    QCOMPARE(window->windowModality(), Qt::ApplicationModal);
    QVERIFY(window->isVisible());
    window->close();
    QTRY_VERIFY(guard.isNull());
    Locatiefrm* second = locations::openLocationWindow(f->program, true);
    QVERIFY(second->isVisible());
    QCOMPARE(second->windowModality(), Qt::ApplicationModal);
    QCOMPARE(QApplication::activeModalWidget(), second);
    second->close();
}

void TestLocations::installOpensOverMainWindow() {
    // The program starts without a way to open the window; install() supplies it, so it has to run
    // before openLocations is called.
    QVERIFY(!f->program.openLocations);
    locations::install(f->program);
    QVERIFY(f->program.openLocations);
    f->program.openLocations(false);
    // Finding it from the fake main window shows that it is a child of that widget, yet isWindow()
    // must hold as well: a window of its own, not something drawn inside.
    auto* window = main->window.findChild<Locatiefrm*>();
    QVERIFY(window);
    QVERIFY(window->isWindow());
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowModality(), Qt::NonModal);
    // The main window put out of use leaves this window usable.
    main->window.setEnabled(false);
    QVERIFY(window->isEnabled());
    QVERIFY(window->findChild<ui::Grid*>()->isEnabled());
    window->close();
}

// Supplies main() with the application object that widgets need. The class with Q_OBJECT stands in
// this source file, so its generated code is included below it, where the class is already known.
QTEST_MAIN(TestLocations)
#include "TestLocations.moc"
