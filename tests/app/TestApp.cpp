/*
 * Drives the main window through start-up, use and shutdown, and checks what it leaves on disk, in
 * the settings, on the ports and in the messages. Most tests put files or settings in place first,
 * then let Main::load() build the window and run Form_Load, and only then compare; files or
 * settings written after load() come too late for the start-up. Main holds the program fixture
 * with its recording serial port, port grants and message service. The lock tests work on
 * store::InstanceLock directly, with hand-written lock files in a temporary folder. The read-only
 * state lies outside the fixture, so tests that set it must put it back.
 */
#include "GridTest.h"
#include "LabelTest.h"
#include "ProgramFixture.h"
#include "StoredSettings.h"
#include "TestSupport.h"
#include "app/AboutWindow.h"
#include "app/StartWindow.h"
#include "store/DataFiles.h"
#include "store/InstanceLock.h"
#include "store/Records.h"
#include "store/SafeFile.h"
#include "ui/Grid.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QWindow>
#include <QtTest>
#include <optional>
#include <sys/stat.h>
#ifdef Q_OS_WIN
// No root on Windows: what only root can set up is skipped.
static int geteuid() {
    // Any number but 0 will do: the tests compare with 0 to find out whether they run as root.
    return 1;
}
#endif

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A main window on a fresh program, with the openers recorded instead of windows.
struct Main {
    testsupport::ProgramFixture fx;
    QList<bool> locationOpenings;
    int accessOpenings = 0;
    // Declared after fx, so it is destroyed before it: the window works on fx.program and clears
    // program.mainWindow when it goes.
    std::unique_ptr<app::StartWindow> window;

    // With `wire` false the openers stay unset, which is how the tests reach the "nog niet
    // beschikbaar" messages. The lambdas hold `this`, so a Main must stay where it was made and
    // may not be copied or moved.
    explicit Main(bool wire = true) {
        if (wire) {
            fx.program.openLocations = [this](bool modal) { locationOpenings << modal; };
            fx.program.openAccessMatrix = [this] { ++accessOpenings; };
        }
    }
    // `n` numbers a repeated setting, such as the column of ReaderGridColumn; settings::Single is
    // for one that occurs once.
    void set(const settings::Key& key, const QString& value, int n = settings::Single) {
        testsupport::storeText(fx.settings, key, value, n);
    }
    // Stores one part of the main window's place or size as text, so that a test can also store
    // something that is no number.
    void place(const settings::Number& part, const QString& value) {
        testsupport::storeText(fx.settings, settings::MainWindow, part, value);
    }
    // The window after its start-up, the active data set being `subdir` (created with its files).
    app::StartWindow& load(const QString& subdir = QString()) {
        // A null `subdir` stores nothing and makes no folder, which gives a first start unless the
        // test has prepared both itself. An empty but non-null text would be stored.
        if (!subdir.isNull()) {
            set(settings::SubDir.place, subdir);
            QDir().mkpath(fx.base()); // a first start (no "bestanden") forgets the sub-folder
        }
        // Form_Load is called by hand, so the result can be checked before any event has been
        // handled.
        window = std::make_unique<app::StartWindow>(fx.program);
        window->Form_Load();
        return *window;
    }
    // Ends in a slash, so a file name can be put directly behind it.
    QString data(const QString& sub = QStringLiteral("kantoor")) const { return fx.base() + sub + u'/'; }
    QString stored(const settings::Key& key, int n = settings::Single) const {
        return testsupport::storedText(fx.settings, key, n);
    }
    QString placed(const settings::Number& part) const {
        return testsupport::storedText(fx.settings, settings::MainWindow, part);
    }
};

// Builds the bytes of a reader file by joining whole records of 128 bytes. The names count from 1,
// as the grid rows do, and each record carries the mark X, so a test can see which one was
// cleared. Equal counts give equal bytes, so calling it again yields the expected content.
QByteArray readerFile(int count) {
    QByteArray bytes;
    for (int i = 1; i <= count; ++i) {
        store::AutonoomRecord r;
        r.setLezerNaam(QStringLiteral("lezer %1").arg(i));
        r.setGewijzigd(QStringLiteral("X"));
        bytes += r.bytes();
    }
    return bytes;
}

} // namespace

// Qt Test calls the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the test of the same name. A new test must be declared here to be run.
class TestApp : public QObject {
    Q_OBJECT
private slots:
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void tabOrder();
    void firstStart();
    void firstStartWithoutLocationWindow();
    void storedSubFolderTrimmedAndLowered();
    void columnWidths_data();
    void columnWidths();
    void unreadableGeometryFallsBack_data();
    void unreadableGeometryFallsBack();
    void windowOpensOnScreen();
    void renamedReaderFile();
    void defaultReaderRecord();
    void portSettings_data();
    void portSettings();
    void owfsOpensNoSerialPort();
    void refusedSubFolder();
    void baseFolderCannotBeMade();
    void dataFolderCannotBeMade();
    void maximisedShutdownStoresNothing();
    void normalShutdownStoresSettings();
    void helpToggle();
    void progOkClearsMark();
    void progOkOnNewReaderRowWritesNothing();
    void resizeKeepsGridInside();
    void activationAfterOwnWindowsOnly();
    void readersShownBeforeAnyActivation();
    void buttons();
    void accessMatrixMissing();
    void endCommitsEdit();
    void linkForOtherWindows();
    void aboutBox();
    void releaseText();
    void aboutBoxIsADialogOfTheMainWindow();
    void siteLabelElided();
    void instanceLock();
    void staleInstanceLockTakenOver();
    void lockWithOwnNumberTakenOver();
    void staleLocksOfEveryKind_data();
    void staleLocksOfEveryKind();
    void lockOfAnotherHostAsked_data();
    void lockOfAnotherHostAsked();
    void lockWithoutWriteRightsNamesOwner();
    void lockOnTheRealFolder();
    void readOnlyStartSaysSoInTheTitle();
    void readOnlyRefusesChangesWithOneMessage();
    void trailingBytesNamedOnce();
    void fileAboveReadLimitRefused();
    void unlistedFoldersLeftUnchanged_data();
    void unlistedFoldersLeftUnchanged();
};

// Places and sizes are in twips, as x, y, width, height. The caption counts for push buttons only,
// so the empty texts of the other controls are not compared.
void TestApp::controlsAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    QTest::newRow("locatiebtn") << "locatiebtn" << QRect(120, 120, 975, 375) << "Locaties";
    QTest::newRow("persoonbtn") << "persoonbtn" << QRect(1200, 120, 1215, 375) << "Sleutelhouders";
    QTest::newRow("optiebtn") << "optiebtn" << QRect(2520, 120, 975, 375) << "Versie";
    QTest::newRow("CmdHelp") << "CmdHelp" << QRect(3840, 120, 735, 375) << "Help";
    QTest::newRow("cancelbtn") << "cancelbtn" << QRect(4800, 120, 975, 375) << "Einde";
    QTest::newRow("overzichtenbtn") << "overzichtenbtn" << QRect(7440, 120, 1215, 375) << "Overzichten";
    QTest::newRow("lblLocatie") << "lblLocatie" << QRect(5880, 240, 1455, 255) << "";
    QTest::newRow("wiscmd") << "wiscmd" << QRect(9840, 240, 1035, 255) << "Verwijderen";
    QTest::newRow("txtedit") << "txtedit" << QRect(4800, 1440, 1215, 285) << "";
    QTest::newRow("List1") << "List1" << QRect(5040, 2760, 1215, 225) << "";
    QTest::newRow("Helplst") << "Helplst" << QRect(240, 1560, 10575, 3375) << "";
}

void TestApp::controlsAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    testsupport::ProgramFixture fx;
    // The window is only constructed, without Form_Load, so this is the state before settings or
    // files have any influence.
    app::StartWindow w(fx.program);
    QCOMPARE(w.objectName(), QStringLiteral("startfrm"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Torvane Lezers "));
    auto* control = w.findChild<QWidget*>(name);
    QVERIFY(control);
    // Each side is converted by itself, as position and size, so rounding of the right or bottom
    // edge does not come into it.
    const QRect px(ui::toPixels(twips.x()), ui::toPixels(twips.y()), ui::toPixels(twips.width()),
                   ui::toPixels(twips.height()));
    QCOMPARE(control->geometry(), px);
    if (auto* b = qobject_cast<QPushButton*>(control))
        QCOMPARE(b->text(), caption);
    // The edit box, the list and the help text appear only on demand, and the delete button starts
    // disabled.
    const bool hiddenAtStart = name == u"txtedit" || name == u"List1" || name == u"Helplst";
    QCOMPARE(control->isHidden(), hiddenAtStart);
    QCOMPARE(control->isEnabled(), name != u"wiscmd");
    QVERIFY(w.findChild<ui::Grid*>(QStringLiteral("fg2")));
}

void TestApp::tabOrder() {
    testsupport::ProgramFixture fx;
    app::StartWindow w(fx.program);
    const QStringList expected = {
        QStringLiteral("locatiebtn"), QStringLiteral("persoonbtn"),     QStringLiteral("optiebtn"),
        QStringLiteral("cancelbtn"),  QStringLiteral("overzichtenbtn"), QStringLiteral("txtedit"),
        QStringLiteral("wiscmd"),     QStringLiteral("List1"),          QStringLiteral("fg2"),
        QStringLiteral("CmdHelp"),    QStringLiteral("Helplst")};
    QStringList chain;
    // The focus chain is a ring, so the walk may start anywhere; starting at locatiebtn makes the
    // collected order comparable with the list.
    QWidget* next = w.locatiebtn;
    while (chain.size() < expected.size() && next) {
        // Widgets that are not in the list are passed over, and a name is taken once, so helper
        // widgets in the chain do not disturb the order.
        if (expected.contains(next->objectName()) && !chain.contains(next->objectName()))
            chain << next->objectName();
        next = next->nextInFocusChain();
        // Back at the start means the whole ring was seen. Without this a missing control would
        // keep the loop going for ever, as the chain would never reach its expected length.
        if (next == w.locatiebtn)
            break;
    }
    QCOMPARE(chain, expected);
}

void TestApp::firstStart() {
    Main m;
    app::StartWindow& w = m.load();
    // With nothing stored the window takes its default place, 200 by 1000 twips.
    QCOMPARE(w.pos(), QPoint(ui::toPixels(200), ui::toPixels(1000)));
    // Its design size, so that every control is inside.
    QCOMPARE(w.size(), QSize(ui::toPixels(11175), ui::toPixels(7905)));
    // The delete button reaches furthest to the right of the buttons, to 9840 + 1035 = 10875
    // twips, within the width of 11175.
    QVERIFY(w.rect().contains(w.wiscmd->geometry()));
    for (int c = 0; c < 6; ++c)
        QCOMPARE(w.fg2->colWidth(c), 900);
    QCOMPARE(w.fg2->colWidth(6), 600);
    QCOMPARE(w.fg2->colWidth(7), 600);
    QVERIFY(QFileInfo(m.fx.base()).isDir());
    // Without a data set the locations window is opened once, not modal, and the serial port is
    // left alone until a site is known.
    QCOMPARE(m.locationOpenings, QList<bool>{false});
    QCOMPARE(m.fx.serial.openCount, 0);
    QVERIFY(m.fx.ports.calls.isEmpty());
    QVERIFY(m.fx.messages.shown().isEmpty());
    QVERIFY(w.isVisible());
    QVERIFY(m.fx.program.SubDir.isEmpty());
}

// The same first start with no opener set: the user gets one message naming the missing window
// instead of nothing.
void TestApp::firstStartWithoutLocationWindow() {
    Main m(false);
    m.load();
    QCOMPARE(m.fx.messages.shown().size(), 1);
    QCOMPARE(m.fx.messages.shown().first().text, QStringLiteral("Het venster Locaties is nog niet beschikbaar."));
}

void TestApp::storedSubFolderTrimmedAndLowered() {
    Main m;
    // The folder on disk has capitals and the stored name has blanks and a capital. Both must end
    // as "kantoor", with the files inside kept.
    QVERIFY(QDir().mkpath(m.fx.base() + QStringLiteral("KANTOOR")));
    writeFile(m.fx.base() + QStringLiteral("KANTOOR/autonoom.bst"), readerFile(2));
    app::StartWindow& w = m.load(QStringLiteral("  Kantoor "));
    QCOMPARE(m.fx.program.SubDir, QStringLiteral("kantoor"));
    // Listing the folder shows the name as it is on disk. Asking whether "kantoor" exists would
    // also succeed for "KANTOOR" on a file system that ignores case.
    QCOMPARE(QDir(m.fx.base()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("kantoor")});
    QCOMPARE(readFile(m.data() + QStringLiteral("autonoom.bst")), readerFile(2));
    QCOMPARE(w.lblLocatie->text(), QStringLiteral("kantoor"));
    QVERIFY(m.locationOpenings.isEmpty());
    QCOMPARE(m.fx.serial.openCount, 1);
    // No port is stored, so port 1 applies, and its range is granted once.
    QCOMPARE(m.fx.ports.calls, QStringList{QStringLiteral("Enable 3F8-3FF")});
    w.Form_Activate();
    // Two readers give four rows: the header, the readers and the row for a new reader.
    QCOMPARE(w.fg2->rows(), 4);
}

// The same text is stored for columns 0 and 2, which differ in their least width: "150" stays 150
// in column 0 but becomes 200 in column 2. Text that is no number gives the default of 900, and a
// number that is too large is brought down to 30000.
void TestApp::columnWidths_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("col0");
    QTest::addColumn<int>("col2");
    QTest::newRow("150") << "150" << 150 << 200;
    QTest::newRow("1200") << "1200" << 1200 << 1200;
    QTest::newRow("not a number") << "breed" << 900 << 900;
    QTest::newRow("negative, as the other grids take it") << "-5" << 0 << 200;
    QTest::newRow("beyond the widest column") << "2000000" << 30000 << 30000;
    QTest::newRow("empty") << "" << 900 << 900;
}

void TestApp::columnWidths() {
    QFETCH(QString, stored);
    QFETCH(int, col0);
    QFETCH(int, col2);
    Main m;
    m.set(settings::ReaderGridColumn.place, stored, 0);
    m.set(settings::ReaderGridColumn.place, stored, 2);
    app::StartWindow& w = m.load();
    QCOMPARE(w.fg2->colWidth(0), col0);
    QCOMPARE(w.fg2->colWidth(2), col2);
    // Column 1 has nothing stored and keeps its default, which shows that each width is read under
    // its own number.
    QCOMPARE(w.fg2->colWidth(1), 900);
}

// One part is stored per row, each unusable in another way: a word, a number beyond the range of a
// double, a height of zero, and digits followed by a letter.
void TestApp::unreadableGeometryFallsBack_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("left") << "startuplft"
                          << "links";
    QTest::newRow("top") << "startuptop"
                         << "1e400";
    QTest::newRow("height") << "height"
                            << "0";
    QTest::newRow("width") << "width"
                           << "9000x";
}

void TestApp::unreadableGeometryFallsBack() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    Main m;
    // Finds the setting that belongs to the row's name; null would mean that the name in the table
    // is wrong.
    const settings::Number* part = testsupport::windowPart(key);
    QVERIFY(part);
    m.place(*part, value);
    app::StartWindow& w = m.load();
    // The other three parts are not stored, so place and size must be the defaults throughout, as
    // on a first start.
    QCOMPARE(w.pos(), QPoint(ui::toPixels(200), ui::toPixels(1000)));
    QCOMPARE(w.size(), QSize(ui::toPixels(11175), ui::toPixels(7905)));
}

// These are readable numbers, so they do not fall back to the defaults; the window is brought onto
// the screen instead: too far right, above the top edge and wider than a screen.
void TestApp::windowOpensOnScreen() {
    Main m;
    m.place(settings::WindowLeft, QStringLiteral("900000"));
    m.place(settings::WindowTop, QStringLiteral("-60000"));
    m.place(settings::WindowWidth, QStringLiteral("500000"));
    app::StartWindow& w = m.load();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame with its title bar is compared, not only the inner area, so that the user can
    // still get hold of the window.
    const QRect frame = w.frameGeometry();
    QVERIFY2(
        screen.contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
}

void TestApp::renamedReaderFile() {
    Main m;
    writeFile(m.data() + QStringLiteral("AUTONOOM.BST"), readerFile(3));
    m.load(QStringLiteral("kantoor"));
    // Both spellings are asked for, so an upper-case file left beside the new one would show up.
    // The missing asleutel.bst is made by the same start.
    QCOMPARE(QDir(m.data()).entryList({QStringLiteral("*.bst"), QStringLiteral("*.BST")}, QDir::Files),
             (QStringList{QStringLiteral("asleutel.bst"), QStringLiteral("autonoom.bst")}));
    QCOMPARE(readFile(m.data() + QStringLiteral("autonoom.bst")), readerFile(3));
}

void TestApp::defaultReaderRecord() {
    Main m;
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    // The record made for an empty site, byte by byte: the code at 0, the date at 14, the name at
    // 34 padded to 20, and the mark at 60. The other bytes are zero. The replaced pieces must be
    // as long as what they replace, or the array is no longer 128 bytes.
    QByteArray expected(128, '\0');
    expected.replace(0, 6, "000000");
    expected.replace(14, 8, store::todayText().toLatin1());
    expected.replace(34, 20, QByteArray("nieuwe lezer        "));
    expected[60] = ' ';
    QCOMPARE(readFile(m.data() + QStringLiteral("autonoom.bst")), expected);
    // The key file is made along with it, as 512 zero bytes.
    QCOMPARE(readFile(m.data() + QStringLiteral("asleutel.bst")), QByteArray(512, '\0'));
    w.Form_Activate();
    // The same record as the grid shows it: column 0 is the mark, column 1 the reader's number,
    // and the name keeps its padding.
    const QStringList row = {QStringLiteral(" "),    QStringLiteral("1"),      QStringLiteral("nieuwe lezer        "),
                             QStringLiteral("0"),    QStringLiteral("000000"), QStringLiteral("Intern"),
                             QStringLiteral("Tijd"), QStringLiteral("0"),      store::todayText()};
    for (int c = 0; c < row.size(); ++c)
        QCOMPARE(w.fg2->textMatrix(1, c), row[c]);
}

// Numbers from 1 to 999 are taken as stored; 0, negative numbers, 1000 and text leave port 1.
// Ports 7 and 999 are tried but have no address range to grant. With winNT at 0 no grant is asked
// for, yet the port opens.
void TestApp::portSettings_data() {
    QTest::addColumn<QString>("poort");
    QTest::addColumn<int>("winNT");
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("open");
    QTest::newRow("2") << "2" << 1 << 2 << QStringList{QStringLiteral("Enable 2F8-2FF")} << true;
    QTest::newRow("empty keeps 1") << "" << 1 << 1 << QStringList{QStringLiteral("Enable 3F8-3FF")} << true;
    QTest::newRow("not a number keeps 1") << "twee" << 1 << 1 << QStringList{QStringLiteral("Enable 3F8-3FF")} << true;
    QTest::newRow("7 has no range") << "7" << 1 << 7 << QStringList{} << false;
    QTest::newRow("0 keeps 1") << "0" << 1 << 1 << QStringList{QStringLiteral("Enable 3F8-3FF")} << true;
    QTest::newRow("negative keeps 1") << "-2" << 1 << 1 << QStringList{QStringLiteral("Enable 3F8-3FF")} << true;
    QTest::newRow("1000 keeps 1") << "1000" << 1 << 1 << QStringList{QStringLiteral("Enable 3F8-3FF")} << true;
    QTest::newRow("999") << "999" << 1 << 999 << QStringList{} << false;
    QTest::newRow("no grants needed") << "2" << 0 << 2 << QStringList{} << true;
}

void TestApp::portSettings() {
    QFETCH(QString, poort);
    QFETCH(int, winNT);
    QFETCH(int, port);
    QFETCH(QStringList, calls);
    QFETCH(bool, open);
    Main m;
    // The port settings must be in place before load(), because the start-up is what reads them
    // and opens the port.
    m.fx.ports.winNT = winNT;
    m.set(settings::Port.place, poort);
    m.load(QStringLiteral("kantoor"));
    QCOMPARE(m.fx.serial.port, port);
    QCOMPARE(m.fx.ports.calls, calls);
    // One attempt in each row, also where the port does not open: the start does not try again or
    // turn to another port.
    QCOMPARE(m.fx.serial.openCount, 1);
    QCOMPARE(m.fx.serial.opened, open);
    QVERIFY(m.fx.messages.shown().isEmpty()); // a port that does not open is no error at start-up
}

// With an adapter through OWFS the start leaves the serial port and its grants alone.
void TestApp::owfsOpensNoSerialPort() {
    Main m;
    m.set(settings::AdapterKind.place, QStringLiteral("owfs"));
    m.set(settings::OwfsArguments.place, QStringLiteral("-s localhost:4304"));
    m.load(QStringLiteral("kantoor"));
    QCOMPARE(m.fx.serial.openCount, 0);
    QVERIFY(m.fx.ports.calls.isEmpty());
    QCOMPARE(m.fx.program.adapterKind(), adapters::Kind::Owfs);
    QVERIFY(m.fx.messages.shown().isEmpty());
}

void TestApp::refusedSubFolder() {
    Main m;
    // A stored name that climbs out of the data folder is refused with a message that quotes it,
    // and the program goes on as if no site had been chosen.
    m.load(QStringLiteral("../elders"));
    QVERIFY(m.fx.program.SubDir.isEmpty());
    QCOMPARE(m.locationOpenings, QList<bool>{false});
    QCOMPARE(m.fx.messages.shown().size(), 1);
    QVERIFY(m.fx.messages.shown().first().text.contains(QStringLiteral("../elders")));
    // The place that "../elders" points to, beside "bestanden", must not have been created.
    QVERIFY(!QFileInfo::exists(m.fx.app() + QStringLiteral("elders")));
    QCOMPARE(m.fx.serial.openCount, 0);
}

void TestApp::baseFolderCannotBeMade() {
    Main m;
    // A plain file takes the name of the folder. The mkpath in load() then fails as well, and its
    // result is not looked at, so the window meets the same obstacle.
    writeFile(m.fx.app() + QStringLiteral("bestanden"), "not a folder");
    m.load(QStringLiteral("kantoor"));
    QCOMPARE(m.fx.messages.shown().size(), 1);
    QVERIFY(m.fx.messages.shown().first().text.contains(QStringLiteral("bestanden")));
    QVERIFY(m.fx.program.SubDir.isEmpty());
    // Without a base folder there is no site, so the locations window opens as on a first start.
    QCOMPARE(m.locationOpenings, QList<bool>{false});
}

void TestApp::dataFolderCannotBeMade() {
    Main m;
    // Here the base folder is there and only the site's own name is taken by a plain file.
    writeFile(m.fx.base() + QStringLiteral("kantoor"), "not a folder");
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    QCOMPARE(m.fx.messages.shown().size(), 1);
    QVERIFY(m.fx.messages.shown().first().text.contains(QStringLiteral("kantoor")));
    // The program keeps running; the port is still opened.
    QCOMPARE(m.fx.serial.openCount, 1);
    w.Form_Activate();
    QVERIFY(w.isVisible());
    // Activation tries to read the site again, which adds the second message. The list must not
    // accept edits, as there is no folder to store them in.
    QVERIFY(!w.readers().editable());
    QCOMPARE(m.fx.messages.shown().size(), 2);
}

// The size of a maximised window says nothing about the size the user chose, so closing in that
// state leaves the settings as they were.
void TestApp::maximisedShutdownStoresNothing() {
    Main m;
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    w.showMaximized();
    QVERIFY(w.isMaximized());
    QSignalSpy ended(&w, &app::StartWindow::unloaded);
    w.close();
    QCOMPARE(ended.size(), 1);
    QCOMPARE(m.fx.settings.allKeys(), QStringList{settings::path(settings::SubDir.place)}); // only what the test set
    // The first call is the grant made at start-up. On closing both ranges are withdrawn, although
    // only the first had been granted.
    QCOMPARE(m.fx.ports.calls.mid(1),
             (QStringList{QStringLiteral("Disable 3F8-3FF"), QStringLiteral("Disable 2F8-2FF")}));
    QVERIFY(!m.fx.serial.opened);
}

void TestApp::normalShutdownStoresSettings() {
    Main m;
    // One width comes from the settings and another is changed in the window, so both ways to a
    // stored value are covered.
    m.set(settings::ReaderGridColumn.place, QStringLiteral("1500"), 3);
    m.set(settings::Port.place, QStringLiteral("2"));
    app::StartWindow& w = m.load(QStringLiteral(" Kantoor"));
    w.move(ui::toPixels(1500), ui::toPixels(1500));
    w.resize(ui::toPixels(9750), ui::toPixels(6000));
    w.fg2->setColWidth(5, 1200);
    w.close();
    QCOMPARE(m.stored(settings::ReaderGridColumn.place, 0), QStringLiteral("900"));
    QCOMPARE(m.stored(settings::ReaderGridColumn.place, 3), QStringLiteral("1500"));
    QCOMPARE(m.stored(settings::ReaderGridColumn.place, 5), QStringLiteral("1200"));
    // Column 6 is not among the stored widths, so its key must not appear.
    QVERIFY(!m.fx.settings.contains(settings::path(settings::ReaderGridColumn.place, 6)));
    // Stored in twips, not pixels, so the values are the ones given to move() and resize() above.
    QCOMPARE(m.placed(settings::WindowLeft), QStringLiteral("1500"));
    QCOMPARE(m.placed(settings::WindowTop), QStringLiteral("1500"));
    QCOMPARE(m.placed(settings::WindowWidth), QStringLiteral("9750"));
    QCOMPARE(m.placed(settings::WindowHeight), QStringLiteral("6000"));
    // The cleaned name is written back in place of " Kantoor"; the port goes back unchanged.
    QCOMPARE(m.stored(settings::SubDir.place), QStringLiteral("kantoor"));
    QCOMPARE(m.stored(settings::Port.place), QStringLiteral("2"));

    // The next start comes back where this one ended.
    Main next;
    // The settings are copied into a second, separate program, so what returns can only have come
    // from them and not from the first window.
    for (const QString& key : m.fx.settings.allKeys())
        next.fx.settings.setValue(key, m.fx.settings.value(key));
    app::StartWindow& again = next.load();
    QCOMPARE(again.pos(), QPoint(ui::toPixels(1500), ui::toPixels(1500)));
    QCOMPARE(again.size(), QSize(ui::toPixels(9750), ui::toPixels(6000)));
    QCOMPARE(again.fg2->colWidth(5), 1200);
}

// The first click fills and shows the list and changes the caption; the second hides and empties
// it, so that a third would not find the lines doubled.
void TestApp::helpToggle() {
    Main m;
    app::StartWindow& w = m.load();
    QTest::mouseClick(w.CmdHelp, Qt::LeftButton);
    QVERIFY(w.Helplst->isVisible());
    QCOMPARE(w.CmdHelp->text(), QStringLiteral("X Help"));
    // Eighteen blanks bring continued lines under the text that follows "Kolom 1 [Click] = ",
    // which is itself 18 characters long.
    const QString blanks(18, u' ');
    const QStringList lines = {
        QStringLiteral(" In dit scherm kunt U een lezer toevoegen of verwijderen-"),
        QString(58, u'_'),
        QStringLiteral(" "),
        QStringLiteral("Kolom 1 [Click] = Programmeersleutel voor deze lezer laden"),
        blanks + QStringLiteral(
                     "Rood kruis wil zeggen dat de gegevens gewijzigd zijn en de lezer dus opnieuw geprogrammeerd"),
        blanks + QStringLiteral("moet worden om met de programmagegevens overeen te stemmen"),
        QStringLiteral(
            "Kolom 2 [Click] = Programma gaat naar Sleutel scherm en geeft de naam van deze lezer boven zijn kolom"),
        QStringLiteral("Kolom 3 [dbl Click] = wijzigen/ invoeren naam of lokatie van de lezer"),
        QStringLiteral("Kolom 4 geeft na het aanmaken van een Programmeersleutel, het aantal sleutels voor deze lezer"),
        QStringLiteral("Kolom 5 [dbl Click] = wijzigen/ invoeren Unieke HexCode van de Lezer (6 hexcijfers)"),
        QStringLiteral("Kolom 6 [Click] = Led werking (normaal= intern)"),
        QStringLiteral("Kolom 7 [Click] = bij 'Tijd' valt het relais na de ingestelde tijd [kolom 8] weer af"),
        blanks + QStringLiteral("bij 'Puls' : eerste keer aanbieden sleutel = aan, tweede keer = uit"),
        QStringLiteral("Kolom 8 [Click] = wijzigen/ invoeren Relais tijd"),
        QStringLiteral("Kolom 9 =Datum ")};
    // The count is checked first, because item(i) gives null beyond the end and the loop reads its
    // text.
    QCOMPARE(w.Helplst->count(), 15);
    for (int i = 0; i < 15; ++i)
        QCOMPARE(w.Helplst->item(i)->text(), lines[i]);
    QTest::mouseClick(w.CmdHelp, Qt::LeftButton);
    QVERIFY(w.Helplst->isHidden());
    QCOMPARE(w.Helplst->count(), 0);
    QCOMPARE(w.CmdHelp->text(), QStringLiteral("Help"));
}

// Prog_Ok tells the window that a programming key was made for the reader in the current row. The
// next activation uses the flag up, clears the X of that row and stores it; the other rows keep
// theirs.
void TestApp::progOkClearsMark() {
    Main m;
    writeFile(m.data() + QStringLiteral("autonoom.bst"), readerFile(3));
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    w.Form_Activate();
    QCOMPARE(w.fg2->textMatrix(2, 0), QStringLiteral("X"));
    // The row must be chosen before the flag is set and the window activated, since the row
    // decides which record is changed.
    w.fg2->setRow(2);
    m.fx.program.Prog_Ok = true;
    w.Form_Activate();
    QVERIFY(!m.fx.program.Prog_Ok);
    QCOMPARE(w.fg2->textMatrix(2, 0), QStringLiteral(" "));
    QCOMPARE(w.fg2->textMatrix(1, 0), QStringLiteral("X"));
    QCOMPARE(w.fg2->textMatrix(3, 0), QStringLiteral("X"));
    QByteArray expected = readerFile(3);
    // The mark is byte 60 of a record, and row 2 is the second record, so it stands at 128 + 60 =
    // 188 in the file.
    expected[128 + 60] = ' ';
    QCOMPARE(readFile(m.data() + QStringLiteral("autonoom.bst")), expected);
}

void TestApp::progOkOnNewReaderRowWritesNothing() {
    Main m;
    writeFile(m.data() + QStringLiteral("autonoom.bst"), readerFile(2));
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    w.Form_Activate();
    // With two readers, row 3 is the empty row for a new one. It has no record behind it, so
    // nothing may be written or added to the file.
    w.fg2->setRow(3);
    m.fx.program.Prog_Ok = true;
    w.Form_Activate();
    QCOMPARE(readFile(m.data() + QStringLiteral("autonoom.bst")), readerFile(2));
}

void TestApp::resizeKeepsGridInside() {
    Main m;
    app::StartWindow& w = m.load();
    w.resize(ui::toPixels(12000), ui::toPixels(8000));
    // The grid keeps 120 twips free at the left, right and bottom and starts at 960. For 12000 by
    // 8000 that gives a width of 11760 and a height of 6920.
    QCOMPARE(w.fg2->geometry(),
             QRect(ui::toPixels(120), ui::toPixels(960), ui::toPixels(12000 - 240), ui::toPixels(8000 - 960 - 120)));
    // Too small to hold the grid: it keeps the size it had.
    const QSize before = w.fg2->size();
    // Here the same sum would be negative, 100 - 240 = -140 wide and 600 - 960 - 120 = -480 high,
    // so the grid is not resized.
    w.resize(ui::toPixels(100), ui::toPixels(600));
    QCOMPARE(w.fg2->size(), before);
}

void TestApp::activationAfterOwnWindowsOnly() {
    Main m;
    writeFile(m.data() + QStringLiteral("autonoom.bst"), readerFile(2));
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    // The first activation must be over before the marker text is set, or its reading of the list
    // could wipe the marker and spoil the comparison.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.fg2->rows(), 4); // the first activation loaded the list
    // Puts a text in the grid that is not in the file, then goes to the other window and back. If
    // the text is still there, the list was not read again. A failed check in here leaves only the
    // lambda, not the test.
    const auto comeBackFrom = [&](QWidget& other) {
        w.fg2->setTextMatrix(1, 2, QStringLiteral("in view"));
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.close();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    };
    // A message box is part of the action that showed it: the rows stay as they are.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("m"));
    // QMessageBox is itself a QDialog, so the window has to tell the two apart by more than being
    // a dialog.
    comeBackFrom(box);
    QCOMPARE(w.fg2->textMatrix(1, 2), QStringLiteral("in view"));
    // Another window of the program may have changed the files: the list is read again.
    QDialog other;
    comeBackFrom(other);
    // The name from the file, padded to 20 characters, has replaced the marker.
    QCOMPARE(w.fg2->textMatrix(1, 2), QStringLiteral("lezer 1             "));
}

// Start-up fills the list itself: no event (no window manager's activation) has been handled yet.
void TestApp::readersShownBeforeAnyActivation() {
    Main m;
    writeFile(m.data() + QStringLiteral("autonoom.bst"), readerFile(3));
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    // Three readers, the header and the new row make five. Neither Form_Activate nor the event
    // loop has run in this test.
    QCOMPARE(w.fg2->rows(), 5);
    QCOMPARE(w.fg2->textMatrix(3, 2), QStringLiteral("lezer 3             "));
}

void TestApp::buttons() {
    Main m;
    writeFile(m.data() + QStringLiteral("autonoom.bst"), readerFile(3));
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    w.Form_Activate();
    QTest::mouseClick(w.locatiebtn, Qt::LeftButton);
    // From the button the locations window is opened modal (true), unlike at a first start, where
    // it is not.
    QCOMPARE(m.locationOpenings, QList<bool>{true});
    // Row 3 is chosen first to make the jump to row 1 visible when the key holder window opens.
    w.fg2->setRow(3);
    QTest::mouseClick(w.persoonbtn, Qt::LeftButton);
    QCOMPARE(m.accessOpenings, 1);
    QCOMPARE(w.fg2->row(), 1);
    // The main window is disabled while the access matrix is open. The opener here only counts, so
    // the test itself must do what the matrix does when it closes.
    QVERIFY(!w.isEnabled());
    // The access matrix gives the window back when it closes.
    w.setUsable(true);
    w.activate();
    QVERIFY(w.isEnabled());
    int reportOpenings = 0;
    // Main does not set this opener, so the test adds its own. The reports window leaves the main
    // window enabled.
    m.fx.program.openReports = [&] { ++reportOpenings; };
    QTest::mouseClick(w.overzichtenbtn, Qt::LeftButton);
    QCOMPARE(reportOpenings, 1);
    QVERIFY(w.isEnabled());
}

void TestApp::accessMatrixMissing() {
    Main m(false);
    // Only the locations opener is set here, so that its message cannot mix with the two under
    // test.
    m.fx.program.openLocations = [](bool) {};
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    QTest::mouseClick(w.persoonbtn, Qt::LeftButton);
    // The window must not stay disabled when there is no matrix to give it back.
    QVERIFY(w.isEnabled());
    QCOMPARE(m.fx.messages.shown().size(), 1);
    QCOMPARE(m.fx.messages.shown().first().text, QStringLiteral("Het venster Sleutelhouders is nog niet beschikbaar."));
    QTest::mouseClick(w.overzichtenbtn, Qt::LeftButton);
    QCOMPARE(m.fx.messages.shown().last().text, QStringLiteral("Het venster Overzichten is nog niet beschikbaar."));
}

// Ending the program with the edit box still open must not lose what was typed: the text is stored
// before the window closes.
void TestApp::endCommitsEdit() {
    Main m;
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    w.Form_Activate();
    w.fg2->setCol(2);
    // The double click is sent to the reader list directly; the current column decides which field
    // is edited, and column 2 is the name.
    w.readers().Fg2_DblClick();
    QVERIFY(!w.txtedit->isHidden());
    w.txtedit->setText(QStringLiteral("Voordeur"));
    QSignalSpy ended(&w, &app::StartWindow::unloaded);
    QTest::mouseClick(w.cancelbtn, Qt::LeftButton);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!w.isVisible());
    // The name field starts at byte 34 and is 20 long, so the 8 letters of "Voordeur" are followed
    // by 12 blanks.
    QCOMPARE(readFile(m.data() + QStringLiteral("autonoom.bst")).mid(34, 20), QByteArray("Voordeur            "));
}

// Other windows reach the main window only through this interface, so the test uses the pointer
// from the program and checks the effect on the window.
void TestApp::linkForOtherWindows() {
    Main m;
    writeFile(m.data() + QStringLiteral("autonoom.bst"), readerFile(4));
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    program::MainWindowLink* link = m.fx.program.mainWindow;
    // Converted first, because the base part of an object can have another address than the object
    // itself.
    QCOMPARE(link, static_cast<program::MainWindowLink*>(&w));
    link->reloadReaders();
    // Four readers, the header and the new row. The reader's number equals the grid row, so row 4
    // is reader 4.
    QCOMPARE(link->readerRowCount(), 6);
    w.fg2->setRow(4);
    QCOMPARE(link->currentReaderNumber(), 4);
    link->setLocationLabel(QStringLiteral("Magazijn"));
    QCOMPARE(w.lblLocatie->text(), QStringLiteral("Magazijn"));
    link->setUsable(false);
    QVERIFY(!w.isEnabled());
    // The window withdraws its link when it is destroyed; otherwise the program would keep a
    // pointer to a window that is gone.
    m.window.reset();
    QVERIFY(!m.fx.program.mainWindow);
}

void TestApp::aboutBox() {
    Main m;
    app::StartWindow& w = m.load();
    QString shownText, title, objectName;
    QSize size;
    bool fixed = false;
    // Stands in for running the dialog, which would wait for a user. The values are copied out, so
    // that they can be compared after the click without relying on the dialog still being there.
    w.showModal = [&](QDialog& d) {
        objectName = d.objectName();
        title = d.windowTitle();
        shownText = d.findChild<QLabel*>(QStringLiteral("label1"))->text();
        size = d.size();
        // Equal smallest and largest sizes mean that the user cannot resize it.
        fixed = d.minimumSize() == d.maximumSize();
        QVERIFY(d.findChild<QLabel*>(QStringLiteral("Label2"))->text().startsWith(QStringLiteral("Programmer")));
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("Date: 1-06-2005"));
    };
    QTest::mouseClick(w.optiebtn, Qt::LeftButton);
    QCOMPARE(objectName, QStringLiteral("aboutfrm"));
    QCOMPARE(title, QStringLiteral("About"));
    // Compared once with the version of the build and once with the literal text, so a change of
    // version has to be confirmed here as well.
    QCOMPARE(shownText, QStringLiteral("Release %1.%2").arg(TORVANE_VERSION_MAJOR).arg(TORVANE_VERSION_MINOR));
    QCOMPARE(shownText, QStringLiteral("Release 4.1"));
    QCOMPARE(size, QSize(205, 87));
    QVERIFY(fixed);
}

void TestApp::aboutBoxIsADialogOfTheMainWindow() {
    Main m;
    app::StartWindow& w = m.load();
    // A failed check inside the lambda returns from the lambda alone. The flag is set at its end,
    // so it also shows that the dialog was opened and looked at to the last step.
    bool checked = false;
    w.showModal = [&](QDialog& d) {
        const Qt::WindowFlags wanted =
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        QCOMPARE(d.windowFlags() & wanted, wanted);
        QCOMPARE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint), Qt::WindowFlags());
        for (const char* name : {"label1", "Label2", "Label3"})
            QVERIFY2(testsupport::textFits(d.findChild<QLabel*>(QString::fromLatin1(name))), name);
        // The replaced showModal has to make the dialog modal and show it itself; its window
        // handle and parent can be compared only once it is on screen.
        d.setWindowModality(Qt::ApplicationModal);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowHandle()->transientParent(), w.windowHandle());
        // Minimised while modal, it shows itself again.
        d.setWindowState(Qt::WindowMinimized);
        // Coming back takes events to be handled, so the state is polled instead of being checked
        // once.
        QTRY_VERIFY(!(d.windowState() & Qt::WindowMinimized));
        QVERIFY(d.isVisible());
        d.close();
        checked = true;
    };
    QTest::mouseClick(w.optiebtn, Qt::LeftButton);
    QVERIFY(checked);
}

// A long site name is cut off with an ellipsis and whole in the tooltip; a short one is shown as it is.
void TestApp::siteLabelElided() {
    Main m;
    app::StartWindow& w = m.load();
    const QString name = QStringLiteral("Gemeentehuis Noordwijkerhout, bijgebouw achter");
    w.setLocationLabel(name);
    QVERIFY(testsupport::textFits(w.lblLocatie));
    // 0x2026 is the ellipsis character, one sign and not three dots.
    QVERIFY(w.lblLocatie->text().endsWith(QChar(0x2026)));
    QCOMPARE(w.lblLocatie->toolTip(), name);
    // The padding must go before the width is measured, or a short name could be cut off for its
    // blanks. The tooltip of the long name has to disappear too.
    w.setLocationLabel(QStringLiteral("Kantoor").leftJustified(30)); // as the location record holds it
    QCOMPARE(w.lblLocatie->text(), QStringLiteral("Kantoor"));
    QVERIFY(w.lblLocatie->toolTip().isEmpty());
}

void TestApp::releaseText() {
    QCOMPARE(app::AboutWindow::releaseText(4, 1), QStringLiteral("Release 4.1"));
    QCOMPARE(app::AboutWindow::releaseText(10, 0), QStringLiteral("Release 10.0"));
}

// Three locks on one folder: the second is refused while the first is held, with a message naming
// the folder, and the third succeeds once the first is destroyed. The second never held the lock,
// so it does not stand in the way although it still exists.
void TestApp::instanceLock() {
    QTemporaryDir dir;
    auto first = std::make_unique<store::InstanceLock>(dir.path());
    QVERIFY(first->lock());
    store::InstanceLock second(dir.path());
    const store::Status refused = second.lock();
    QVERIFY(!refused);
    QVERIFY(refused.message().contains(QStringLiteral("draait al")));
    QVERIFY(refused.message().contains(QDir::toNativeSeparators(dir.path())));
    first.reset();
    store::InstanceLock third(dir.path());
    QVERIFY(third.lock());
}

// A lock left by an ended copy that had this process's number (wine reuses numbers at once) is
// taken over; one this process holds itself is not.
void TestApp::lockWithOwnNumberTakenOver() {
    // The lock file has three lines: process number, program name and host name. All three match
    // this process here, so the file alone cannot tell an ended copy from a running one.
    QTemporaryDir dir;
    // Its number and name are this process's, as they were the ended copy's.
    writeFile(dir.filePath(QStringLiteral("torvane.lock")), QByteArray::number(QCoreApplication::applicationPid()) +
                                                                '\n' + QCoreApplication::applicationName().toUtf8() +
                                                                '\n' + store::lockHostName().toUtf8() + '\n');
    store::InstanceLock lock(dir.path());
    QVERIFY(lock.lock());
    store::InstanceLock second(dir.path());
    // Now the lock is really held by this process, by another object, and must be refused although
    // the number is the same.
    QVERIFY(!second.lock());
    QVERIFY(second.heldElsewhere());
}

void TestApp::staleInstanceLockTakenOver() {
    QTemporaryDir dir;
    // A lock whose owner has ended without releasing it, as after a crash.
    QProcess gone;
#ifdef Q_OS_WIN
    // Wine gives an ended process's number to the next at once: a number no process has.
    const qint64 pid = 4194300;
#else
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted());
    // The number has to be taken while the process is known to run, since QProcess gives 0 once it
    // has finished. Waiting for the end then makes sure that the owner is gone before the lock is
    // tried.
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
#endif
    writeFile(dir.filePath(QStringLiteral("torvane.lock")),
              QByteArray::number(pid) + "\ntorvane\n" + store::lockHostName().toUtf8() + '\n');
    store::InstanceLock lock(dir.path());
    QVERIFY(lock.lock());
}

namespace {

// A lock left by a process that has ended, as after a crash, written on `host`.
QByteArray crashedLock(const QString& host) {
    QProcess gone;
    gone.start(QStringLiteral("true"));
    gone.waitForStarted();
    const qint64 pid = gone.processId();
    gone.waitForFinished();
    return QByteArray::number(pid) + "\ntorvane\n" + host.toUtf8() + '\n';
}

void makeOld(const QString& path) {
    // A minute back is old enough for an empty lock to count as abandoned, while one made just now
    // is not.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-60);
    QFile f(path);
    // The file must be open for its time to be set. ReadWrite keeps the content, where WriteOnly
    // alone would empty it.
    f.open(QIODevice::ReadWrite);
    f.setFileTime(old, QFileDevice::FileModificationTime);
}

} // namespace

// An empty lock names no owner, so only its age tells whether the writer was stopped or is still
// about to fill it. A number in use by another program does not count as a running copy.
void TestApp::staleLocksOfEveryKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("takenOver");
    QTest::newRow("another user's crash") << "other user" << true;
    QTest::newRow("empty, its writer killed before it was filled") << "empty" << true;
    QTest::newRow("empty, just made") << "new" << false;
    QTest::newRow("its number now another program's") << "reused" << true;
}

// A lock whose writer is gone is taken over, whoever wrote it; one that may still be filled is not.
void TestApp::staleLocksOfEveryKind() {
    QFETCH(QString, kind);
    QFETCH(bool, takenOver);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("torvane.lock"));
    std::unique_ptr<testsupport::AsUser> other;
    if (kind == QStringLiteral("other user")) {
        // Another user's 0644 lock in a folder both may write.
        writeFile(path, crashedLock(store::lockHostName()));
        // In Qt's permission digits 7777 gives owner, user, group and others full rights, so the
        // second user may replace a file in the folder that belongs to the first.
        QFile::setPermissions(dir.path(), QFile::Permissions(0x7777));
        // Only root can give a file away. Without root the failure is accepted here, and the test
        // is skipped further down.
        QVERIFY(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("daemon"), path}) == 0 || geteuid() != 0);
        // The switch of user comes last, as the steps before it need the first user's rights.
        other = std::make_unique<testsupport::AsUser>();
        if (!other->active())
            QSKIP("a lock of another user needs root to make");
    } else {
        writeFile(path, QByteArray());
        // The kind "new" is left as just written, and "reused" gets its content below.
        if (kind == QStringLiteral("empty"))
            makeOld(path);
    }
    QProcess sleeper;
    if (kind == QStringLiteral("reused")) {
#ifdef Q_OS_WIN
        sleeper.start(QStringLiteral("cmd"), {QStringLiteral("/c"), QStringLiteral("ping -n 30 127.0.0.1 >NUL")});
#else
        // The process has to be alive during the attempt: its number is in use, but by a program
        // with another name than the lock gives.
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
#endif
        QVERIFY(sleeper.waitForStarted());
        writeFile(path,
                  QByteArray::number(sleeper.processId()) + "\ntorvane\n" + store::lockHostName().toUtf8() + '\n');
    }
    // Stops the helper on an early return from a failed check as well. For the other kinds it was
    // never started, and then both calls have nothing to do.
    const auto stop = qScopeGuard([&] {
        sleeper.kill();
        sleeper.waitForFinished();
    });
    store::InstanceLock lock(dir.path());
    const store::Status s = lock.lock();
    QVERIFY2(s.isOk() == takenOver, qPrintable(s.message()));
    if (!takenOver)
        QVERIFY(lock.heldElsewhere());
}

void TestApp::lockOfAnotherHostAsked_data() {
    QTest::addColumn<int>("answer"); // -1: nobody to ask, 0: no, 1: yes
    QTest::newRow("confirmed") << 1;
    QTest::newRow("declined") << 0;
    QTest::newRow("nobody to ask") << -1;
}

// A lock written on another computer (a shared folder) may belong to a copy that still runs
// there: only the user can say it does not.
void TestApp::lockOfAnotherHostAsked() {
    QFETCH(int, answer);
    QTemporaryDir dir;
    // The process behind this number has ended here, but that proves nothing about "kantoor-pc",
    // so the lock may not be taken over without asking.
    writeFile(dir.filePath(QStringLiteral("torvane.lock")), crashedLock(QStringLiteral("kantoor-pc")));
    store::InstanceLock lock(dir.path());
    QString asked;
    // For -1 confirmTakeOver stays unset, and having nobody to ask must count as a refusal.
    if (answer >= 0)
        lock.confirmTakeOver = [&](const QString& question) {
            asked = question;
            return answer == 1;
        };
    const store::Status s = lock.lock();
    QCOMPARE(s.isOk(), answer == 1);
    // The question names the other computer, since that is where the user has to look.
    if (answer >= 0)
        QVERIFY2(asked.contains(QStringLiteral("kantoor-pc")), qPrintable(asked));
    if (answer != 1)
        QVERIFY2(s.message().contains(QStringLiteral("kantoor-pc")) && lock.heldElsewhere(), qPrintable(s.message()));
}

// A folder the user may not write: the reason names the folder and its owner, and is not taken
// for a copy that runs already.
void TestApp::lockWithoutWriteRightsNamesOwner() {
    QTemporaryDir dir;
    // Full rights for the owner, reading and entering for the rest, so another user can see the
    // folder but make no lock file in it.
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
    testsupport::AsUser nobody;
    std::optional<testsupport::FolderLock> locked;
    // Without a second user the folder itself is closed off instead. The optional stays empty if
    // that is not needed, so locked() may be asked only under the same condition.
    if (!nobody.active())
        locked.emplace(dir.path());
    if (!nobody.active() && !locked->locked())
        QSKIP("the folder cannot be made unwritable");
    store::InstanceLock lock(dir.path());
    const store::Status s = lock.lock();
    QVERIFY(!s);
    QVERIFY(lock.noWriteRights());
    // The two reasons must stay apart: no write rights is not a running copy, and the program can
    // react to each in its own way.
    QVERIFY(!lock.heldElsewhere());
    QVERIFY2(s.message().contains(QDir::toNativeSeparators(dir.path())) &&
                 s.message().contains(store::ownerName(dir.path())),
             qPrintable(s.message()));
}

// Through a link to a site the lock is that of the real folder, which Torvane holds.
void TestApp::lockOnTheRealFolder() {
    TORVANE_POSIX_ONLY("QFile::link makes a shortcut on Windows");
    QTemporaryDir dir;
    // The lock belongs to the program folder, two levels above the site. The link lies outside
    // "app", so going up from the link's own path would not lead there.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("app/bestanden/kantoor"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("app/bestanden/kantoor")), dir.filePath(QStringLiteral("snel"))));
    QCOMPARE(store::lockFolderOfDataDir(dir.filePath(QStringLiteral("snel/"))),
             store::lockFolder(dir.filePath(QStringLiteral("app"))));
}

// Started without write rights the main window says so in its title.
void TestApp::readOnlyStartSaysSoInTheTitle() {
    store::setReadOnly(QStringLiteral("Alleen lezen."));
    // The read-only state is not part of the fixture, so the guard puts it back even if a check
    // fails; otherwise the tests after this one would run read-only.
    const auto writable = qScopeGuard([] { store::setReadOnly(QString()); });
    testsupport::ProgramFixture f;
    app::StartWindow w(f.program);
    QVERIFY2(w.windowTitle().contains(QStringLiteral("alleen lezen")), qPrintable(w.windowTitle()));
}

// Bytes after the last whole record are named once, when the site is opened, and left as they are.
void TestApp::trailingBytesNamedOnce() {
    Main m;
    // Two records of 128 bytes and 44 more make 300 bytes, so 44 remain after the last whole
    // record.
    const QByteArray bytes = readerFile(2) + QByteArray(44, 't');
    writeFile(m.data() + store::ReaderFileName, bytes);
    // The key file is written too, in full size, so that the only message can be about the reader
    // file.
    writeFile(m.data() + store::KeyHolderFileName, QByteArray(512, '\0'));
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    QCOMPARE(m.fx.messages.shown().size(), 1);
    const QString text = m.fx.messages.shown().first().text;
    QVERIFY2(text.contains(store::ReaderFileName) && text.contains(QStringLiteral("44 bytes")), qPrintable(text));
    w.reloadReaders();
    w.Form_Activate();
    // Reading the list twice more adds no message, and the file keeps its odd length.
    QCOMPARE(m.fx.messages.shown().size(), 1);
    QCOMPARE(readFile(m.data() + store::ReaderFileName), bytes);
}

// A reader file above the read limit is refused with a message, shown as no readers, never cut.
void TestApp::fileAboveReadLimitRefused() {
    Main m;
    const QString path = m.data() + store::ReaderFileName;
    writeFile(path, readerFile(1));
    // Resizing lengthens the file behind its one record, so the first 128 bytes can still be
    // recognised at the end.
    QVERIFY(QFile::resize(path, store::MaxDataFileBytes + 128));
    writeFile(m.data() + store::KeyHolderFileName, QByteArray(512, '\0'));
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    w.Form_Activate();
    QVERIFY(!m.fx.messages.shown().isEmpty());
    QVERIFY2(m.fx.messages.shown().last().text.contains(QString::number(store::MaxDataFileBytes)),
             qPrintable(m.fx.messages.shown().last().text));
    // Only the header and an empty new row: the readers that lie below the limit are not shown
    // either, since a partial list might be saved over the whole file.
    QCOMPARE(w.fg2->rows(), 2);
    QVERIFY(w.fg2->textMatrix(1, 2).trimmed().isEmpty());
    QCOMPARE(QFileInfo(path).size(), store::MaxDataFileBytes + 128);
    QCOMPARE(readFile(path).left(128), readerFile(1));
}

// Read-only, a deletion and an edit in the reader list are refused with the one reason; no file,
// no backup and no log line is written.
void TestApp::readOnlyRefusesChangesWithOneMessage() {
    Main m;
    writeFile(m.data() + store::ReaderFileName, readerFile(2));
    writeFile(m.data() + store::KeyHolderFileName, QByteArray(512, '\0'));
    app::StartWindow& w = m.load(QStringLiteral("kantoor"));
    w.Form_Activate();
    const QString reason = QStringLiteral("Torvane is alleen-lezen gestart.");
    // Set only after the start, so the site is opened normally and just the changes meet the
    // refusal.
    store::setReadOnly(reason);
    const auto writable = qScopeGuard([] { store::setReadOnly(QString()); });
    // Taken with hidden entries, so that a backup, a log or a temporary file left behind shows up
    // in the comparison at the end.
    const QStringList before = QDir(m.data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    m.fx.messages.clearShown();
    testsupport::clickCell(w.fg2, 2, readers::ReaderGrid::ColName);
    // A deletion may first ask for confirmation, so Yes is prepared; the last message must still
    // be the reason for the refusal.
    m.fx.messages.setNextAnswer(ui::MessageService::Button::Yes);
    w.readers().wiscmd_Click();
    QVERIFY(!m.fx.messages.shown().isEmpty());
    QVERIFY2(m.fx.messages.shown().last().text.contains(reason), qPrintable(m.fx.messages.shown().last().text));
    // Cleared between the two actions, so that the count below belongs to the edit alone.
    m.fx.messages.clearShown();
    testsupport::doubleClickCell(w.fg2, 1, readers::ReaderGrid::ColName);
    w.txtedit->setText(QStringLiteral("Poort"));
    QTest::keyClick(w.txtedit, Qt::Key_Return);
    QCOMPARE(m.fx.messages.shown().size(), 1);
    QVERIFY2(m.fx.messages.shown().last().text.contains(reason), qPrintable(m.fx.messages.shown().last().text));
    QCOMPARE(readFile(m.data() + store::ReaderFileName), readerFile(2));
    QCOMPARE(QDir(m.data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestApp::unlistedFoldersLeftUnchanged_data() {
    QTest::addColumn<bool>("keyHoldersThere");
    QTest::addColumn<bool>("baseUnlisted"); // "bestanden" too, else the site's folder only
    QTest::newRow("site folder, both files there") << true << false;
    QTest::newRow("site folder, asleutel.bst missing") << false << false;
    QTest::newRow("bestanden too, both files there") << true << true;
    QTest::newRow("bestanden too, asleutel.bst missing") << false << true;
}

// Folders that can be entered but not listed (0311, some network shares): the start finds its
// files by their names and writes nothing; a file it cannot see is not made up, and it says so.
void TestApp::unlistedFoldersLeftUnchanged() {
    TORVANE_POSIX_ONLY("a folder's read right is an access list on Windows");
    QFETCH(bool, keyHoldersThere);
    QFETCH(bool, baseUnlisted);
    Main m;
    // Both paths are kept as text, because the folder can no longer be listed later on.
    const QString site = m.data();
    const QByteArray readerBytes = readerFile(2);
    // Filled with 'h' and not with zeros, so a newly made default file could not be mistaken for
    // the one that was there.
    const QByteArray holderBytes = QByteArray(512, 'h');
    writeFile(site + store::ReaderFileName, readerBytes);
    if (keyHoldersThere)
        writeFile(site + store::KeyHolderFileName, holderBytes);
    m.set(settings::SubDir.place, QStringLiteral("kantoor"));
    // Root may list any folder whatever its mode, so as root the data is given to "nobody" and the
    // start runs as that user. Another user simply runs it under his own name.
    const bool root = geteuid() == 0;
    if (root) {
        // The program folder must let "nobody" through to reach "bestanden" at all.
        QFile::setPermissions(m.fx.app(), QFile::Permissions(0x7755));
        QVERIFY(QProcess::execute(QStringLiteral("chown"),
                                  {QStringLiteral("-R"), QStringLiteral("nobody"), m.fx.base()}) == 0);
    }
    const QStringList unlisted = baseUnlisted ? QStringList{m.fx.base(), site} : QStringList{site};
    for (const QString& folder : unlisted)
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0311) == 0);
    // The folders become listable again on every way out, so that the temporary folder can be
    // cleared.
    const auto listable = qScopeGuard([&] {
        for (const QString& folder : unlisted)
            (void)::chmod(QFile::encodeName(folder).constData(), 0755);
    });
    {
        // The other user's rights last for this block only; the files are compared afterwards with
        // the test's own.
        testsupport::AsUser nobody;
        if (root && !nobody.active())
            QSKIP("no user \"nobody\" to take the rights of");
        // No name is given, as the sub-folder was stored and the folders made before the rights
        // were taken away.
        m.load();
    }
    QCOMPARE(readFile(site + store::ReaderFileName), readerBytes);
    // The missing key file must stay missing: where a folder cannot be listed, not seeing a file
    // does not prove that it is not there.
    QCOMPARE(QFileInfo::exists(site + store::KeyHolderFileName), keyHoldersThere);
    if (keyHoldersThere) {
        QCOMPARE(readFile(site + store::KeyHolderFileName), holderBytes);
        QVERIFY(m.fx.messages.shown().isEmpty());
    } else {
        QVERIFY(!m.fx.messages.shown().isEmpty());
        QVERIFY2(m.fx.messages.shown().last().text.contains(QStringLiteral("kan niet worden gelezen")),
                 qPrintable(m.fx.messages.shown().last().text));
    }
}

// These tests show real windows, so they need a full QApplication.
QTEST_MAIN(TestApp)
#include "TestApp.moc"
