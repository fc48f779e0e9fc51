/*
 * Drives the program's windows with simulated clicks and keys and checks what ends up in the data
 * files, the messages and the settings. Sites writes a base folder with two sites before a window
 * exists; start() then opens the main window, and the others are reached through its buttons.
 * Answers to questions have to be set on fx.messages before the action that asks them. Tests about
 * writing read the files first, act, and compare bytes or records afterwards; tests about layout
 * store a setting first where they need one, because openWindow() creates the main window itself.
 */
#include "GridTest.h"
#include "ProgramFixture.h"
#include "StoredSettings.h"
#include "TestSupport.h"
#include "access/SleutelFrm.h"
#include "app/StartWindow.h"
#include "app/Wiring.h"
#include "keyholders/PersoonFrm.h"
#include "readers/ReaderGrid.h"
#include "site/Operations.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "ui/Grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>
#include <functional>

using testsupport::clickCell;
using testsupport::doubleClickCell;
using testsupport::readFile;
using testsupport::recordInFile;
using testsupport::topLevel;
using testsupport::writeFile;
using Button = ui::MessageService::Button;

namespace {

QString withoutTrailingBlanks(QString text) {
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// Finds a descendant by type and object name. A null window gives null as well, so a lookup may
// follow a window that failed to open; the warning names the control, since many callers use the
// result unchecked.
template <class T> T* control(QWidget* w, const char* name) {
    T* c = w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!c)
        qWarning("no control %s", name);
    return c;
}

// Opens the window whose settings section is `section` the way the user does.
QWidget* openWindow(struct Sites& s, const QString& section);

// The program as it starts, wired, on a base folder with the sites "Een" (folder "een", the one
// chosen) and "Twee" (folder "twee"), each with one reader and two key holders.
struct Sites {
    // Declared before main, so the window is destroyed first and the program it was built on
    // outlives it.
    testsupport::ProgramFixture fx;
    std::unique_ptr<app::StartWindow> main;

    Sites() {
        app::wireWindows(fx.program);
        store::LocatieRecord een, twee;
        een.setLocatie(QStringLiteral("Een"));
        een.setMap(QStringLiteral("een"));
        twee.setLocatie(QStringLiteral("Twee"));
        twee.setMap(QStringLiteral("twee"));
        // The records lie one after the other: "Een" is record 1 and "Twee" record 2, the numbers
        // that chooseSite() and recordInFile() are given.
        writeFile(fx.base() + store::LocationFileName, een.bytes() + twee.bytes());
        for (const QString& site : {QStringLiteral("een"), QStringLiteral("twee")}) {
            store::AutonoomRecord reader = store::defaultReader(QDate(2008, 4, 7));
            reader.setLezerNaam(QStringLiteral("deur ") + site);
            writeFile(data(site) + store::ReaderFileName, reader.bytes());
            QByteArray holders;
            for (int k = 1; k <= 2; ++k) {
                store::SleutelRecord h;
                h.setGeldig(QStringLiteral("1"));
                // Gives "een 1" and "een 2" in the first folder, "twee 1" and "twee 2" in the
                // second, so a record written to the wrong site shows.
                h.setNaam(QStringLiteral("%1 %2").arg(site).arg(k));
                holders += h.bytes();
            }
            writeFile(data(site) + store::KeyHolderFileName, holders);
        }
        testsupport::storeText(fx.settings, settings::SubDir.place, QStringLiteral("een"));
    }
    // Closes the windows other than main, then runs the deletions that closing has posted. No
    // event loop runs here, so they would otherwise stay pending while fx and its program are
    // destroyed.
    ~Sites() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Creates the window and calls its load and activate steps by hand, in this order. Files and
    // settings a test wants to be read at opening must be written before this.
    app::StartWindow& start() {
        main = std::make_unique<app::StartWindow>(fx.program);
        main->Form_Load();
        main->Form_Activate();
        return *main;
    }
    QString data(const QString& site) const { return fx.base() + site + u'/'; }
    QString holders(const QString& site) const { return data(site) + store::KeyHolderFileName; }

    accessmatrix::SleutelFrm* matrix() { return accessmatrix::currentMatrix(); }
    // "Sleutelhouders", then a click on the number of key holder k.
    keyholders::PersoonFrm* openEditor(int k) {
        QTest::mouseClick(main->persoonbtn, Qt::LeftButton);
        // Null goes to the caller's QVERIFY; the click below would otherwise use a matrix that is
        // not there.
        if (!matrix())
            return nullptr;
        clickCell(matrix()->fg3(), k, 0);
        return keyholders::currentEditor();
    }
    // "Locaties", then a click on the number of site `row`.
    void chooseSite(int row) {
        QTest::mouseClick(main->locatiebtn, Qt::LeftButton);
        QWidget* locations = topLevel(QStringLiteral("Locatiefrm"));
        // A failing QVERIFY returns from this helper alone; the calling test is marked as failed
        // but goes on with its next line.
        QVERIFY(locations);
        locations->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(locations));
        clickCell(control<ui::Grid>(locations, "fg1"), row, 0);
    }
};

// Calls start() itself, so use it on a Sites that has not been started. A section that matches
// none of the names tested ends at the location window; the result is null when the window did not
// open.
QWidget* openWindow(Sites& s, const QString& section) {
    app::StartWindow& main = s.start();
    if (section == u"startfrm")
        return &main;
    if (section == u"persoonfrm")
        return s.openEditor(1);
    if (section == u"sleutelfrm") {
        QTest::mouseClick(main.persoonbtn, Qt::LeftButton);
        return s.matrix();
    }
    QTest::mouseClick(main.locatiebtn, Qt::LeftButton);
    return topLevel(QStringLiteral("Locatiefrm"));
}

} // namespace

// Each test function builds its own Sites, so a row starts from newly written files and a new main
// window, whatever the row before it did.
class TestWindows : public QObject {
    Q_OBJECT
private slots:
    void editorAcrossSiteChange_data();
    void editorAcrossSiteChange();
    void editorAtTheEnd_data();
    void editorAtTheEnd();
    void cellEditsAtTheEnd_data();
    void cellEditsAtTheEnd();
    void writesOfAnotherSiteRefused_data();
    void writesOfAnotherSiteRefused();
    void editLeftOpenWhileFilesChange_data();
    void editLeftOpenWhileFilesChange();
    void textEditors_data();
    void textEditors();
    void absurdGeometry_data();
    void absurdGeometry();
    void absurdColumnWidths_data();
    void absurdColumnWidths();
    void gridsInsideTheirWindows_data();
    void gridsInsideTheirWindows();
    void titleDragResizesAndIsNoPress_data();
    void titleDragResizesAndIsNoPress();
    void newWindowCoversNoButtonOfItsOpener();
};

// The editor left open when the matrix is closed and another site chosen: its changes go into
// its own site or nowhere, and it closes.
void TestWindows::editorAcrossSiteChange_data() {
    QTest::addColumn<Button>("answer");
    QTest::newRow("Ja") << Button::Yes;
    QTest::newRow("Nee") << Button::No;
}

void TestWindows::editorAcrossSiteChange() {
    QFETCH(Button, answer);
    Sites s;
    s.start();
    // A QPointer turns null when the editor is deleted, which is checked below; a plain pointer
    // would be left dangling.
    QPointer<keyholders::PersoonFrm> editor = s.openEditor(1);
    QVERIFY(editor);
    // With the matrix closed, the editor is the one window left that holds unsaved changes of the
    // old site.
    QTest::mouseClick(control<QPushButton>(s.matrix(), "cancelcmd"), Qt::LeftButton);
    QVERIFY(!s.matrix());
    control<QLineEdit>(editor, "naamtxt")->setText(QStringLiteral("getypt"));
    const QByteArray een = readFile(s.holders(QStringLiteral("een")));
    const QByteArray twee = readFile(s.holders(QStringLiteral("twee")));

    s.fx.messages.setNextAnswer(answer);
    s.chooseSite(2);
    QCOMPARE(s.fx.program.SubDir.trimmed(), QStringLiteral("twee"));
    QCOMPARE(s.fx.messages.shown().size(), 1);
    QCOMPARE(s.fx.messages.shown()[0].text, QStringLiteral("Wijzigingen van nr 1 opslaan?"));
    // A closed window is deleted through a posted event. Nothing between the click and the checks
    // is sure to run it, so it is sent here before the pointers are looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!editor);
    QVERIFY(!keyholders::currentEditor());
    QCOMPARE(readFile(s.holders(QStringLiteral("twee"))), twee);
    // Record numbers start at 1. A name fills 30 characters, so "getypt" comes back as 6 letters
    // and 24 blanks.
    const store::SleutelRecord first = recordInFile<store::SleutelRecord>(s.holders(QStringLiteral("een")), 1);
    if (answer == Button::Yes)
        QCOMPARE(first.Naam(), QStringLiteral("getypt").leftJustified(30));
    else
        QCOMPARE(readFile(s.holders(QStringLiteral("een"))), een);
}

// "Einde" or the close box with an editor left open (the matrix closed) asks for its typed changes
// as a site change does; a store that fails keeps the program running with the editor open.
void TestWindows::editorAtTheEnd_data() {
    QTest::addColumn<bool>("viaEinde");
    QTest::addColumn<QString>("code"); // typed into the key code
    QTest::addColumn<Button>("answer");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("ended");
    // Two ways out by three cases make six rows. In the third case the answer is Ja but the store
    // fails, so neither stored nor ended holds.
    for (const bool einde : {true, false}) {
        const char* way = einde ? "Einde" : "close box";
        QTest::addRow("%s, Ja", way) << einde << QString() << Button::Yes << true << true;
        QTest::addRow("%s, Nee", way) << einde << QString() << Button::No << false << true;
        QTest::addRow("%s, Ja, a code that cannot be stored", way)
            << einde << QStringLiteral("XYZ") << Button::Yes << false << false;
    }
}

void TestWindows::editorAtTheEnd() {
    QFETCH(bool, viaEinde);
    QFETCH(QString, code);
    QFETCH(Button, answer);
    QFETCH(bool, stored);
    QFETCH(bool, ended);
    Sites s;
    app::StartWindow& main = s.start();
    // Sites owns the main window, so it still exists after closing; the signal and isVisible()
    // tell whether the program ended.
    QSignalSpy unloaded(&main, &app::StartWindow::unloaded);
    QPointer<keyholders::PersoonFrm> editor = s.openEditor(1);
    QVERIFY(editor);
    QTest::mouseClick(control<QPushButton>(s.matrix(), "cancelcmd"), Qt::LeftButton);
    QVERIFY(!s.matrix());
    control<QLineEdit>(editor, "naamtxt")->setText(QStringLiteral("getypt"));
    if (!code.isEmpty())
        control<QLineEdit>(editor, "Romtxt")->setText(code);
    const QByteArray een = readFile(s.holders(QStringLiteral("een")));
    // Drops what opening the windows may have shown, so index 0 below is the question.
    s.fx.messages.clearShown();

    s.fx.messages.setNextAnswer(answer);
    if (viaEinde)
        QTest::mouseClick(main.cancelbtn, Qt::LeftButton);
    else
        main.close();
    // The first message is fixed and the count is left open, since a store that fails may be
    // followed by another message.
    QVERIFY(!s.fx.messages.shown().isEmpty());
    QCOMPARE(s.fx.messages.shown()[0].text, QStringLiteral("Wijzigingen van nr 1 opslaan?"));
    QCOMPARE(unloaded.size(), ended ? 1 : 0);
    QCOMPARE(main.isVisible(), !ended);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The editor is gone exactly when the program has ended; after the failed store it must still
    // be there.
    QCOMPARE(editor.isNull(), ended);
    if (stored)
        QCOMPARE(recordInFile<store::SleutelRecord>(s.holders(QStringLiteral("een")), 1).Naam(),
                 QStringLiteral("getypt").leftJustified(30));
    else
        QCOMPARE(readFile(s.holders(QStringLiteral("een"))), een);
}

// A cell edit left open in the matrix or the location window when the main window is closed is
// kept, as closing that window keeps it; the program then ends.
void TestWindows::cellEditsAtTheEnd_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("matrix") << "matrix";
    QTest::newRow("locations") << "locations";
}

void TestWindows::cellEditsAtTheEnd() {
    QFETCH(QString, window);
    Sites s;
    app::StartWindow& main = s.start();
    QSignalSpy unloaded(&main, &app::StartWindow::unloaded);
    QWidget* other = nullptr;
    if (window == u"matrix") {
        QTest::mouseClick(main.persoonbtn, Qt::LeftButton);
        other = s.matrix();
    } else {
        QTest::mouseClick(main.locatiebtn, Qt::LeftButton);
        other = topLevel(QStringLiteral("Locatiefrm"));
    }
    QVERIFY(other);
    other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other));
    // Row 1, column 1 is the name of the first key holder or of the first site. The double click
    // opens txtedit over it.
    doubleClickCell(control<ui::Grid>(other, window == u"matrix" ? "fg3" : "fg1"), 1, 1);
    QLineEdit* box = control<QLineEdit>(other, "txtedit");
    QVERIFY(box && box->isVisible());
    // Neither Return nor a click elsewhere follows, so the text is still uncommitted when main
    // closes.
    box->setText(QStringLiteral("getypt"));

    main.close(); // as the close box does
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(!other->isVisible());
    if (window == u"matrix")
        QCOMPARE(recordInFile<store::SleutelRecord>(s.holders(QStringLiteral("een")), 1).Naam(),
                 QStringLiteral("getypt").leftJustified(30));
    else
        QCOMPARE(recordInFile<store::LocatieRecord>(s.fx.base() + store::LocationFileName, 1).Locatie(),
                 QStringLiteral("getypt").leftJustified(30));
}

// An edit begun on rows that a restore or an import has replaced meanwhile writes nothing into
// the new files: it is refused with a word, and the window shows the files as they are.
void TestWindows::editLeftOpenWhileFilesChange_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("change");
    for (const char* editor : {"main grid", "matrix", "key-holder editor"})
        for (const char* change : {"restore", "import"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(editor), QLatin1String(change))))
                << QString::fromLatin1(editor) << QString::fromLatin1(change);
}

// Opens an edit, changes the files under it, then commits. The commit has to leave the files byte
// for byte as the restore or import made them, and add the stale message as the last one shown.
void TestWindows::editLeftOpenWhileFilesChange() {
    QFETCH(QString, editor);
    QFETCH(QString, change);
    Sites s;
    const QString data = s.data(QStringLiteral("een"));
    // Three readers and their key holders; a backup of them, then reader 2 deleted and key holder 2
    // renamed.
    QByteArray readers;
    for (int n = 1; n <= 3; ++n) {
        store::AutonoomRecord r = store::defaultReader(QDate(2008, 4, 7));
        r.setLezerNaam(QStringLiteral("deur %1").arg(n));
        r.setLezerKode(QStringLiteral("00000%1").arg(n));
        readers += r.bytes();
    }
    writeFile(data + store::ReaderFileName, readers);
    QString backupName;
    // Made before the two changes below, so a restore brings back three readers and the old name
    // of key holder 2.
    QVERIFY(site::makeBackup(data, backup::Kind::Hand, &backupName));
    QVERIFY(site::deleteReader(data, 2, site::anyRecord<store::AutonoomRecord>));
    QVERIFY(site::saveKeyHolder(data, 2, site::anyRecord<store::SleutelRecord>,
                                [](store::SleutelRecord& h) { h.setNaam(QStringLiteral("na de reservekopie")); }));

    // Started after the changes, so the windows show the files as they stand after the deletion
    // and the renaming, and the later restore makes them out of date.
    app::StartWindow& main = s.start();
    QLineEdit* box = nullptr;
    // How the open edit is finished depends on the window: activating the main window again,
    // clicking another row of the matrix, or the Applycmd button.
    std::function<void()> commit;
    if (editor == u"main grid") {
        doubleClickCell(main.fg2, 2, readers::ReaderGrid::ColName);
        box = main.txtedit;
        commit = [&] { main.Form_Activate(); };
    } else if (editor == u"matrix") {
        QTest::mouseClick(main.persoonbtn, Qt::LeftButton);
        doubleClickCell(s.matrix()->fg3(), 2, 1);
        box = control<QLineEdit>(s.matrix(), "txtedit");
        commit = [&] { clickCell(s.matrix()->fg3(), 1, 1); };
    } else {
        keyholders::PersoonFrm* e = s.openEditor(2);
        box = control<QLineEdit>(e, "naamtxt");
        // e is captured by value because it ends with this block, while commit runs after it.
        commit = [e] { control<QPushButton>(e, "Applycmd")->click(); };
    }
    QVERIFY(box && box->isVisible());
    box->setText(QStringLiteral("getypt"));

    QByteArray expectedReaders, expectedHolders;
    if (change == u"restore") {
        QVERIFY(site::restore(data, backupName));
        // The readers are known from before the backup. The key holders were not kept, so their
        // restored file is read back as the expected one.
        expectedReaders = readers;
        expectedHolders = readFile(s.holders(QStringLiteral("een")));
    } else {
        // What an import does to the edited records: new texts, a reader marked.
        QVERIFY(site::saveKeyHolder(data, 2, site::anyRecord<store::SleutelRecord>,
                                    [](store::SleutelRecord& h) { h.setNaam(QStringLiteral("ingelezen")); }));
        QVERIFY(site::saveReader(data, 2, site::anyRecord<store::AutonoomRecord>,
                                 [](store::AutonoomRecord& r) { r.setGewijzigd(QStringLiteral("X")); }));
        expectedReaders = readFile(data + store::ReaderFileName);
        expectedHolders = readFile(s.holders(QStringLiteral("een")));
    }
    // Counted just before the commit, so the check below needs a message that came after it.
    const int shownBefore = int(s.fx.messages.shown().size());
    commit();
    QCoreApplication::processEvents();
    QCOMPARE(readFile(data + store::ReaderFileName), expectedReaders);
    QCOMPARE(readFile(s.holders(QStringLiteral("een"))), expectedHolders);
    QVERIFY(s.fx.messages.shown().size() > shownBefore);
    QCOMPARE(s.fx.messages.shown().constLast().text, site::staleMessage());
}

// Whatever way another site became the active one, a window of the old site writes nothing.
void TestWindows::writesOfAnotherSiteRefused_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("O.K.") << "Applycmd";
    QTest::newRow("Wissen") << "wiscmd";
    QTest::newRow("Nieuw") << "Newcmd";
    QTest::newRow("matrix access") << "matrix";
}

void TestWindows::writesOfAnotherSiteRefused() {
    QFETCH(QString, action);
    Sites s;
    s.start();
    keyholders::PersoonFrm* editor = s.openEditor(1);
    QVERIFY(editor);
    control<QLineEdit>(editor, "naamtxt")->setText(QStringLiteral("getypt"));
    accessmatrix::SleutelFrm* matrix = s.matrix();
    const QByteArray een = readFile(s.holders(QStringLiteral("een")));
    const QByteArray twee = readFile(s.holders(QStringLiteral("twee")));
    const QByteArray tweeReaders = readFile(s.data(QStringLiteral("twee")) + store::ReaderFileName);

    // The windows still show site een. A write that went by the active site and the record number
    // would land in record 1 of twee, where a key holder exists too.
    s.fx.program.SubDir = QStringLiteral("twee"); // behind the windows' backs
    // Ja is given so that a record that stays is the work of the refusal and not of the answer.
    s.fx.messages.setNextAnswer(Button::Yes);     // "Wissen regel 1"
    if (action == u"matrix") {
        // Column 5 is a reader column. The handler is called directly with a point 30 past the
        // left edge of that column; row and column are set first, as a handler called this way has
        // no click before it to do so.
        matrix->fg3()->setRow(1);
        matrix->fg3()->setCol(5);
        matrix->fg3_MouseDown(Qt::LeftButton, Qt::NoModifier, matrix->fg3()->colPos(5) + 30, 400);
    } else {
        control<QPushButton>(editor, action.toLatin1().constData())->click();
    }
    QVERIFY(!s.fx.messages.shown().isEmpty());
    // The last message counts, because Wissen asks its question first.
    QCOMPARE(s.fx.messages.shown().last().text,
             QStringLiteral("Dit venster hoort bij locatie een; er is niets opgeslagen."));
    QCOMPARE(readFile(s.holders(QStringLiteral("een"))), een);
    QCOMPARE(readFile(s.holders(QStringLiteral("twee"))), twee);
    QCOMPARE(readFile(s.data(QStringLiteral("twee")) + store::ReaderFileName), tweeReaders);
}

// The four text editors over a field: the readers' name in the main grid, a key holder's name in
// the matrix and in the key-holder editor, a site's name in the location window.
void TestWindows::textEditors_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("kind"); // of what the field holds and what is typed
    for (const char* editor : {"main grid", "matrix", "key-holder editor", "locations"})
        for (const char* kind : {"long text", "trailing blanks", "unstorable character", "zero bytes"})
            QTest::addRow("%s, %s", editor, kind) << QString::fromLatin1(editor) << QString::fromLatin1(kind);
}

void TestWindows::textEditors() {
    QFETCH(QString, editor);
    QFETCH(QString, kind);
    Sites s;
    // Where the name field of the first record lies: byte offset and width. The numbers follow the
    // record layouts and must change with them.
    struct Field {
        QString file;
        int offset, width;
    };
    const Field field = editor == u"main grid"   ? Field{s.data(QStringLiteral("een")) + store::ReaderFileName, 34, 20}
                        : editor == u"locations" ? Field{s.fx.base() + store::LocationFileName, 12, 30}
                                                 : Field{s.holders(QStringLiteral("een")), 14, 30};
    // The starting case, trailing blanks: "Anna" padded to 20 or 30 bytes is shown as "Anna", and
    // a typed X makes "AnnaX" rather than landing behind the blanks.
    QByteArray content = QByteArray("Anna").leftJustified(field.width, ' ');
    QString typed = QStringLiteral("X"), start = QStringLiteral("Anna"), after = QStringLiteral("AnnaX");
    if (kind == u"long text") {
        content = QByteArray(field.width, 'A');
        start = after = QString::fromLatin1(content);
        typed = QStringLiteral("XYZ");
    } else if (kind == u"unstorable character") {
        // This character lies outside Latin-1, in which the stored bytes are compared below; it
        // must not enter the box.
        typed = QStringLiteral("\u0142"); // ł
        after = start;
    } else if (kind == u"zero bytes") {
        // Nothing is typed here: opening and committing alone must turn the zero bytes after "Bo"
        // into blanks.
        content = QByteArray("Bo").leftJustified(field.width, '\0');
        start = after = QStringLiteral("Bo");
        typed.clear();
    }
    QByteArray file = readFile(field.file);
    // Puts in as many bytes as it removes, so the records behind the field keep their places.
    file.replace(field.offset, field.width, content);
    writeFile(field.file, file);

    app::StartWindow& main = s.start();
    QLineEdit* box = nullptr;
    // Stays null for the key-holder editor, whose field is no grid cell; the grid check below is
    // then skipped.
    ui::Grid* grid = nullptr;
    std::function<void()> commit;
    if (editor == u"main grid") {
        grid = main.fg2;
        doubleClickCell(grid, 1, readers::ReaderGrid::ColName);
        box = main.txtedit;
        commit = [&] { QTest::keyClick(box, Qt::Key_Return); };
    } else if (editor == u"matrix") {
        QTest::mouseClick(main.persoonbtn, Qt::LeftButton);
        grid = s.matrix()->fg3();
        doubleClickCell(grid, 1, 1);
        box = control<QLineEdit>(s.matrix(), "txtedit");
        commit = [&] { clickCell(grid, 2, 1); };
    } else if (editor == u"key-holder editor") {
        keyholders::PersoonFrm* e = s.openEditor(1);
        box = control<QLineEdit>(e, "naamtxt");
        commit = [e] { control<QPushButton>(e, "Applycmd")->click(); };
    } else {
        QTest::mouseClick(main.locatiebtn, Qt::LeftButton);
        QWidget* locations = topLevel(QStringLiteral("Locatiefrm"));
        locations->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(locations));
        grid = control<ui::Grid>(locations, "fg1");
        doubleClickCell(grid, 1, 1);
        box = control<QLineEdit>(locations, "txtedit");
        commit = [&] { QTest::keyClick(box, Qt::Key_Return); };
    }
    QVERIFY(box && box->isVisible());
    if (grid) // the grid shows the field up to its first zero byte
        QCOMPARE(withoutTrailingBlanks(grid->textMatrix(1, grid->col())), start);
    QCOMPARE(box->text(), start);

    QToolTip::hideText();
    // Puts the cursor behind the text and drops a selection, which the first typed letter would
    // replace.
    QTest::keyClick(box, Qt::Key_End);
    for (QChar c : typed) { // as a keyboard that has the character sends it
        // The box takes its input from the event's text, so the key code can be unknown. This way
        // a character goes in that QTest::keyClick() with its plain char cannot send.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
    QCOMPARE(box->text(), after);
    // The tip must appear for the unstorable character and for no other kind; for the others both
    // sides are empty.
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(),
             kind == u"unstorable character" ? QStringLiteral("Dit teken kan niet worden opgeslagen") : QString());
    QToolTip::hideText();

    commit();
    // Text that does not fit or cannot be stored is stopped while typing, so the commit has
    // nothing to report.
    QVERIFY(s.fx.messages.shown().isEmpty());
    // A field shown empty after its first zero byte is stored with blanks.
    QCOMPARE(readFile(field.file).mid(field.offset, field.width), after.toLatin1().leftJustified(field.width, ' '));
}

namespace {

// The buttons in view of `opener` that the frame of `window` covers, by name.
QStringList coveredButtons(const QWidget* opener, const QWidget* window) {
    // Both rectangles are in screen coordinates: the frame of a window already is, and the button
    // is mapped. Names are returned instead of a count, so a failing comparison lists the buttons.
    QStringList covered;
    for (const QAbstractButton* b : opener->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(opener) && window->frameGeometry().intersects(QRect(b->mapToGlobal(QPoint()), b->size())))
            covered << b->objectName();
    return covered;
}

} // namespace

// With no place stored, the matrix opens clear of the main window's buttons, and the key-holder
// editor clear of the matrix's.
void TestWindows::newWindowCoversNoButtonOfItsOpener() {
    Sites s;
    app::StartWindow& main = s.start();
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::mouseClick(main.persoonbtn, Qt::LeftButton);
    QWidget* matrix = s.matrix();
    QVERIFY(matrix);
    QVERIFY(QTest::qWaitForWindowActive(matrix));
    QCOMPARE(coveredButtons(&main, matrix), QStringList());
    clickCell(s.matrix()->fg3(), 1, 0);
    QWidget* editor = keyholders::currentEditor();
    QVERIFY(editor);
    QCOMPARE(coveredButtons(matrix, editor), QStringList());
}

// Whatever geometry is stored, each window opens with its outer frame on the screen.
void TestWindows::absurdGeometry_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    for (const char* section : {"startfrm", "sleutelfrm", "persoonfrm", "locatiefrm"}) {
        QTest::addRow("%s height", section) << section << "height"
                                            << "99999999";
        QTest::addRow("%s width", section) << section << "width"
                                           << "636666666";
        QTest::addRow("%s left", section) << section << "startuplft"
                                          << "-99999999";
        QTest::addRow("%s top", section) << section << "startuptop"
                                         << "99999999";
    }
}

void TestWindows::absurdGeometry() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    Sites s;
    const settings::Window* window = testsupport::window(section);
    const settings::Number* part = testsupport::windowPart(key);
    QVERIFY(window && part);
    testsupport::storeText(s.fx.settings, *window, *part, value);
    QWidget* w = openWindow(s, section);
    QVERIFY(w);
    // The available area leaves out task bars and the like. The frame may reach its final place a
    // little later, so the check is repeated until it holds or times out.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_VERIFY2(screen.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(w->frameGeometry().x())
                                                                     .arg(w->frameGeometry().y())
                                                                     .arg(w->frameGeometry().width())
                                                                     .arg(w->frameGeometry().height())));
}

// A stored column width beyond 30,000 twips is taken as 30,000.
void TestWindows::absurdColumnWidths_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("col");
    QTest::newRow("matrix reader columns") << "sleutelfrm"
                                           << "fg3" << 5;
    QTest::newRow("matrix name") << "sleutelfrm"
                                 << "fg3" << 1;
    QTest::newRow("locations") << "locatiefrm"
                               << "FG1" << 3;
    QTest::newRow("main grid") << "startfrm"
                               << "FG2" << 0;
}

void TestWindows::absurdColumnWidths() {
    QFETCH(QString, section);
    QFETCH(QString, grid);
    QFETCH(int, col);
    Sites s;
    const settings::Number* columns = testsupport::gridColumns(grid);
    QVERIFY(columns);
    testsupport::storeText(s.fx.settings, columns->place, QStringLiteral("636666666"), col);
    QWidget* w = openWindow(s, section);
    // The row gives the grid's name as the settings have it; the widget's object name is in small
    // letters, so "FG1" becomes "fg1".
    ui::Grid* g = w->findChild<ui::Grid*>(grid.toLower());
    QVERIFY(g);
    QCOMPARE(g->colWidth(col), 30000);
}

// The matrix and location grids end 500 twips above the bottom of their window's frame, so their
// horizontal scroll bar can be reached; a small window still shows one row below the titles.
void TestWindows::gridsInsideTheirWindows_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("height"); // of the client area in twips; 0: as opened with nothing stored
    for (const char* section : {"sleutelfrm", "locatiefrm"}) {
        const char* grid = section[0] == 's' ? "fg3" : "fg1";
        QTest::addRow("%s as opened", section) << section << grid << 0;
        QTest::addRow("%s taller", section) << section << grid << 6000;
        QTest::addRow("%s very small", section) << section << grid << 600;
    }
}

void TestWindows::gridsInsideTheirWindows() {
    QFETCH(QString, section);
    QFETCH(QString, grid);
    QFETCH(int, height);
    Sites s;
    QWidget* w = openWindow(s, section);
    // The rows give twips, while resize() takes pixels. The width stays as it was.
    if (height > 0)
        w->resize(w->width(), ui::toPixels(height));
    ui::Grid* g = w->findChild<ui::Grid*>(grid);
    QVERIFY(g);
    // A frame of 6,600 twips with the grid at 900 gives 6,600 - 900 - 500 = 5,200 twips. The frame
    // height includes the title bar but g->y() counts from the client area, so the grid's bottom
    // is checked against the client height too.
    const int wanted = ui::toTwips(w->frameGeometry().height()) - ui::toTwips(g->y()) - 500;
    if (height == 600) {
        // In a window this low the 500 twips take nearly all the height, so the formula gives way
        // to a minimum: more than the title row and row 1 together.
        QVERIFY(g->height() > ui::toPixels(g->rowHeight(0) + g->rowHeight(1)));
    } else {
        QCOMPARE(g->height(), ui::toPixels(wanted));
        QVERIFY(g->geometry().bottom() < w->height());
    }
}

// A drag of a title's edge in the main grid or the location grid: the column gets the new width,
// nothing is sorted or opened, and closing the window stores the width.
void TestWindows::titleDragResizesAndIsNoPress_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("gridSection");
    QTest::addColumn<int>("col");
    QTest::newRow("main grid") << "startfrm"
                               << "fg2"
                               << "FG2" << 2;
    QTest::newRow("locations") << "locatiefrm"
                               << "fg1"
                               << "FG1" << 1;
}

void TestWindows::titleDragResizesAndIsNoPress() {
    QFETCH(QString, section);
    QFETCH(QString, grid);
    QFETCH(QString, gridSection);
    QFETCH(int, col);
    Sites s;
    QWidget* w = openWindow(s, section);
    if (section == u"locatiefrm") {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    ui::Grid* g = w->findChild<ui::Grid*>(grid);
    QVERIFY(g);
    // A sort set off by the press would show as a change in these texts.
    const QStringList before = {g->textMatrix(1, col), g->textMatrix(2, col)};
    const QRect title = g->cellRect(0, col);
    QPoint local;
    QWidget* target = testsupport::cellTarget(g, 0, col, &local);
    // Replaces the point cellTarget() gave by the right edge of the title, where a drag starts; it
    // is mapped because the mouse events go to target and not to the grid.
    local = target->mapFrom(g, QPoint(title.right(), title.center().y()));
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    QTest::mouseMove(target, local + QPoint(30, 0));
    QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(30, 0));
    // The old title width plus the dragged 30 pixels: 100 wide becomes 130, which is 1,950 twips
    // at 15 twips a pixel.
    const int width = ui::toTwips(title.width() + 30);
    QCOMPARE(g->colWidth(col), width);
    QCOMPARE((QStringList{g->textMatrix(1, col), g->textMatrix(2, col)}), before);
    QVERIFY(!s.matrix());
    QVERIFY(s.fx.messages.shown().isEmpty());
    w->close();
    const settings::Number* columns = testsupport::gridColumns(gridSection);
    QVERIFY(columns);
    QCOMPARE(testsupport::storedText(s.fx.settings, columns->place, col), QString::number(width));
}

// QTEST_MAIN supplies a main() with a QApplication, which has to exist before a widget is created.
QTEST_MAIN(TestWindows)
#include "TestWindows.moc"
