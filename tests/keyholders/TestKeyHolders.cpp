/*
 * Drives the key-holder editor and the access matrix over real files, with a simulated key line
 * and scripted answers to messages. A test writes records, opens the editor by a click in the
 * matrix, sets controls or runs timer steps, presses a button and reads the files back. Editor and
 * matrix share the program's key-holder buffer, and whoever polls the link has to hold its claim.
 * An answer to a question must be set before the click that asks it, since the message is dealt
 * with inside that click.
 */
#include "ProgramFixture.h"
#include "StoredSettings.h"
#include "TestSupport.h"
#include "access/SleutelFrm.h"
#include "keyholders/PersoonFrm.h"
#include "sim/SimChannel.h"
#include "store/DataFiles.h"
#include "store/FileFaults.h"
#include "store/Records.h"
#include "store/SafeFile.h"
#include "ui/Grid.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using accessmatrix::SleutelFrm;
using keyholders::PersoonFrm;
using testsupport::readFile;
using testsupport::writeFile;
using Icon = ui::MessageService::Icon;
using Button = ui::MessageService::Button;

namespace {

// What a test wants to say about a key holder; holderRecord() fills in the remaining fields. An
// empty code becomes ten blanks in the record, which the editor treats as having no key.
struct Holder {
    QString naam;
    QString code;
    QString geldig = QStringLiteral("1");
    QList<int> first = {};  // readers (record numbers) with their Toegang1 bit
    QList<int> second = {}; // ... with their Toegang2 bit
};

// The number goes into each text a test does not choose, such as "Straat 7" for record 7. A field
// taken from the wrong record, or carried over from another, therefore shows up in a comparison.
store::SleutelRecord holderRecord(const Holder& h, int i) {
    store::SleutelRecord r;
    r.setGeldig(h.geldig);
    r.setReserve2(QStringLiteral("reserve %1").arg(i));
    r.setNaam(h.naam);
    r.setAdres(QStringLiteral("Straat %1").arg(i));
    r.setWoonplaats(QStringLiteral("Plaats %1").arg(i));
    r.setTelefoon(QStringLiteral("0123-%1").arg(i));
    r.setMobiel(QStringLiteral("06-%1").arg(i));
    r.setSleutelCode(h.code);
    r.setMatrixTekst(QStringLiteral("tekst %1").arg(i));
    r.setToegang1(testsupport::accessSet(h.first));
    r.setToegang2(testsupport::accessSet(h.second));
    return r;
}

// The serial number of a key whose key code is `code` (bytes 1 to 5 as they arrive) and whose
// sixth serial byte is `sixth`.
quint64 serialOf(const QString& code, quint8 sixth = 0xCD) {
    // The first pair of the code is the lowest byte. "23456789AB" with CD as sixth byte gives
    // CDAB89674523, so the code reads in the order the bytes arrive and not as the number is
    // written.
    quint64 serial = quint64(sixth) << 40;
    for (int i = 0; i < 5; ++i)
        serial |= quint64(code.mid(2 * i, 2).toUInt(nullptr, 16)) << (8 * i);
    return serial;
}

// A quarter of a second in microseconds, the same as the 250 ms interval of Timer1 that layout()
// checks. The two have to stay equal for ticks() to be a true picture of the running timer.
constexpr qint64 TickUs = 250000;

// One program with its files, link and windows for a single test. The matrix is held by a QPointer
// because it can be closed and deleted during a test, after which the pointer reads as null.
struct Editor : testsupport::ProgramFixture {
    sim::SimulatedLink sim;
    QPointer<SleutelFrm> matrix;

    Editor() {
        // The paths below use the same folder name. If the two differed, the windows would work on
        // other files than the ones the tests write and read.
        program.SubDir = QStringLiteral("site");
        program.setLink(&sim.link);
        keyholders::install(program);
    }
    ~Editor() {
        // The windows use the program, the link and the simulated line, so they go first; the
        // members and the base are destroyed only after this body. Either pointer may be null,
        // which delete accepts.
        for (QWidget* w : {static_cast<QWidget*>(keyholders::currentEditor()), static_cast<QWidget*>(matrix.data())})
            delete w;
        // Windows that were closed may still be waiting for their deletion. It has to happen while
        // the program they refer to exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString data() const { return base() + QStringLiteral("site/"); }
    QString holdersPath() const { return data() + store::KeyHolderFileName; }
    QString readersPath() const { return data() + store::ReaderFileName; }

    void readers(int n) {
        QByteArray bytes;
        // The records are all alike, unmarked and dated 07-04-08. A later "X" or a new date can
        // thus only come from the action under test.
        for (int i = 1; i <= n; ++i)
            bytes += store::defaultReader(QDate(2008, 4, 7)).bytes();
        writeFile(readersPath(), bytes);
    }
    void holders(const QList<Holder>& list) {
        QByteArray bytes;
        // The record number is the place in the list plus 1, the numbering that the windows and
        // holderInFile() use.
        for (int i = 0; i < list.size(); ++i)
            bytes += holderRecord(list[i], i + 1).bytes();
        writeFile(holdersPath(), bytes);
    }
    // n key holders "persoon i"; record i has key code `codes[i]` where given.
    void plainHolders(int n, const QMap<int, QString>& codes = {}) {
        QList<Holder> list;
        // For a number missing in the map, value() gives a null string, so that key holder has no
        // key.
        for (int i = 1; i <= n; ++i)
            list.append({QStringLiteral("persoon %1").arg(i), codes.value(i)});
        holders(list);
    }
    // Reads the file again on each call, so it shows what was stored and not what a window or the
    // buffer holds. k counts from 1.
    store::SleutelRecord holderInFile(int k) const {
        return testsupport::recordInFile<store::SleutelRecord>(holdersPath(), k);
    }
    store::AutonoomRecord readerInFile(int n) const {
        return testsupport::recordInFile<store::AutonoomRecord>(readersPath(), n);
    }
    // Whole records only: the division drops an incomplete one at the end.
    int holderCount() const { return int(readFile(holdersPath()).size() / store::SleutelRecord::Length); }

    SleutelFrm* openMatrix(int row = 1) {
        // Row 0 is the title, so row n stands for key holder n. Setting the row makes that key
        // holder the current one, which "Nieuw" and the record click go by.
        matrix = accessmatrix::openAccessMatrix(program);
        matrix->fg3()->setRow(row);
        return matrix;
    }
    // A click on the record number of matrix row `row`.
    PersoonFrm* openRecord(int row) {
        openMatrix(row);
        // A click arrives as a press followed by the click itself. The position is the same for
        // each row, so it is the row set before that decides which record opens.
        matrix->fg3_MouseDown(Qt::LeftButton, Qt::NoModifier, 10, 2000);
        matrix->fg3_Click();
        return keyholders::currentEditor();
    }
    PersoonFrm* editor() const { return keyholders::currentEditor(); }

    // The number returned identifies the key on the bus and is what takeOff() and putOn() need.
    // With onBus false the key is known but not yet held to the adapter.
    int addKey(const QString& code, bool onBus = true) { return sim.bus().addRomKey(0x01, serialOf(code), onBus); }
    // Poll steps as the timer runs them, a timer interval apart on the simulated line's clock:
    // one sends the reset, the next reads a key.
    void ticks(PersoonFrm* e, int n = 2) {
        for (int i = 0; i < n; ++i) {
            // The simulated clock stands still unless it is told to move. Without this wait the
            // step would come at the same instant as the one before, and the line would have had
            // no time to answer.
            sim.wait(TickUs);
            e->Timer1_Timer();
        }
    }
    // " Zoeken" in the matrix. The editor's timer then runs for real; each of its ticks lets the
    // line's time move on by one interval.
    PersoonFrm* search(SleutelFrm* m) {
        m->zoekcmd_Click();
        PersoonFrm* e = editor();
        // Here the real timer runs the steps, so the simulated clock has to be moved along with
        // it. With the editor as context the connection ends when the editor is deleted.
        QObject::connect(e->findChild<QTimer*>(QStringLiteral("Timer1")), &QTimer::timeout, e,
                         [this] { sim.wait(TickUs); });
        // Should the key never be read, the test fails instead of waiting for ever.
        QTimer::singleShot(20000, e, [e] {
            // During a search this button reads "Cancel", so pressing it ends the wait. The 20
            // seconds are longer than the 10 that the search tests allow, so those report their
            // own failure first.
            if (e->waiting())
                e->Newcmd_Click();
        });
        return e;
    }
};

template <class T> T* control(QWidget* w, const char* name) {
    // A missing control ends the whole run through qFatal(), so callers can use the result without
    // testing it for null.
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}
QLineEdit* box(QWidget* w, const char* name) {
    return control<QLineEdit>(w, name);
}
QPushButton* button(QWidget* w, const char* name) {
    return control<QPushButton>(w, name);
}
QString label(QWidget* w, const char* name) {
    return control<QLabel>(w, name)->text();
}
// isHidden() tells whether the control itself was hidden. isVisible() would also be false for a
// control that is merely in a window not on screen, for instance a minimised one.
bool noRomShown(QWidget* w) {
    return !control<QLabel>(w, "noROMimg")->isHidden();
}
// The timer is the sign of a capture in progress. It can be active while another owner has the
// link, so the claim is checked apart from it.
bool capturing(QWidget* w) {
    return control<QTimer>(w, "Timer1")->isActive();
}
bool shown(QWidget* w, const char* name) {
    return !control<QWidget>(w, name)->isHidden();
}

} // namespace

class TestKeyHolders : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void opening_data();
    void opening();
    void recordNumberLabel();
    void okStoresTheSevenFields();
    void enterPressesOk();
    void okOnZeroRecord();
    void okKeyCode_data();
    void okKeyCode();
    void okMarksReaders_data();
    void okMarksReaders();
    void nieuwCarriesOverBuffer();
    void wissen_data();
    void wissen();
    void wissenFailureKeepsWindow();
    void wissenMarksReaders_data();
    void wissenMarksReaders();
    void wissenCrashNeverLeavesReadersUnmarked();
    void captureOutcomes_data();
    void captureOutcomes();
    void duplicateWarnedOncePerKey();
    void nieuwWithoutKeyHolderStartsEmpty_data();
    void nieuwWithoutKeyHolderStartsEmpty();
    void nieuwOffersToSaveTypedChanges_data();
    void nieuwOffersToSaveTypedChanges();
    void captureThroughLatencyTimer_data();
    void captureThroughLatencyTimer();
    void capturedKeyStoredOnlyByOk();
    void ticksWithoutKey();
    void ticksNeverOverlapWhileWarningOpen();
    void closingWhileWarningOpen();
    void searchFindsRecord();
    void searchWithoutResult();
    void cancelDuringSearch();
    void closingDuringSearch();
    void searchWhileEditorOpen();
    void pollingIsExclusive();
    void pollingStepsAsideForModalWindow();
    void closingReleasesLink();
    void editorOutlivesMatrix();
    void geometry_data();
    void geometry();
};

// Positions are given in twips, the unit of the stored window settings too, and are converted with
// the same ui::toPixels() that the windows use.
void TestKeyHolders::layout() {
    Editor f;
    f.plainHolders(1);
    PersoonFrm* e = f.openRecord(1);
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("Personalia "));
    QVERIFY(!e->isModal());
    struct Place {
        const char* name;
        QString text;
        QRect twips;
    };
    const QList<Place> places = {
        {"naamtxt", {}, {1800, 120, 3135, 285}},
        {"adrestxt", {}, {1800, 600, 3135, 285}},
        {"wptxt", {}, {1800, 1080, 3135, 285}},
        {"teltxt", {}, {1800, 1560, 3135, 285}},
        {"mobtxt", {}, {1800, 2040, 3135, 285}},
        {"geldigchk", {}, {120, 2520, 1815, 375}},
        {"vlgnrlbl", {}, {3240, 2520, 1695, 255}},
        {"noROMimg", {}, {2640, 2520, 240, 240}},
        {"wiscmd", QStringLiteral("Wissen"), {120, 3000, 1215, 495}},
        {"Newcmd", QStringLiteral("Nieuw"), {1560, 3000, 1215, 495}},
        {"Applycmd", QStringLiteral("O.K."), {3000, 3000, 1215, 495}},
        {"romcmd", QStringLiteral("Vervang Sleutel"), {4440, 3000, 1215, 495}},
        {"Romtxt", {}, {120, 3720, 1455, 285}},
    };
    for (const Place& p : places) {
        QWidget* w = control<QWidget>(e, p.name);
        // 15 twips make a pixel: naamtxt at 1800, 120 with size 3135 by 285 is expected at 120, 8
        // with size 209 by 19.
        const QRect px(ui::toPixels(p.twips.x()), ui::toPixels(p.twips.y()), ui::toPixels(p.twips.width()),
                       ui::toPixels(p.twips.height()));
        QCOMPARE(w->geometry(), px);
        // A null text means there is nothing to compare. The cast is unchecked, so only push
        // buttons may be given a text in the table.
        if (!p.text.isNull())
            QCOMPARE(static_cast<QPushButton*>(w)->text(), p.text);
    }
    const QList<std::pair<const char*, QString>> labels = {{"naamlbl", QStringLiteral("Naam")},
                                                           {"adreslbl", QStringLiteral("Adres")},
                                                           {"wplbl", QStringLiteral("Woonplaats")},
                                                           {"tellbl", QStringLiteral("Telefoon nummer")},
                                                           {"moblbl", QStringLiteral("Mobiel nummer")}};
    for (const auto& [name, text] : labels)
        QCOMPARE(label(e, name), text);
    QCOMPARE(control<QCheckBox>(e, "geldigchk")->text(), QStringLiteral("Geldig"));
    QCOMPARE(control<QLabel>(e, "noROMimg")->toolTip(), QStringLiteral("Sleutel onbekend"));
    QCOMPARE(control<QTimer>(e, "Timer1")->interval(), 250);
}

void TestKeyHolders::opening_data() {
    QTest::addColumn<QByteArray>("record"); // record 1 as it lies in the file
    QTest::addColumn<QString>("romtxt");
    QTest::addColumn<QString>("naam");
    QTest::addColumn<bool>("noRom");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<bool>("geldig");
    QTest::addColumn<QString>("bufferCode"); // SleutelCode in the buffer afterwards

    const store::SleutelRecord known = holderRecord({QStringLiteral("Jan"), QStringLiteral("23456789AB")}, 1);
    QTest::newRow("key known") << known.bytes() << "23456789AB"
                               << "Jan" << false << false << true << "23456789AB";
    const store::SleutelRecord blank = holderRecord({QStringLiteral("Jan"), QString()}, 1);
    QTest::newRow("blank code") << blank.bytes() << ""
                                << "Jan" << true << true << true << QString(10, u' ');
    // The cleared "0000000000" does not show noROMimg: it was not empty when first shown.
    const store::SleutelRecord zeros =
        holderRecord({QStringLiteral("Jan"), QStringLiteral("0000000000"), QStringLiteral("0")}, 1);
    QTest::newRow("0000000000") << zeros.bytes() << ""
                                << "Jan" << false << true << false << QString(10, u' ');
    // Zero bytes show as empty texts; ten of them count as a 10-character code.
    QTest::newRow("zero bytes") << QByteArray(512, '\0') << ""
                                << "" << false << false << false << QString(10, QChar(u'\0'));
}

void TestKeyHolders::opening() {
    QFETCH(QByteArray, record);
    QFETCH(QString, romtxt);
    QFETCH(QString, naam);
    QFETCH(bool, noRom);
    QFETCH(bool, capture);
    QFETCH(bool, geldig);
    QFETCH(QString, bufferCode);
    Editor f;
    writeFile(f.holdersPath(), record);
    PersoonFrm* e = f.openRecord(1);
    QCOMPARE(e->currentRecord(), 1);
    QCOMPARE(box(e, "Romtxt")->text(), romtxt);
    QCOMPARE(box(e, "naamtxt")->text(), naam);
    QCOMPARE(noRomShown(e), noRom);
    QCOMPARE(capturing(e), capture);
    QCOMPARE(control<QCheckBox>(e, "geldigchk")->isChecked(), geldig);
    // The buffer is compared apart from the file: a code that opening clears is ten blanks here,
    // while the file has to keep its bytes.
    QCOMPARE(f.program.SleutelBuffer.SleutelCode(), bufferCode);
    QVERIFY(e->isVisible());
    // Opening reads only.
    QCOMPARE(readFile(f.holdersPath()), record);
}

void TestKeyHolders::recordNumberLabel() {
    Editor f;
    // Record 7 of 8 is neither the first nor the last, so a window that showed whatever record was
    // read last would be found out.
    f.plainHolders(8);
    PersoonFrm* e = f.openRecord(7);
    QCOMPARE(label(e, "vlgnrlbl"), QStringLiteral("Volgnummer   7"));
    QCOMPARE(box(e, "naamtxt")->text(), QStringLiteral("persoon 7"));
    QCOMPARE(box(e, "adrestxt")->text(), QStringLiteral("Straat 7"));
    QCOMPARE(box(e, "wptxt")->text(), QStringLiteral("Plaats 7"));
    QCOMPARE(box(e, "teltxt")->text(), QStringLiteral("0123-7"));
    QCOMPARE(box(e, "mobtxt")->text(), QStringLiteral("06-7"));
}

// "O.K." is the editor's default button: Enter in a text box presses it.
void TestKeyHolders::enterPressesOk() {
    Editor f;
    f.readers(2);
    f.holders({{QStringLiteral("een"), QStringLiteral("1111111111")}});
    PersoonFrm* e = f.openRecord(1);
    QVERIFY(button(e, "Applycmd")->isDefault());
    e->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e));
    box(e, "naamtxt")->setFocus();
    box(e, "naamtxt")->setText(QStringLiteral("Anders"));
    // The key goes to the text box and not to the button. It reaches "O.K." only because that is
    // the default button of the window.
    QTest::keyClick(box(e, "naamtxt"), Qt::Key_Return);
    QCOMPARE(f.holderInFile(1).Naam().trimmed(), QStringLiteral("Anders"));
}

void TestKeyHolders::okStoresTheSevenFields() {
    Editor f;
    f.readers(2);
    f.holders({{QStringLiteral("een"), QStringLiteral("1111111111")},
               {QStringLiteral("twee"), QStringLiteral("23456789AB"), QStringLiteral("1"), {1}, {2}}});
    // Taken from the file before the editor opens, as the measure for the fields that "O.K." has
    // to leave alone.
    const store::SleutelRecord before = f.holderInFile(2);
    PersoonFrm* e = f.openRecord(2);
    QPointer<PersoonFrm> guard(e);
    f.matrix->zoekcmd()->setEnabled(false); // as after a search that found this record
    box(e, "naamtxt")->setText(QStringLiteral("Nieuwe naam die langer is dan dertig tekens"));
    box(e, "adrestxt")->clear();
    box(e, "wptxt")->setText(QStringLiteral("Stad"));
    box(e, "teltxt")->setText(QStringLiteral("010"));
    box(e, "mobtxt")->setText(QStringLiteral("06"));
    control<QCheckBox>(e, "geldigchk")->setChecked(false);
    button(e, "Applycmd")->click();

    const store::SleutelRecord after = f.holderInFile(2);
    // The field is 30 characters wide. The typed text is cut there without a message, which leaves
    // the blank after "dan" as its last character.
    QCOMPARE(after.Naam(), QStringLiteral("Nieuwe naam die langer is dan "));
    QCOMPARE(after.Adres(), QString(30, u' '));
    QCOMPARE(after.Woonplaats(), QStringLiteral("Stad").leftJustified(21));
    QCOMPARE(after.Telefoon(), QStringLiteral("010").leftJustified(15));
    QCOMPARE(after.Mobiel(), QStringLiteral("06").leftJustified(15));
    QCOMPARE(after.Geldig(), QStringLiteral("0"));
    QCOMPARE(after.SleutelCode(), QStringLiteral("23456789AB"));
    // Everything else as the file held it.
    QCOMPARE(after.MatrixTekst(), before.MatrixTekst());
    QCOMPARE(after.Toegang1(), before.Toegang1());
    QCOMPARE(after.Toegang2(), before.Toegang2());
    QCOMPARE(after.Reserve2(), before.Reserve2());
    // From byte 323 on there are 189 reserve bytes, up to the end of the record at 512. They have
    // no control in the window but have to survive the rewriting of the record.
    QCOMPARE(after.bytes().mid(323), before.bytes().mid(323));
    QCOMPARE(f.holderInFile(1).bytes(), holderRecord({QStringLiteral("een"), QStringLiteral("1111111111")}, 1).bytes());
    // The record just edited becomes the top row of the matrix, so the user finds it again when
    // the matrix is shown.
    QCOMPARE(testsupport::storedText(f.settings, settings::MatrixTopRow.place), QStringLiteral("2"));
    QVERIFY(f.matrix->zoekcmd()->isEnabled());
    QVERIFY(!keyholders::currentEditor());
    // currentEditor() is null right after the click, but the window may still exist until its
    // pending deletion is sent. Without this line the guard could not be expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    QVERIFY(f.messages.shown().isEmpty());
}

// A record of zero bytes: what the user leaves empty is stored as blanks, the rest stays zero.
void TestKeyHolders::okOnZeroRecord() {
    Editor f;
    writeFile(f.holdersPath(), QByteArray(store::SleutelRecord::Length, '\0'));
    PersoonFrm* e = f.openRecord(1);
    box(e, "wptxt")->setText(QStringLiteral("Stad"));
    e->Applycmd_Click();
    QVERIFY(f.messages.shown().isEmpty());
    const store::SleutelRecord r = f.holderInFile(1);
    QCOMPARE(r.Geldig(), QStringLiteral("0"));
    QCOMPARE(r.Naam(), QString(30, u' '));
    QCOMPARE(r.Woonplaats(), QStringLiteral("Stad").leftJustified(21));
    QCOMPARE(r.Mobiel(), QString(15, u' '));
    // Ten zero bytes count as a code when the record is opened, yet the text box shows nothing.
    // "O.K." goes by the box, so the code becomes ten blanks.
    QCOMPARE(r.SleutelCode(), QString(10, u' '));
    QCOMPARE(r.MatrixTekst(), QString(58, QChar(u'\0')));
    QCOMPARE(r.Toegang1(), QByteArray(16, '\0'));
    QCOMPARE(r.Reserve8(), QByteArray(189, '\0'));
}

void TestKeyHolders::okKeyCode_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // null: Romtxt left as it is
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("inFile");

    // The demand for ten hexadecimal characters applies to a code that was changed. An old record
    // with a short code can still have its name edited; the last row shows that typing another
    // short one is refused.
    QTest::newRow("old short code left alone") << "12345" << QString() << false << "12345     ";
    QTest::newRow("old code with a blank left alone") << " 1234" << QString() << false << " 1234     ";
    QTest::newRow("lower case brought to upper") << ""
                                                 << "abcdef0123" << false << "ABCDEF0123";
    QTest::newRow("surrounding blanks dropped") << ""
                                                << " 23456789ab " << false << "23456789AB";
    QTest::newRow("emptied") << "23456789AB"
                             << "" << false << QString(10, u' ');
    QTest::newRow("too short") << ""
                               << "12345" << true << QString(10, u' ');
    // The text box has to let the eleventh character through. If it cut the text to ten, a wrong
    // code would be stored without a word.
    QTest::newRow("too long") << "23456789AB"
                              << "23456789ABC" << true << "23456789AB";
    QTest::newRow("not hexadecimal") << "23456789AB"
                                     << "23456789AG" << true << "23456789AB";
    QTest::newRow("old code changed to another bad one") << "12345"
                                                         << "123456" << true << "12345     ";
}

void TestKeyHolders::okKeyCode() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, inFile);
    Editor f;
    f.holders({{QStringLiteral("een"), stored}});
    PersoonFrm* e = f.openRecord(1);
    if (!typed.isNull())
        box(e, "Romtxt")->setText(typed);
    // Changed in each row, to show whether the rest of the record is stored or held back along
    // with the code.
    box(e, "naamtxt")->setText(QStringLiteral("nieuw"));
    e->Applycmd_Click();
    QCOMPARE(f.holderInFile(1).SleutelCode(), inFile);
    if (!refused) {
        QVERIFY(f.messages.shown().isEmpty());
        QCOMPARE(f.holderInFile(1).Naam(), QStringLiteral("nieuw").leftJustified(30));
        QVERIFY(!keyholders::currentEditor());
        return;
    }
    // Refused: nothing stored, the window stays open until the code is corrected.
    QCOMPARE(f.messages.shown().size(), 1);
    QCOMPARE(f.messages.shown()[0].icon, Icon::Exclamation);
    QVERIFY(f.messages.shown()[0].text.contains(QStringLiteral("10 hexadecimale tekens")));
    // The name was fine, but one bad field holds back the whole record, so the file does not end
    // up half changed.
    QCOMPARE(f.holderInFile(1).Naam(), QStringLiteral("een").leftJustified(30));
    QCOMPARE(keyholders::currentEditor(), e);
    // The editor still has the typed name, so correcting the code is enough. The lower case is
    // brought to upper on this second attempt too.
    box(e, "Romtxt")->setText(QStringLiteral("fedcba9876"));
    e->Applycmd_Click();
    QCOMPARE(f.holderInFile(1).SleutelCode(), QStringLiteral("FEDCBA9876"));
    QCOMPARE(f.holderInFile(1).Naam(), QStringLiteral("nieuw").leftJustified(30));
    QVERIFY(!keyholders::currentEditor());
}

// A reader has to be programmed again only when its image would change. The image holds the first
// four characters of a code, in the first list for valid holders with Toegang1 and in the second
// for holders with Toegang2.
void TestKeyHolders::okMarksReaders_data() {
    QTest::addColumn<bool>("clearGeldig");
    QTest::addColumn<QString>("typedCode"); // null: unchanged
    QTest::addColumn<QList<int>>("marked");

    // Key holder: valid, code 23456789AB, Toegang1 at readers 1 and 3, Toegang2 at reader 4.
    QTest::newRow("name only") << false << QString() << QList<int>{};
    // Validity decides about the first list alone, so reader 4, which has this key in its second
    // list, keeps the same image.
    QTest::newRow("made invalid") << true << QString() << QList<int>{1, 3};
    QTest::newRow("first four characters changed") << false << "99996789AB" << QList<int>{1, 3, 4};
    // The start "2345" is the same and the image holds no more of the code than that, so no reader
    // has to be programmed again.
    QTest::newRow("only later characters changed") << false << "2345000000" << QList<int>{};
    QTest::newRow("key removed") << false << "" << QList<int>{1, 3, 4};
    // The new code alone already touches both lists. Being made invalid must not take readers 1
    // and 3 out, as their old image still opens for the old key.
    QTest::newRow("invalid and new key") << true << "99996789AB" << QList<int>{1, 3, 4};
}

void TestKeyHolders::okMarksReaders() {
    QFETCH(bool, clearGeldig);
    QFETCH(QString, typedCode);
    QFETCH(QList<int>, marked);
    Editor f;
    f.readers(5);
    f.holders({{QStringLiteral("een"), QStringLiteral("23456789AB"), QStringLiteral("1"), {1, 3}, {4}}});
    PersoonFrm* e = f.openRecord(1);
    box(e, "naamtxt")->setText(QStringLiteral("ander"));
    if (clearGeldig)
        control<QCheckBox>(e, "geldigchk")->setChecked(false);
    if (!typedCode.isNull())
        box(e, "Romtxt")->setText(typedCode);
    e->Applycmd_Click();
    QVERIFY(!keyholders::currentEditor());
    // Readers 2 and 5 have nothing to do with this key holder and have to stay unmarked in each
    // row. Mark and date go together: a marked reader gets today's date, the others keep theirs.
    for (int n = 1; n <= 5; ++n) {
        const store::AutonoomRecord r = f.readerInFile(n);
        const bool expected = marked.contains(n);
        QCOMPARE(r.Gewijzigd(), expected ? QStringLiteral("X") : QStringLiteral(" "));
        QCOMPARE(r.Datum(), expected ? store::todayText() : QStringLiteral("07-04-08"));
    }
}

void TestKeyHolders::nieuwCarriesOverBuffer() {
    Editor f;
    f.readers(3);
    QList<Holder> list;
    // Neighbouring records differ in their access. Record 5 has reader 3 in the first list and 1
    // in the second, the last record has 1 and 2, so copying the wrong record would be seen.
    for (int i = 1; i <= 12; ++i)
        list.append({QStringLiteral("persoon %1").arg(i),
                     QStringLiteral("AAAAAAAA%1").arg(i % 10, 2, 10, QChar(u'0')),
                     QStringLiteral("0"),
                     {i % 3 + 1},
                     {(i + 1) % 3 + 1}});
    f.holders(list);
    const QByteArray readersBefore = readFile(f.readersPath());
    // The matrix has read all twelve records by now. "Nieuw" has to take the one of the current
    // row, 5, and not the last.
    f.openMatrix(5)->Nieuwcmd_Click();
    PersoonFrm* e = f.editor();
    QVERIFY(e);

    QCOMPARE(f.holderCount(), 13);
    const store::SleutelRecord five = f.holderInFile(5);
    const store::SleutelRecord created = f.holderInFile(13);
    QCOMPARE(created.Naam(), QString(30, u' '));
    QCOMPARE(created.SleutelCode(), QString(10, u' '));
    // The twelve records are all not valid, so this "1" was set by "Nieuw" and not carried over.
    QCOMPARE(created.Geldig(), QStringLiteral("1"));
    QCOMPARE(created.Toegang1(), five.Toegang1());
    QCOMPARE(created.Toegang2(), five.Toegang2());
    // The rest is record 5 as it stood: the carry-over is intended.
    QCOMPARE(created.Adres(), five.Adres());
    QCOMPARE(created.MatrixTekst(), five.MatrixTekst());
    QCOMPARE(created.bytes().mid(323), five.bytes().mid(323));
    // The new key holder has access bits but no key yet. No image changes by that, so no reader is
    // marked.
    QCOMPARE(readFile(f.readersPath()), readersBefore);

    // The new record is edited in the same go: its code is blank, so the capture of a key starts
    // at once.
    QCOMPARE(e->currentRecord(), 13);
    QCOMPARE(label(e, "vlgnrlbl"), QStringLiteral("Volgnummer   13"));
    QVERIFY(noRomShown(e));
    QVERIFY(capturing(e));
    QVERIFY(control<QCheckBox>(e, "geldigchk")->isChecked());
    for (const char* name : {"naamtxt", "adrestxt", "wptxt", "teltxt", "mobtxt", "Romtxt"})
        QCOMPARE(box(e, name)->text(), QString());

    // "O.K." then stores the emptied texts over the carried-over ones.
    box(e, "naamtxt")->setText(QStringLiteral("dertien"));
    // The file still held the address of record 5, while the window showed it as empty. What the
    // window shows is stored; the access bits, which it does not show, stay as copied.
    e->Applycmd_Click();
    QCOMPARE(f.holderInFile(13).Naam(), QStringLiteral("dertien").leftJustified(30));
    QCOMPARE(f.holderInFile(13).Adres(), QString(30, u' '));
    QCOMPARE(f.holderInFile(13).Toegang1(), five.Toegang1());
}

// With no key-holder row current the new record is 512 zero bytes but for what "Nieuw" sets,
// whatever the shared buffer read last.
void TestKeyHolders::nieuwWithoutKeyHolderStartsEmpty_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("title row") << "title";
    QTest::newRow("after a rebuild") << "rebuild";
    QTest::newRow("editor on record 0") << "record 0";
}

void TestKeyHolders::nieuwWithoutKeyHolderStartsEmpty() {
    QFETCH(QString, how);
    Editor f;
    f.readers(3);
    f.holders({{QStringLiteral("een"), QStringLiteral("1111111111"), QStringLiteral("1"), {1}, {}},
               {QStringLiteral("twee"), QStringLiteral("2222222222"), QStringLiteral("1"), {2}, {3}}});
    SleutelFrm* m = f.openMatrix(2);
    if (how == u"title") {
        // The title row is no key holder, so there is nothing to carry over, although record 2 was
        // current just before.
        m->fg3()->setRow(0);
        m->Nieuwcmd_Click();
    } else if (how == u"rebuild") {
        m->reactivate(); // the buffer now holds the last record read, record 2
        QCOMPARE(m->currentRecordNumber(), 0);
        m->Nieuwcmd_Click();
    } else {
        m->fg3()->setRow(0);
        m->fg3_MouseDown(Qt::LeftButton, Qt::NoModifier, 10, 2000);
        m->fg3()->setRow(0);
        PersoonFrm* e = keyholders::openKeyHolderEditor(f.program, program::EditorOpening::Record);
        QCOMPARE(e->currentRecord(), 0);
        // Put there by hand, as if another window had read record 2. An editor that copied the
        // buffer without looking at its own record number, 0, would give the new record these
        // texts and bits.
        f.program.SleutelBuffer = f.holderInFile(2);
        e->Newcmd_Click();
    }
    QCOMPARE(f.holderCount(), 3);
    // A fresh record has zero bytes throughout. The two empty texts turn name and code into
    // blanks, and comparing all 512 bytes shows that nothing else came along.
    store::SleutelRecord expected;
    expected.setGeldig(QStringLiteral("1"));
    expected.setNaam(QString());
    expected.setSleutelCode(QString());
    QCOMPARE(f.holderInFile(3).bytes(), expected.bytes());
}

// Typed, unsaved changes are offered for saving into their own record before "Nieuw" goes on.
void TestKeyHolders::nieuwOffersToSaveTypedChanges_data() {
    QTest::addColumn<Button>("answer");
    QTest::newRow("Ja") << Button::Yes;
    QTest::newRow("Nee") << Button::No;
}

void TestKeyHolders::nieuwOffersToSaveTypedChanges() {
    QFETCH(Button, answer);
    Editor f;
    f.readers(3);
    f.holders({{QStringLiteral("een"), QStringLiteral("1111111111"), QStringLiteral("1"), {1}, {}},
               {QStringLiteral("twee"), QStringLiteral("2222222222"), QStringLiteral("1"), {2}, {3}}});
    const store::SleutelRecord before = f.holderInFile(2);
    PersoonFrm* e = f.openRecord(2);
    // Adds record 3, with the copied bits of record 2. It shows that merely having opened a record
    // does not count as a change.
    e->Newcmd_Click(); // nothing typed: nothing asked
    QVERIFY(f.messages.shown().isEmpty());
    QCOMPARE(f.holderCount(), 3);
    e->close();
    // The old window has to be gone before record 2 is opened again, or the new opening could meet
    // the editor that is still on record 3.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    e = f.openRecord(2);
    QCOMPARE(e->currentRecord(), 2);
    box(e, "naamtxt")->setText(QStringLiteral("getypt"));
    f.messages.setNextAnswer(answer);
    e->Newcmd_Click();
    QCOMPARE(f.messages.shown().size(), 1);
    QCOMPARE(f.messages.shown()[0].text, QStringLiteral("Wijzigingen van nr 2 opslaan?"));
    QVERIFY(f.messages.shown()[0].question);
    // Not a warning: the question icon, and Enter keeps what was typed.
    QCOMPARE(f.messages.shown()[0].icon, ui::MessageService::Icon::Question);
    QCOMPARE(f.messages.shown()[0].preferred, Button::Yes);
    // After "Ja" the typed name is in record 2, where it was typed, and not in the new record.
    // After "Nee" record 2 is as it was.
    QCOMPARE(f.holderInFile(2).Naam(),
             answer == Button::Yes ? QStringLiteral("getypt").leftJustified(30) : before.Naam());
    // Two key holders at the start and one for each of the two presses of "Nieuw". The answer
    // decides only about the old record; a new one is made either way.
    QCOMPARE(f.holderCount(), 4);
    QCOMPARE(e->currentRecord(), 4);
    QCOMPARE(f.holderInFile(4).Toegang2(), before.Toegang2());
    QCOMPARE(box(e, "naamtxt")->text(), QString());
}

void TestKeyHolders::wissen_data() {
    QTest::addColumn<Button>("answer");
    QTest::newRow("yes") << Button::Yes;
    QTest::newRow("no") << Button::No;
}

void TestKeyHolders::wissen() {
    QFETCH(Button, answer);
    Editor f;
    f.plainHolders(5);
    const QByteArray old = readFile(f.holdersPath());
    PersoonFrm* e = f.openRecord(3);
    // The question comes up inside the click on the next line, so the answer must be ready before
    // it.
    f.messages.setNextAnswer(answer);
    button(e, "wiscmd")->click();

    QCOMPARE(f.messages.shown().size(), 1);
    QCOMPARE(f.messages.shown()[0].title, QStringLiteral("Sleutel gegevens weggooien"));
    QCOMPARE(f.messages.shown()[0].text, QStringLiteral("Wissen regel  3"));
    QCOMPARE(f.messages.shown()[0].icon, ui::MessageService::Icon::Stop); // a deletion warns; No the default
    QCOMPARE(f.messages.shown()[0].preferred, Button::No);
    QVERIFY(f.messages.shown()[0].question);
    if (answer == Button::No) {
        // "No" leaves the file and the window as they were, so the user can go on editing.
        QCOMPARE(readFile(f.holdersPath()), old);
        QCOMPARE(f.editor(), e);
        return;
    }
    constexpr int L = store::SleutelRecord::Length;
    // Later records move up to close the gap: bytes 1024 to 1535 go, and what was record 4 becomes
    // record 3. Record numbers noted before a deletion are therefore out of date after it.
    QCOMPARE(readFile(f.holdersPath()), old.left(2 * L) + old.mid(3 * L));
    // The complete old file is kept next to the new one, so the deleted record can still be found
    // there.
    QCOMPARE(readFile(f.data() + QStringLiteral("tmp.bst")), old);
    QVERIFY(!f.editor());
    // The matrix shows the four that are left.
    QCOMPARE(f.matrix->fg3()->rows(), 5);
    QCOMPARE(f.matrix->fg3()->textMatrix(3, 1), QStringLiteral("persoon 4").leftJustified(30));
}

void TestKeyHolders::wissenFailureKeepsWindow() {
    Editor f;
    f.plainHolders(3);
    const QByteArray old = readFile(f.holdersPath());
    PersoonFrm* e = f.openRecord(2);
    const int rows = f.matrix->fg3()->rows();
    // The folder is locked only after the files are written and the window is open, so the
    // deletion is the first thing to fail. Where a lock has no effect, the test is skipped, as it
    // could prove nothing.
    testsupport::FolderLock lock(f.data());
    if (!lock.locked())
        QSKIP("the data folder cannot be made unwritable here");
    f.messages.setNextAnswer(Button::Yes);
    e->wiscmd_Click();
    lock.unlock();
    QCOMPARE(readFile(f.holdersPath()), old);
    // The first message is the question, the second the report of the failure. Editor and matrix
    // stay as they were, since the key holder still exists.
    QCOMPARE(f.messages.shown().size(), 2);
    QCOMPARE(f.messages.shown()[1].icon, Icon::Exclamation);
    QCOMPARE(f.editor(), e);
    QCOMPARE(f.matrix->fg3()->rows(), rows);
}

void TestKeyHolders::wissenMarksReaders_data() {
    QTest::addColumn<QString>("geldig");
    QTest::addColumn<QList<int>>("marked");
    // Toegang1 at readers 1 and 2, Toegang2 at reader 3.
    QTest::newRow("valid") << "1" << QList<int>{1, 2, 3};
    // Without validity the Toegang1 bits gave no key to readers 1 and 2, so removing this holder
    // changes nothing in their images.
    QTest::newRow("not valid") << "0" << QList<int>{3};
}

void TestKeyHolders::wissenMarksReaders() {
    QFETCH(QString, geldig);
    QFETCH(QList<int>, marked);
    Editor f;
    f.readers(4);
    f.holders({{QStringLiteral("een"), QStringLiteral("1111111111"), QStringLiteral("1"), {4}, {}},
               {QStringLiteral("twee"), QStringLiteral("23456789AB"), geldig, {1, 2}, {3}}});
    PersoonFrm* e = f.openRecord(2);
    f.messages.setNextAnswer(Button::Yes);
    e->wiscmd_Click();
    QCOMPARE(f.holderCount(), 1);
    // Reader 4 belongs to the other key holder. It has to stay unmarked, or readers would be
    // programmed for nothing.
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(f.readerInFile(n).Gewijzigd(), marked.contains(n) ? QStringLiteral("X") : QStringLiteral(" "));
}

// A crash at any file step of a deletion: either the holder is still there, or every reader it
// could open is marked to be programmed again.
void TestKeyHolders::wissenCrashNeverLeavesReadersUnmarked() {
    // Deletes holder "twee" (readers 1 and 2 in the first list, 3 in the second), crashing at
    // step `crashAt` (0: none); the file steps taken.
    const auto deleteHolder = [](Editor& f, int crashAt) {
        // Files and windows are set up before the fault is armed, so the steps counted, and the
        // one that crashes, are those of the deletion alone.
        f.readers(4);
        f.holders({{QStringLiteral("een"), QStringLiteral("1111111111"), QStringLiteral("1"), {4}, {}},
                   {QStringLiteral("twee"), QStringLiteral("23456789AB"), QStringLiteral("1"), {1, 2}, {3}}});
        PersoonFrm* e = f.openRecord(2);
        f.messages.setNextAnswer(Button::Yes);
        if (crashAt > 0)
            store::faults::failAt(crashAt, store::faults::Mode::Crash);
        else
            store::faults::count();
        e->wiscmd_Click();
        const int steps = store::faults::steps();
        // The fault has to be off before the files are read and recovered; otherwise the crash
        // would go on into the recovery.
        store::faults::clear();
        return steps;
    };
    int steps = 0;
    {
        // A first run without a crash tells how many steps there are. The loop below then follows
        // along when the deletion gains or loses a step.
        Editor f;
        steps = deleteHolder(f, 0);
        QCOMPARE(f.holderCount(), 1);
    }
    // With no steps counted the loop would not run and the test would pass without having tried a
    // crash.
    QVERIFY(steps > 4);
    for (int n = 1; n <= steps; ++n) {
        // Each crash gets a new folder and new windows, so nothing left over from one round can
        // help or disturb the next.
        Editor f;
        (void)deleteHolder(f, n);
        // Recovery runs first, as the state that matters is the one found after a half-finished
        // write has been completed or undone.
        QVERIFY(store::recoverFolder(f.data(), nullptr));
        // With two records left the key holder still exists, and readers marked too early do no
        // harm. The marks are required only once the record is gone.
        if (f.holderCount() != 1)
            continue;
        for (int r = 1; r <= 3; ++r)
            QVERIFY2(f.readerInFile(r).Gewijzigd() == QStringLiteral("X"),
                     qPrintable(QStringLiteral("crash at step %1: reader %2 not marked").arg(n).arg(r)));
    }
}

void TestKeyHolders::captureOutcomes_data() {
    QTest::addColumn<QString>("ownCode"); // record 7's key code
    QTest::addColumn<bool>("replace");    // "Vervang Sleutel" first
    QTest::addColumn<QString>("key");     // the key code of the key presented
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("romtxt");
    // The capture goes on only while the record has no key of its own. A refused key leaves an
    // empty record waiting, whereas a record with a key keeps that one and stops.
    QTest::addColumn<bool>("goesOn");

    // Record 4 has key 1122334455.
    QTest::newRow("new key") << "" << false << "23456789AB"
                             << ""
                             << "23456789AB" << false;
    QTest::newRow("key of record 4, no own key") << "" << false << "1122334455"
                                                 << "In gebruik bij record: 4"
                                                 << "" << true;
    QTest::newRow("key of record 4, own key kept") << "23456789AB" << true << "1122334455"
                                                   << "In gebruik bij record: 4"
                                                   << "23456789AB" << false;
    QTest::newRow("same key") << "23456789AB" << true << "23456789AB"
                              << "Dezelfde sleutel"
                              << "23456789AB" << false;
    QTest::newRow("own 0000000000 is no key") << "0000000000" << false << "1122334455"
                                              << "In gebruik bij record: 4"
                                              << "" << true;
}

void TestKeyHolders::captureOutcomes() {
    QFETCH(QString, ownCode);
    QFETCH(bool, replace);
    QFETCH(QString, key);
    QFETCH(QString, warning);
    QFETCH(QString, romtxt);
    QFETCH(bool, goesOn);
    Editor f;
    f.plainHolders(8, {{4, QStringLiteral("1122334455")}, {7, ownCode}});
    const QByteArray old = readFile(f.holdersPath());
    PersoonFrm* e = f.openRecord(7);
    if (replace)
        button(e, "romcmd")->click();
    // A record without a key captures from its opening on. One that has a key does so only after
    // "Vervang Sleutel".
    QVERIFY(capturing(e));
    QCOMPARE(noRomShown(e), ownCode.isEmpty() || replace);
    f.addKey(key);
    // Two steps are enough: the first sends a reset, the second finds the key's answer and reads
    // its code.
    f.ticks(e);

    if (warning.isEmpty()) {
        QVERIFY(f.messages.shown().isEmpty());
    } else {
        QCOMPARE(f.messages.shown().size(), 1);
        QCOMPARE(f.messages.shown()[0].title, QStringLiteral("Waarschuwing"));
        QCOMPARE(f.messages.shown()[0].text, warning);
        QCOMPARE(f.messages.shown()[0].icon, Icon::Stop);
        QVERIFY(!f.messages.shown()[0].question);
    }
    QCOMPARE(box(e, "Romtxt")->text(), romtxt);
    QCOMPARE(capturing(e), goesOn);
    QCOMPARE(noRomShown(e), goesOn);
    // The claim on the link lasts as long as the capture. If it were kept after the end, no other
    // window could poll.
    QCOMPARE(f.sim.link.pollingOwnedBy(e), goesOn);
    // A key found leaves the record being edited in the buffer; a new key the file's last record.
    QCOMPARE(f.program.SleutelBuffer.Naam(),
             QStringLiteral("persoon %1").arg(warning.isEmpty() ? 8 : 7).leftJustified(30));
    QCOMPARE(readFile(f.holdersPath()), old);
    // What is shown is what "O.K." stores: never the other key holder's key.
    e->Applycmd_Click();
    // Also covers the case with a warning, where the refused code must not have stayed behind in
    // the window or the buffer.
    QCOMPARE(f.holderInFile(7).SleutelCode(), romtxt.leftJustified(10));
    QCOMPARE(f.holderInFile(4).SleutelCode(), QStringLiteral("1122334455"));
}

// The warning is not repeated while the key stays on the adapter, only once it has been taken
// away and held there again.
void TestKeyHolders::duplicateWarnedOncePerKey() {
    Editor f;
    f.plainHolders(8, {{4, QStringLiteral("1122334455")}});
    PersoonFrm* e = f.openRecord(7);
    const int key = f.addKey(QStringLiteral("1122334455"));
    // Twelve steps are three seconds on the line's clock and time for several reads of the same
    // key, but one warning is all the user should get.
    f.ticks(e, 12);
    QCOMPARE(f.messages.shown().size(), 1);
    QCOMPARE(f.messages.shown()[0].text, QStringLiteral("In gebruik bij record: 4"));
    QVERIFY(capturing(e));
    f.sim.bus().takeOff(key);
    // The steps without a key are needed: only a reset that goes unanswered tells the editor that
    // the key has been taken away.
    f.ticks(e, 4);
    QCOMPARE(f.messages.shown().size(), 1);
    f.sim.bus().putOn(key);
    f.ticks(e, 4);
    QCOMPARE(f.messages.shown().size(), 2);
    QCOMPARE(f.messages.shown()[1].text, QStringLiteral("In gebruik bij record: 4"));
}

void TestKeyHolders::captureThroughLatencyTimer_data() {
    QTest::addColumn<int>("tickMs");
    for (const int ms : {16, 32, 50, 80})
        QTest::addRow("%d ms", ms) << ms;
}

// A USB adapter whose latency timer runs free holds the tail of a ROM read until its next tick:
// the key is captured all the same, within a few polls.
void TestKeyHolders::captureThroughLatencyTimer() {
    QFETCH(int, tickMs);
    Editor f;
    f.plainHolders(3);
    // The channel counts in microseconds, so 16 ms is passed as 16000. The rows run from well
    // below to about a third of the 250 ms between two polls.
    f.sim.channel.setLatencyTimerUs(tickMs * 1000);
    PersoonFrm* e = f.openRecord(2);
    f.addKey(QStringLiteral("23456789AB"));
    // Single steps, because a read may need another poll for its tail. Eight of them are two
    // seconds of line time; without that bound a lost key would hang the test.
    for (int i = 0; i < 8 && box(e, "Romtxt")->text().isEmpty(); ++i)
        f.ticks(e, 1);
    QCOMPARE(box(e, "Romtxt")->text(), QStringLiteral("23456789AB"));
    // A change of speed while characters are still under way would garble them, so the speed may
    // change only after their echoes are in.
    QCOMPARE(f.sim.channel.rateChangesWithEchoesOut(), 0);
}

void TestKeyHolders::capturedKeyStoredOnlyByOk() {
    Editor f;
    f.plainHolders(7, {{7, QStringLiteral("1111111111")}});
    const QByteArray old = readFile(f.holdersPath());
    PersoonFrm* e = f.openRecord(7);
    e->romcmd_Click();
    // The key whose ROM bytes arrive as 01 23 45 67 89 AB CD.
    f.sim.bus().addRomKey(0x01, 0xCDAB89674523ull);
    f.ticks(e);
    // The link gives the five bytes as a number, highest first and without CD. The editor turns
    // the pairs round, and AB 89 67 45 23 becomes 23 45 67 89 AB, the form the file holds.
    QCOMPARE(f.sim.link.RomCode, QStringLiteral("AB89674523"));
    QCOMPARE(box(e, "Romtxt")->text(), QStringLiteral("23456789AB"));
    QVERIFY(!capturing(e));
    QVERIFY(!noRomShown(e));
    QVERIFY(!f.sim.link.pollingClaimed());
    QCOMPARE(readFile(f.holdersPath()), old);
    // A captured key is a change like a typed one: closing without "O.K." drops it.
    e->close();
    QCOMPARE(readFile(f.holdersPath()), old);

    e = f.openRecord(7);
    e->romcmd_Click();
    f.ticks(e, 3); // the step after a read sends a new reset; the next reads again
    QCOMPARE(box(e, "Romtxt")->text(), QStringLiteral("23456789AB"));
    e->Applycmd_Click();
    QCOMPARE(f.holderInFile(7).SleutelCode(), QStringLiteral("23456789AB"));
}

void TestKeyHolders::ticksWithoutKey() {
    Editor f;
    f.plainHolders(1);
    PersoonFrm* e = f.openRecord(1);
    // Clears what opening may have sent, so the log below holds the five steps and nothing else.
    f.sim.channel.resetCounters();
    for (int i = 0; i < 5; ++i) {
        f.ticks(e, 1);
        QVERIFY(capturing(e));
    }
    // Each step finds the last reset's echo without a presence and sends the next reset.
    QCOMPARE(f.sim.channel.sentLog(), QByteArray(5, char(0xF0)));
    QCOMPARE(box(e, "Romtxt")->text(), QString());
    QVERIFY(noRomShown(e));
    QVERIFY(f.messages.shown().isEmpty());
}

void TestKeyHolders::ticksNeverOverlapWhileWarningOpen() {
    Editor f;
    f.plainHolders(3, {{2, QStringLiteral("1122334455")}});
    PersoonFrm* e = f.openRecord(3);
    // Gets one entry for each warning shown. A list with exactly one false therefore says both
    // that the timer was stopped and that no second warning came up.
    QList<bool> timerActive;
    // A modal message runs its own event loop, in which timers go on firing. The wait of 300 ms is
    // longer than the timer's 250, so a timer left running would start a second step inside the
    // first.
    f.messages.whileShown = [&](const ui::ScriptedMessageService::Shown&) {
        timerActive.append(capturing(e));
        // The timer's own event cannot start another step either.
        QTest::qWait(300);
    };
    f.addKey(QStringLiteral("1122334455"));
    f.ticks(e);
    QCOMPARE(timerActive, QList<bool>{false});
    QCOMPARE(f.messages.shown().size(), 1);
    QVERIFY(capturing(e)); // record 3 has no key: the capture goes on
}

void TestKeyHolders::closingWhileWarningOpen() {
    Editor f;
    f.plainHolders(3, {{2, QStringLiteral("1122334455")}});
    // A QPointer, as the window is closed from inside its own timer step and has to be followed up
    // to its deletion.
    QPointer<PersoonFrm> e = f.openRecord(3);
    // A QVERIFY in here leaves only this function, not the test, but the failure is still
    // recorded.
    f.messages.whileShown = [&](const ui::ScriptedMessageService::Shown&) {
        e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(e); // not while its handler is still running
    };
    f.addKey(QStringLiteral("1122334455"));
    f.ticks(e);
    // Closing gives the claim back although the step was still waiting for the warning, and the
    // rest of the step must not take it again.
    QVERIFY(!f.sim.link.pollingClaimed());
    // Now that the step has returned, the deletion that was held back can go through.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(e.isNull());
}

void TestKeyHolders::searchFindsRecord() {
    Editor f;
    f.plainHolders(5, {{2, QStringLiteral("1111111111")}, {4, QStringLiteral("23456789AB")}});
    const QByteArray old = readFile(f.holdersPath());
    // The key is already on the adapter when the search starts, so the first read can find it.
    f.addKey(QStringLiteral("23456789AB"));
    SleutelFrm* m = f.openMatrix(1);
    PersoonFrm* e = f.search(m);
    QVERIFY(e);
    // The search state, before the wait has begun.
    QCOMPARE(button(e, "Newcmd")->text(), QStringLiteral("Cancel"));
    // No record is chosen yet, so the buttons that act on one are hidden and only "Cancel" is
    // left. These checks hold because no event has been handled since the click.
    QVERIFY(!shown(e, "wiscmd") && !shown(e, "Applycmd") && !shown(e, "romcmd"));
    QVERIFY(noRomShown(e));
    QVERIFY(capturing(e));

    // Waiting here runs the event loop, so the real timer does the polling. From record 0 the
    // editor goes on to the record found, as if that had been opened from the matrix.
    QTRY_COMPARE_WITH_TIMEOUT(label(e, "vlgnrlbl"), QStringLiteral("Gevonden nr  4"), 10000);
    QCOMPARE(e->currentRecord(), 4);
    QVERIFY(!e->waiting());
    QCOMPARE(box(e, "naamtxt")->text(), QStringLiteral("persoon 4"));
    QCOMPARE(box(e, "adrestxt")->text(), QStringLiteral("Straat 4"));
    QCOMPARE(box(e, "Romtxt")->text(), QStringLiteral("23456789AB"));
    QVERIFY(control<QCheckBox>(e, "geldigchk")->isChecked());
    QVERIFY(m->zoekcmd()->isEnabled());
    QCOMPARE(button(e, "Newcmd")->text(), QStringLiteral("Nieuw"));
    QVERIFY(shown(e, "wiscmd") && shown(e, "Applycmd") && shown(e, "romcmd"));
    // The record found has a key, so no capture follows the search; timer and claim both end with
    // it.
    QVERIFY(!capturing(e));
    QVERIFY(!noRomShown(e));
    QVERIFY(!f.sim.link.pollingClaimed());
    QVERIFY(f.messages.shown().isEmpty());
    QCOMPARE(readFile(f.holdersPath()), old);
}

void TestKeyHolders::searchWithoutResult() {
    Editor f;
    f.plainHolders(3, {{2, QStringLiteral("1111111111")}});
    const QByteArray old = readFile(f.holdersPath());
    f.addKey(QStringLiteral("23456789AB"));
    SleutelFrm* m = f.openMatrix(2);
    PersoonFrm* e = f.search(m);
    QTRY_COMPARE_WITH_TIMEOUT(label(e, "vlgnrlbl"), QStringLiteral("Niet in het Systeem"), 10000);
    // An unknown key belongs to no record, so the number stays 0. The code is still shown, for the
    // user to read.
    QCOMPARE(e->currentRecord(), 0);
    QCOMPARE(box(e, "Romtxt")->text(), QStringLiteral("23456789AB"));
    QVERIFY(shown(e, "Applycmd"));
    QVERIFY(!shown(e, "wiscmd") && !shown(e, "romcmd"));
    QCOMPARE(button(e, "Newcmd")->text(), QStringLiteral("Cancel"));
    QVERIFY(!capturing(e));
    // " Zoeken" comes back only when the editor is finished, here by "O.K.", and not when the
    // search ends without a result.
    QVERIFY(!m->zoekcmd()->isEnabled());
    QVERIFY(f.messages.shown().isEmpty());

    // On record 0 this button only closes the window. Nothing is stored, so the unknown key does
    // not become a new key holder.
    button(e, "Applycmd")->click();
    QCOMPARE(readFile(f.holdersPath()), old);
    QVERIFY(!f.editor());
    QVERIFY(m->zoekcmd()->isEnabled());
}

void TestKeyHolders::cancelDuringSearch() {
    Editor f;
    f.plainHolders(3);
    const QByteArray old = readFile(f.holdersPath());
    SleutelFrm* m = f.openMatrix(2);
    PersoonFrm* e = f.search(m);
    // Notes whether the editor was really waiting when it was interrupted. Without it the test
    // would also pass if the search had ended by itself.
    bool waitedThen = false;
    // 600 ms gives the 250 ms timer room for two steps, so the interruption comes in the middle of
    // the polling. No key is on the bus, so the search cannot end any other way before the rescue
    // timer.
    QTimer::singleShot(600, e, [&] {
        waitedThen = e->waiting();
        button(e, "Newcmd")->click();
    });
    QTRY_VERIFY_WITH_TIMEOUT(waitedThen && !e->waiting(), 10000);
    QVERIFY(m->zoekcmd()->isEnabled());
    QCOMPARE(button(e, "Newcmd")->text(), QStringLiteral("Nieuw"));
    QVERIFY(shown(e, "Applycmd"));
    // After a cancel the window is empty and on no record, so deleting and replacing a key have
    // nothing to act on and stay hidden.
    QVERIFY(!shown(e, "wiscmd") && !shown(e, "romcmd"));
    QVERIFY(!capturing(e));
    QVERIFY(!noRomShown(e));
    QVERIFY(!f.sim.link.pollingClaimed());
    QCOMPARE(e->currentRecord(), 0);
    for (const char* name : {"naamtxt", "adrestxt", "wptxt", "teltxt", "mobtxt", "Romtxt"})
        QCOMPARE(box(e, name)->text(), QString());
    QCOMPARE(label(e, "vlgnrlbl"), QString());
    // As after a search without a result, "O.K." on record 0 closes the window and leaves the file
    // alone.
    e->Applycmd_Click();
    QCOMPARE(readFile(f.holdersPath()), old);
    QVERIFY(!f.editor());
}

void TestKeyHolders::closingDuringSearch() {
    Editor f;
    f.plainHolders(3);
    SleutelFrm* m = f.openMatrix(2);
    // The editor deletes itself once closed. A plain pointer would be left dangling and could not
    // show that it is gone.
    QPointer<PersoonFrm> e = f.search(m);
    bool waitedThen = false;
    QTimer::singleShot(600, e, [&] {
        waitedThen = e->waiting();
        QVERIFY(f.sim.link.pollingOwnedBy(e));
        e->close();
    });
    // The pending deletion goes through in the event loop that this wait runs, so no posted events
    // have to be sent by hand.
    QTRY_VERIFY_WITH_TIMEOUT(e.isNull(), 10000);
    QVERIFY(waitedThen);
    // Closing has to do what a cancel would have done: free the search button and the link.
    // Otherwise neither could be used again until a restart.
    QVERIFY(m->zoekcmd()->isEnabled());
    QVERIFY(!f.sim.link.pollingClaimed());
    QVERIFY(!f.editor());
}

// " Zoeken" while the editor is open: no second opening and no search; " Zoeken" stays
// disabled until the editor enables it.
void TestKeyHolders::searchWhileEditorOpen() {
    Editor f;
    f.plainHolders(3, {{2, QStringLiteral("1111111111")}});
    PersoonFrm* e = f.openRecord(2);
    f.matrix->zoekcmd_Click();
    // The same window still shows record 2. A search started here would have thrown away whatever
    // was typed into it.
    QCOMPARE(f.editor(), e);
    QCOMPARE(label(e, "vlgnrlbl"), QStringLiteral("Volgnummer   2"));
    QCOMPARE(button(e, "Newcmd")->text(), QStringLiteral("Nieuw"));
    QVERIFY(!capturing(e));
    QVERIFY(!f.matrix->zoekcmd()->isEnabled());
    e->Applycmd_Click();
    QVERIFY(f.matrix->zoekcmd()->isEnabled());
}

void TestKeyHolders::pollingIsExclusive() {
    Editor f;
    f.plainHolders(2);
    PersoonFrm* e = f.openRecord(1);
    f.addKey(QStringLiteral("23456789AB"));
    // The programming window has the link.
    const int programming = 0;
    // An owner is known by an address alone, so that of a local variable will do. The same address
    // has to be given when releasing.
    QVERIFY(f.sim.link.claimPolling(&programming));
    f.sim.channel.resetCounters();
    f.ticks(e, 4);
    // Steps without the claim send nothing, yet the timer goes on. The editor tries again at each
    // step and needs no word that the link is free.
    QCOMPARE(f.sim.channel.charactersSent(), 0);
    QVERIFY(capturing(e));
    QCOMPARE(box(e, "Romtxt")->text(), QString());
    // The editor does not disturb the other owner's speed either.
    f.sim.link.SlowMode = true;
    e->romcmd_Click();
    QVERIFY(f.sim.link.SlowMode);
    QVERIFY(f.sim.link.pollingOwnedBy(&programming));

    f.sim.link.releasePolling(&programming);
    // One step is enough to take the claim and send the reset. The key is read in the step after,
    // once the other owner has been refused.
    f.ticks(e, 1);
    QVERIFY(f.sim.link.pollingOwnedBy(e));
    // Now the other owner's polls are refused until the capture ends.
    f.sim.channel.resetCounters();
    f.sim.wait(TickUs);
    // The refusal works through the return value alone: no character goes out, so the answer to
    // the editor's reset is not lost.
    QVERIFY(!f.sim.link.DOW_ReadRom(&programming));
    QCOMPARE(f.sim.channel.charactersSent(), 0);
    f.ticks(e, 1);
    QCOMPARE(box(e, "Romtxt")->text(), QStringLiteral("23456789AB"));
    QVERIFY(!capturing(e));
    QVERIFY(!f.sim.link.pollingClaimed());
    // The link can be claimed again directly after the capture, which shows that no trace of the
    // editor's claim is left.
    QVERIFY(f.sim.link.claimPolling(&programming));
}

void TestKeyHolders::pollingStepsAsideForModalWindow() {
    Editor f;
    f.plainHolders(2);
    PersoonFrm* e = f.openRecord(1);
    f.ticks(e, 1);
    // The editor has the link at the moment the modal window opens, which is the harder case: it
    // has to give the claim up and not just refrain from taking it.
    QVERIFY(f.sim.link.pollingOwnedBy(e));
    QDialog programming;
    programming.setWindowModality(Qt::ApplicationModal);
    programming.show();
    QCOMPARE(QApplication::activeModalWidget(), &programming);
    f.sim.channel.resetCounters();
    f.ticks(e, 3);
    QCOMPARE(f.sim.channel.charactersSent(), 0);
    QVERIFY(!f.sim.link.pollingClaimed());
    // The capture is only interrupted. Its timer keeps running, and that is how the editor notices
    // that the modal window has gone.
    QVERIFY(capturing(e));
    // The modal window polls without interleaving with the editor.
    f.addKey(QStringLiteral("23456789AB"));
    // The first call just sends a reset and cannot have a key yet; the second, an interval later,
    // reads the answer.
    QVERIFY(!f.sim.link.DOW_ReadRom(&programming));
    f.sim.wait(TickUs);
    QVERIFY(f.sim.link.DOW_ReadRom(&programming));
    f.ticks(e, 2);
    QCOMPARE(box(e, "Romtxt")->text(), QString());
    // Both are needed before the editor can go on: the claim must be free and no modal window may
    // be open. After that it starts again with a reset, hence two steps.
    f.sim.link.releasePolling(&programming);
    programming.hide();
    f.ticks(e, 2);
    QCOMPARE(box(e, "Romtxt")->text(), QStringLiteral("23456789AB"));
}

void TestKeyHolders::closingReleasesLink() {
    Editor f;
    f.plainHolders(1);
    PersoonFrm* e = f.openRecord(1);
    f.ticks(e, 1);
    QVERIFY(f.sim.link.pollingOwnedBy(e));
    e->close();
    // The claim is free as soon as the window is closed, before the object is deleted. Another
    // window opened at once could otherwise not poll.
    QVERIFY(!f.sim.link.pollingClaimed());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.editor());
}

// Closed after it opened the editor, the matrix is opened anew where the editor hands back to it.
void TestKeyHolders::editorOutlivesMatrix() {
    Editor f;
    f.plainHolders(3, {{2, QStringLiteral("1111111111")}});
    PersoonFrm* e = f.openRecord(2);
    f.matrix->close();
    // Sends the deletion, so the editor really works without a matrix and not with one that is
    // merely hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!accessmatrix::currentMatrix());
    box(e, "naamtxt")->setText(QStringLiteral("twee"));
    e->Applycmd_Click();
    QCOMPARE(f.holderInFile(2).Naam(), QStringLiteral("twee").leftJustified(30));
    // "O.K." has opened a new matrix, which the fixture does not know about yet. It has to be
    // taken over here, so that the later steps and the clean-up reach it.
    f.matrix = accessmatrix::currentMatrix();
    QVERIFY(f.matrix);
    // The new matrix has read the file after the change was stored, so it shows the new name.
    QCOMPARE(f.matrix->fg3()->textMatrix(2, 1), QStringLiteral("twee").leftJustified(30));

    // Wissen likewise; closing alone opens nothing.
    e = f.openRecord(3);
    f.matrix->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.messages.setNextAnswer(Button::Yes);
    e->wiscmd_Click();
    QCOMPARE(f.holderCount(), 2);
    f.matrix = accessmatrix::currentMatrix();
    QVERIFY(f.matrix);
    // The title and the two key holders that are left.
    QCOMPARE(f.matrix->fg3()->rows(), 3);

    e = f.openRecord(1);
    f.matrix->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    e->close();
    // Neither storing nor deleting took place, so there is nothing for a matrix to show and
    // closing leaves it closed.
    QVERIFY(!accessmatrix::currentMatrix());
}

void TestKeyHolders::geometry_data() {
    QTest::addColumn<Qt::WindowState>("state");
    QTest::addColumn<bool>("stored");
    QTest::newRow("normal") << Qt::WindowNoState << true;
    QTest::newRow("minimised") << Qt::WindowMinimized << false;
    QTest::newRow("maximised") << Qt::WindowMaximized << false;
}

void TestKeyHolders::geometry() {
    QFETCH(Qt::WindowState, state);
    QFETCH(bool, stored);
    Editor f;
    f.plainHolders(1);
    PersoonFrm* e = f.openRecord(1);
    // The defaults: left 200, top 1000 (the outer frame), height 4200 (so Romtxt is inside), width 9000.
    QCOMPARE(QRect(e->pos(), e->size()),
             QRect(ui::toPixels(200), ui::toPixels(1000), ui::toPixels(9000), ui::toPixels(4200)));
    const QWidget* romtxt = e->findChild<QWidget*>(QStringLiteral("Romtxt"));
    QVERIFY(e->rect().contains(romtxt->geometry()));
    // Closing stores the geometry. The values for the next opening are therefore written after it,
    // or they would be replaced by those of this window.
    e->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const settings::Window& window = settings::KeyHolderWindow;
    testsupport::storeText(f.settings, window, settings::WindowLeft, QStringLiteral("1500"));
    testsupport::storeText(f.settings, window, settings::WindowTop, QStringLiteral("750"));
    testsupport::storeText(f.settings, window, settings::WindowHeight, QStringLiteral("4500"));
    testsupport::storeText(f.settings, window, settings::WindowWidth, QStringLiteral("6000"));
    e = f.openRecord(1);
    // At 15 twips to a pixel, 1500 and 750 give position 100, 50, and 6000 by 4500 gives size 400
    // by 300. The position is that of the frame, the size that of the area inside it.
    QCOMPARE(QRect(e->pos(), e->size()), QRect(100, 50, 400, 300));
    QVERIFY(e->geometry().top() > 50); // the frame is placed, the client area lies inside it
    e->move(60, 70);
    e->resize(420, 310);
    // Set after the move and the resize, so the window had new values to store. A minimised or
    // maximised window has to leave the old ones alone, as its size is not the one to come back
    // to.
    e->setWindowState(state);
    e->close();
    // In the order left, top, height, width. Left 60 * 15 = 900, top 70 * 15 = 1050, height 310 *
    // 15 = 4650 and width 420 * 15 = 6300.
    const QStringList expected = stored ? QStringList{QStringLiteral("900"), QStringLiteral("1050"),
                                                      QStringLiteral("4650"), QStringLiteral("6300")}
                                        : QStringList{QStringLiteral("1500"), QStringLiteral("750"),
                                                      QStringLiteral("4500"), QStringLiteral("6000")};
    QCOMPARE((QStringList{testsupport::storedText(f.settings, window, settings::WindowLeft),
                          testsupport::storedText(f.settings, window, settings::WindowTop),
                          testsupport::storedText(f.settings, window, settings::WindowHeight),
                          testsupport::storedText(f.settings, window, settings::WindowWidth)}),
             expected);
}

QTEST_MAIN(TestKeyHolders)
#include "TestKeyHolders.moc"
