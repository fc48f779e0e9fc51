/*
 * Makes changes through the real windows of a complete program and checks that each leaves exactly
 * one matching line in the change log. Site lays down settings, record files and a location list,
 * then builds and loads the main window over a simulated adapter. windowsLogTheirChanges runs once
 * per data row: its switch performs the action, the log line is matched against the row's pattern,
 * and any expected backup is compared with file contents read before the action. The other test
 * puts a folder in the log's place and checks that changes still go through.
 */
#include "GridTest.h"
#include "LogTest.h"
#include "TestSupport.h"
#include "access/SleutelFrm.h"
#include "app/StartWindow.h"
#include "app/Wiring.h"
#include "backup/Backup.h"
#include "changelog/Logboek.h"
#include "backupwindow/BackupWindows.h"
#include "keyholders/PersoonFrm.h"
#include "programming/ProgrammingWindow.h"
#include "reportwindow/ReportsWindow.h"
#include "settings/Settings.h"
#include "sim/SimChannel.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using testsupport::clickCell;
using testsupport::doubleClickCell;
using testsupport::readFile;
using testsupport::writeFile;
using Button = ui::MessageService::Button;

namespace {

// One value per data row. A new value needs both a row in windowsLogTheirChanges_data and a case
// in the switch of windowsLogTheirChanges.
enum class Action {
    ReaderChanged,
    ReaderNew,
    ReaderDeleted,
    Access,
    MatrixText,
    HolderNew,
    HolderChanged,
    HolderDeleted,
    SiteChosen,
    Programmed,
    ProgrammingFailed,
    Import,
    BackupByHand,
    Restore,
};

// The whole program on a site "kantoor" with readers "hal" and "poort" and key holders
// "Jansen" (first list of reader 1) and "de Vries", a second site "magazijn", the simulated
// adapter on the real clock.
struct Site {
    // The order of these members matters: settings needs settingsDir, program refers to settings,
    // sim and messages, and main is built on program. Destruction runs the other way, so the main
    // window goes before what it uses.
    QTemporaryDir appDir, settingsDir;
    QSettings settings{settingsDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat};
    sim::SimulatedLink sim{true};
    ui::ScriptedMessageService messages;
    program::Program program{settings, store::Folders(appDir.path() + u'/'), sim.channel, sim.ports, &sim.link,
                             messages};
    std::unique_ptr<app::StartWindow> main;

    QString base() const { return appDir.path() + QStringLiteral("/bestanden/"); }
    QString data() const { return base() + QStringLiteral("kantoor/"); }

    Site() {
        // Settings and files are all in place before the main window is made and Form_Load runs,
        // so the window starts on a filled site.
        settings::setText(settings, settings::SubDir, QStringLiteral("kantoor"));
        QDir().mkpath(data());
        // poort starts as a copy of the same default record; just name and code differ. The order
        // in the file gives the reader numbers: hal is 1, poort is 2.
        store::AutonoomRecord hal = store::defaultReader(QDate(2026, 1, 5)), poort = hal;
        hal.setLezerNaam(QStringLiteral("hal"));
        hal.setLezerKode(QStringLiteral("0A"));
        poort.setLezerNaam(QStringLiteral("poort"));
        poort.setLezerKode(QStringLiteral("12AB"));
        writeFile(data() + store::ReaderFileName, hal.bytes() + poort.bytes());
        store::SleutelRecord jansen, vries;
        jansen.setGeldig(QStringLiteral("1"));
        jansen.setNaam(QStringLiteral("Jansen"));
        jansen.setSleutelCode(QStringLiteral("BEEF123456"));
        // This one access is why the "programmed" row expects 1 key in the first list of reader 1
        // and 0 in the second. De Vries gets no access, so his first click in the matrix goes from
        // "geen" to list 1.
        jansen.setToegang1(testsupport::accessSet({1}));
        vries.setGeldig(QStringLiteral("1"));
        vries.setNaam(QStringLiteral("de Vries"));
        vries.setAdres(QStringLiteral("Dorpsstraat 1"));
        writeFile(data() + store::KeyHolderFileName, jansen.bytes() + vries.bytes());
        store::LocatieRecord kantoor, magazijn;
        kantoor.setLocatie(QStringLiteral("Kantoor"));
        kantoor.setMap(QStringLiteral("kantoor"));
        magazijn.setLocatie(QStringLiteral("Magazijn"));
        magazijn.setMap(QStringLiteral("magazijn"));
        writeFile(base() + store::LocationFileName, kantoor.bytes() + magazijn.bytes());

        main = std::make_unique<app::StartWindow>(program);
        // The windows are wired after the main window exists and before it loads.
        app::wireWindows(program);
        main->Form_Load();
        // A window that does not become active only gives a warning; the test still goes on.
        if (!QTest::qWaitForWindowActive(main.get()))
            qWarning("main window not active");
    }
    // The other windows are closed first and the main window last, while program and the simulated
    // adapter still exist.
    ~Site() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible())
                w->close();
        main->close();
    }

    // Presses the button on each call, so a test that needs the matrix more than once keeps the
    // returned pointer.
    accessmatrix::SleutelFrm* matrix() {
        QTest::mouseClick(main->persoonbtn, Qt::LeftButton);
        return accessmatrix::currentMatrix();
    }
    // The key-holder editor on record k, opened from its number in the matrix.
    keyholders::PersoonFrm* editor(int k) {
        clickCell(matrix()->fg3(), k, 0);
        return keyholders::currentEditor();
    }
    template <class T> T* child(QWidget* w, const char* name) { return w->findChild<T*>(QString::fromLatin1(name)); }
    // "Overzichten", its file choice answered with `file`.
    reportwindow::ReportsWindow* reports(const QString& file = QString()) {
        reportwindow::ReportsWindow* w = reportwindow::openReports(program);
        // file is captured by value because the window can ask for it long after this function has
        // returned.
        w->chooseFile = [file](const QString&, const QString&, const QString&, bool) { return file; };
        return w;
    }

    // Column 0 of reader row `row`: the image is built and the programming window waits for a
    // key, which comes once it shows; a key that keeps nothing fails the transfer.
    void programReader(int row, bool keyKeepsWrites) {
        // The key is known to the bus but not yet on it; the timer below puts it on.
        const int key = sim.bus().addMemoryKey(0x06, 0x0000C0FFEE00, false);
        sim.bus().setIgnoresWrites(key, !keyKeepsWrites);
        // A QPointer turns null when the window is destroyed, so a later timer tick cannot touch a
        // dead window.
        QPointer<programming::ProgrammingWindow> window;
        QTimer present;
        // Runs inside the event loop of the modal window, every 50 ms. It first finds the window,
        // then puts the key on once, guarded by isOn, and after a failure closes the window,
        // without which the click below would not return.
        QObject::connect(&present, &QTimer::timeout, [&] {
            if (!window)
                window = qobject_cast<programming::ProgrammingWindow*>(QApplication::activeModalWidget());
            if (window && window->isVisible() && !sim.bus().isOn(key))
                sim.bus().putOn(key);
            if (window && window->state() == programming::ProgrammingWindow::State::Failed)
                window->done(QDialog::Rejected);
        });
        present.start(50);
        // Does not return until the programming window has closed, so the timer must already be
        // running.
        clickCell(main->fg2, row, 0);
        present.stop();
    }
};

} // namespace

class TestChangeLog : public QObject {
    Q_OBJECT
private slots:
    void windowsLogTheirChanges_data();
    void windowsLogTheirChanges();
    void unwritableLogIsReportedOnceAndChangesGoOn();
};

// Each row gives an action, then the action name, subject and details pattern of the one log line
// it must leave. The patterns are anchored at the start, and at the end too unless the tail can
// vary, as with the error text of a failed transfer.
void TestChangeLog::windowsLogTheirChanges_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("handeling");
    QTest::addColumn<QString>("onderwerp");
    QTest::addColumn<QString>("details"); // a pattern
    // The subject carries the new name, while the details give old and new: "hal → hal oost".
    QTest::newRow("reader renamed") << Action::ReaderChanged << "lezer gewijzigd"
                                    << "lezer 1 (hal oost)"
                                    << "^naam: hal → hal oost$";
    QTest::newRow("reader added") << Action::ReaderNew << "lezer nieuw"
                                  << "lezer 3 (magazijn)"
                                  << "^kode: ; naam: magazijn; led: Intern; relais: Tijd; tijd: 0$";
    QTest::newRow("reader deleted") << Action::ReaderDeleted << "lezer verwijderd"
                                    << "lezer 2 (poort)"
                                    << "^kode: 12AB; naam: poort; led: Intern; relais: Tijd; tijd: 0$";
    // The subject is the key holder; the reader appears in the details. "geen → 2" means that list
    // 1 was empty and now holds reader 2.
    QTest::newRow("access granted") << Action::Access << "toegang"
                                    << "sleutelhouder 2 (de Vries)"
                                    << "^sleutelhouder 2 \\(de Vries\\), lezer 2 \\(poort\\): lijst 1: geen → 2$";
    QTest::newRow("matrix text") << Action::MatrixText << "sleutelhouder gewijzigd"
                                 << "sleutelhouder 1 (Jansen)"
                                 << "^matrixtekst:  → ploeg B$";
    // The new record has no name yet, hence the empty brackets. Address and lists are left open in
    // the pattern.
    QTest::newRow("key holder added") << Action::HolderNew << "sleutelhouder nieuw"
                                      << "sleutelhouder 3 ()"
                                      << "^geldig: ja; naam: ; adres: .*; lijst 1: .*; lijst 2: .*$";
    QTest::newRow("key holder changed") << Action::HolderChanged << "sleutelhouder gewijzigd"
                                        << "sleutelhouder 2 (de Vries-Bos)"
                                        << "^naam: de Vries → de Vries-Bos$";
    // A deletion logs the fields of the record, empty ones included, so its contents can still be
    // read from the log.
    QTest::newRow("key holder deleted")
        << Action::HolderDeleted << "sleutelhouder verwijderd"
        << "sleutelhouder 2 (de Vries)"
        << "^geldig: ja; naam: de Vries; adres: Dorpsstraat 1; woonplaats: ; telefoon: ; mobiel: ; sleutelcode: ; "
           "matrixtekst: ; lijst 1: geen; lijst 2: geen$";
    QTest::newRow("site chosen") << Action::SiteChosen << "locatie gekozen"
                                 << ""
                                 << "^locatie Magazijn \\(map magazijn\\)$";
    QTest::newRow("programmed")
        << Action::Programmed << "geprogrammeerd"
        << "lezer 1 (hal)"
        << "^Programmeersleutel [0-9A-F]{12}; eerste lijst 1 sleutels, tweede lijst 0 sleutels$";
    QTest::newRow("programming failed") << Action::ProgrammingFailed << "programmeren mislukt"
                                        << "lezer 1 (hal)"
                                        << "^Programmeersleutel [0-9A-F]{12}: .+";
    // With two key holders present, the one imported becomes number 3, so the range runs from 3 to
    // 3. The last 2 is a reader number, not a count: the file gives access to reader 2.
    QTest::newRow("import") << Action::Import << "import"
                            << "sleutelhouders 3 tot en met 3"
                            << "^1 sleutelhouder\\(s\\), 1 lezer\\(s\\) gemarkeerd uit in.csv; gemarkeerde lezers: 2$";
    QTest::newRow("backup by hand") << Action::BackupByHand << "reservekopie"
                                    << ""
                                    << "^\\d{4}-\\d\\d-\\d\\d_\\d{6}-hand$";
    // The first name follows from the fixed time given to makeBackup, 2 January 2026 at 03:04:05.
    // The automatic backup has a name that varies, so only its ending is checked.
    QTest::newRow("restore")
        << Action::Restore << "herstel"
        << ""
        << "^reservekopie 2026-01-02_030405-hand teruggezet; de toestand ervoor staat in \\S+-auto$";
}

void TestChangeLog::windowsLogTheirChanges() {
    QFETCH(Action, action);
    QFETCH(QString, handeling);
    QFETCH(QString, onderwerp);
    QFETCH(QString, details);
    Site s;
    // The log is expected in the folder of "kantoor"; only SiteChosen points this elsewhere.
    QString logDir = s.data();
    // Both files are read before the action, as the backup must match this earlier state.
    const QByteArray readersBefore = readFile(s.data() + store::ReaderFileName);
    const QByteArray holdersBefore = readFile(s.data() + store::KeyHolderFileName);
    QString backedUp; // the file an automatic backup must hold as it was before
    switch (action) {
    case Action::ReaderChanged:
        doubleClickCell(s.main->fg2, 1, readers::ReaderGrid::ColName);
        // The cell editor opens with the present name in it; selecting that makes the typing
        // replace it. The click on another cell then commits the edit.
        s.main->txtedit->selectAll();
        QTest::keyClicks(s.main->txtedit, QStringLiteral("hal oost"));
        clickCell(s.main->fg2, 1, readers::ReaderGrid::ColDate);
        break;
    case Action::ReaderNew:
        // Row 3 is the empty row below the two readers; typing a name there adds reader 3.
        doubleClickCell(s.main->fg2, 3, readers::ReaderGrid::ColName);
        QTest::keyClicks(s.main->txtedit, QStringLiteral("magazijn"));
        QTest::keyClick(s.main->txtedit, Qt::Key_Return);
        break;
    case Action::ReaderDeleted:
        clickCell(s.main->fg2, 2, readers::ReaderGrid::ColName);
        // The answer must be queued before the click, because the question is asked and handled
        // within it.
        s.messages.setNextAnswer(Button::Yes);
        QTest::mouseClick(s.main->wiscmd, Qt::LeftButton);
        backedUp = store::ReaderFileName;
        break;
    case Action::Access:
        // Row 2 is de Vries and column 6 is reader 2.
        clickCell(s.matrix()->fg3(), 2, 6);
        break;
    case Action::MatrixText: {
        accessmatrix::SleutelFrm* m = s.matrix();
        doubleClickCell(m->fg3(), 1, 4);
        s.child<QLineEdit>(m, "txtedit")->setText(QStringLiteral("ploeg B"));
        // Leaving the cell by clicking another one saves the text.
        clickCell(m->fg3(), 2, 1);
        break;
    }
    case Action::HolderNew:
        QTest::mouseClick(s.child<QPushButton>(s.matrix(), "Nieuwcmd"), Qt::LeftButton);
        break;
    case Action::HolderChanged: {
        keyholders::PersoonFrm* e = s.editor(2);
        QVERIFY(e);
        s.child<QLineEdit>(e, "naamtxt")->setText(QStringLiteral("de Vries-Bos"));
        QTest::mouseClick(s.child<QPushButton>(e, "Applycmd"), Qt::LeftButton);
        break;
    }
    case Action::HolderDeleted: {
        keyholders::PersoonFrm* e = s.editor(2);
        QVERIFY(e);
        s.messages.setNextAnswer(Button::Yes);
        QTest::mouseClick(s.child<QPushButton>(e, "wiscmd"), Qt::LeftButton);
        backedUp = store::KeyHolderFileName;
        break;
    }
    case Action::SiteChosen: {
        s.program.openLocations(false);
        QWidget* window = nullptr;
        // openLocations returns nothing usable here, so the window is found by its object name
        // among the visible top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("Locatiefrm") && w->isVisible())
                window = w;
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* grid = s.child<ui::Grid>(window, "fg1");
        QTRY_COMPARE(grid->rows(), 4); // title, two sites, the new-site row
        // Row 0 is the title and row 1 "Kantoor", so row 2 is "Magazijn". The line must land in
        // the log of the site just chosen.
        clickCell(grid, 2, 0);
        logDir = s.base() + QStringLiteral("magazijn/");
        break;
    }
    case Action::Programmed:
    case Action::ProgrammingFailed:
        s.programReader(1, action == Action::Programmed);
        break;
    case Action::Import:
        // The file starts with a UTF-8 byte order mark, which must not become part of the first
        // column name. Anna's toegang1 of 2 gives her reader 2 in the first list.
        writeFile(s.data() + QStringLiteral("in.csv"),
                  QByteArrayLiteral("\xEF\xBB\xBFnaam;sleutelcode;toegang1\r\nAnna;1A2B3C4D5E;2\r\n"));
        s.messages.setNextAnswer(Button::Yes);
        QTest::mouseClick(s.child<QPushButton>(s.reports(s.data() + QStringLiteral("in.csv")), "importcmd"),
                          Qt::LeftButton);
        backedUp = store::KeyHolderFileName;
        break;
    case Action::BackupByHand:
        QTest::mouseClick(s.child<QPushButton>(s.reports(), "reservekopiecmd"), Qt::LeftButton);
        // Any non-empty name makes the checks below expect one backup; the comparison that would
        // read this file is skipped for BackupByHand.
        backedUp = store::ImageFileName; // none there: the backup only has to be whole
        break;
    case Action::Restore: {
        QVERIFY(backup::makeBackup(s.data(), backup::Kind::Hand, nullptr, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)))
                    .isOk());
        // Emptying the key-holder file gives the restore something to undo; afterwards it must
        // equal holdersBefore again.
        writeFile(s.data() + store::KeyHolderFileName, QByteArray());
        QTest::mouseClick(s.child<QPushButton>(s.reports(), "terugzetcmd"), Qt::LeftButton);
        s.messages.setNextAnswer(Button::Yes);
        // No row is picked first, so the window has to have the only backup selected by itself.
        s.child<QPushButton>(backupwindow::openRestore(s.program), "herstelcmd")->click();
        QCOMPARE(readFile(s.data() + store::KeyHolderFileName), holdersBefore);
        break;
    }
    }

    testsupport::verifyOnlyLogLine(logDir, handeling, onderwerp, details);
    // A failed check inside the helper returns from the helper only, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;

    // A deletion or an import has its automatic backup, made before it, of both record files.
    const QList<backup::BackupInfo> backups = backup::listBackups(s.data());
    // A restore leaves two backups, the one made by hand and the automatic one, which the count
    // below does not allow for.
    if (action == Action::Restore)
        return;
    QCOMPARE(backups.size(), backedUp.isEmpty() ? 0 : 1);
    if (!backedUp.isEmpty()) {
        QCOMPARE(backups[0].kind, action == Action::BackupByHand ? backup::Kind::Hand : backup::Kind::Auto);
        const QString folder = backup::backupsDir(s.data()) + backups[0].name + u'/';
        QCOMPARE(readFile(folder + store::ReaderFileName), readersBefore);
        QCOMPARE(readFile(folder + store::KeyHolderFileName), holdersBefore);
        // The live file must now differ from its copy, which shows that the action changed it and
        // that the backup was made beforehand.
        if (action != Action::BackupByHand)
            QVERIFY(readFile(s.data() + backedUp) != readFile(folder + backedUp));
    }
}

void TestChangeLog::unwritableLogIsReportedOnceAndChangesGoOn() {
    Site s;
    // The log cannot be opened as a file while a folder has its name, so each attempt to append
    // fails.
    QVERIFY(QDir().mkpath(s.data() + changelog::LogFileName)); // a folder where the log should be
    accessmatrix::SleutelFrm* m = s.matrix();
    // Two clicks on one cell are two changes: from no access to list 1, then from list 1 to list
    // 2. Both fail to be logged, yet one message is expected.
    clickCell(m->fg3(), 2, 6);
    clickCell(m->fg3(), 2, 6);
    QCOMPARE(s.messages.shown().size(), 1);
    QCOMPARE(s.messages.shown()[0].title, QStringLiteral("Logboek"));
    QVERIFY(s.messages.shown()[0].text.contains(QStringLiteral("logboek.csv")));
    store::SleutelRecord vries;
    // Records are 512 bytes long, so skipping 512 leaves the second and last one, de Vries. Reader
    // 2 in list 2 and not in list 1 shows that both clicks were saved.
    vries.setBytes(readFile(s.data() + store::KeyHolderFileName).mid(512));
    QCOMPARE(vries.Toegang1(), testsupport::accessSet({}));
    QCOMPARE(vries.Toegang2(), testsupport::accessSet({2}));
}

QTEST_MAIN(TestChangeLog)
#include "TestChangeLog.moc"
