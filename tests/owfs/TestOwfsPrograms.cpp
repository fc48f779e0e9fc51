#include "OwfsTests.h"
#include "ProgramFixture.h"
#include "SiteFixture.h"
#include "TestSupport.h"
#include "access/SleutelFrm.h"
#include "image/ImageBuilder.h"
#include "keyholders/PersoonFrm.h"
#include "programming/ProgrammingWindow.h"
#include "settings/Settings.h"
#include "site/Operations.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "ui/Grid.h"

#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

using owfs_tests::addWays;
using owfs_tests::Rig;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Written as the simulator heads this key in its dump, so the same text starts the simulator and
// finds the memory again.
const QString ProgKey = QStringLiteral("06:112233445566");

QStringList progKey(bool removedMidway = false) {
    QStringList args{QStringLiteral("--prog"), ProgKey};
    if (removedMidway)
        args << QStringLiteral("--remove-after") << QStringLiteral(TORVANE_OWFS_REMOVE_AFTER);
    return args;
}

// A program whose settings choose OWFS with `arguments`, on site "site": two readers, reader 2
// marked, and two key holders.
struct Site : testsupport::ProgramFixture {
    explicit Site(const QString& arguments) {
        settings::setText(settings, settings::AdapterKind, QStringLiteral("owfs"));
        settings::setText(settings, settings::OwfsArguments, arguments);
        program.SubDir = QStringLiteral("site");
        writeFile(dir() + store::ReaderFileName, reader(QStringLiteral("0A"), 0, 5) + reader(QStringLiteral("A1B2C3")));
        writeFile(dir() + store::KeyHolderFileName,
                  holder("1", "1234000000", {2}, {}) + holder("0", "ABCD000000", {1}, {2}));
    }
    QString dir() const { return base() + QStringLiteral("site/"); }
    QString marked(int n) const {
        return testsupport::recordInFile<store::AutonoomRecord>(dir() + store::ReaderFileName, n).Gewijzigd();
    }
};

} // namespace

// The programs on an adapter through OWFS, as the user runs them: torvane-tool program, the
// key-holder editor's capture and the programming window.
class TestOwfsPrograms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void toolWritesVerifiesAndClearsMark_data();
    void toolWritesVerifiesAndClearsMark();
    void toolKeyRemovedMidway_data();
    void toolKeyRemovedMidway();
    void toolNoAdapter_data();
    void toolNoAdapter();
    void toolUsage_data();
    void toolUsage();
    void editorCapture_data();
    void editorCapture();
    void programmingWindow_data();
    void programmingWindow();
};

// Qt Test calls this before every test function, so one skip here covers them all.
void TestOwfsPrograms::init() {
    if (!owfs::OwfsAdapter::available())
        QSKIP("built without the OWFS plugin");
}

void TestOwfsPrograms::toolWritesVerifiesAndClearsMark_data() {
    addWays();
}

void TestOwfsPrograms::toolWritesVerifiesAndClearsMark() {
    QFETCH(QString, way);
    // The braces matter: with QString() in their place this line would declare a function instead
    // of an object.
    Site site(QString{});
    // The Rig has no adapter here, so rig.probe() may not be called in these tests: it would use a
    // null pointer.
    Rig rig(way, progKey(), false);
    QVERIFY(rig.ready());
    const ToolRun r = runTool({QStringLiteral("program"), site.dir(), QStringLiteral("2"), QStringLiteral("--owfs"),
                               rig.arguments, QStringLiteral("--timeout"), QStringLiteral("20")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("Programmeersleutel 112233445566 (DS1993")), qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("pagina 16 van 16 geschreven")));
    QCOMPARE(site.marked(2), QStringLiteral(" "));
    // Reader 1 was not programmed, so its mark has to stay.
    QCOMPARE(site.marked(1), QStringLiteral("X"));

    // The image as the tool prints it, one page a line, serves as the expected text for the 16
    // lines below the key's name in the dump.
    const ToolRun pages = runTool({QStringLiteral("keyimage"), site.dir()});
    QCOMPARE(pages.code, 0);
    rig.server.reset();
    const QStringList dump = rig.sim.stop();
    QCOMPARE(dump.first(), ProgKey);
    QCOMPARE(dump.mid(1, 16).join(u'\n') + u'\n', pages.out);
}

void TestOwfsPrograms::toolKeyRemovedMidway_data() {
    addWays();
}

void TestOwfsPrograms::toolKeyRemovedMidway() {
    QFETCH(QString, way);
    Site site(QString{});
    Rig rig(way, progKey(true), false);
    QVERIFY(rig.ready());
    const ToolRun r = runTool({QStringLiteral("program"), site.dir(), QStringLiteral("2"), QStringLiteral("--owfs"),
                               rig.arguments, QStringLiteral("--timeout"), QStringLiteral("20")});
    // 1 means the work failed; wrong usage gives 2, as toolUsage() checks.
    QCOMPARE(r.code, 1);
    // Proves that the transfer had begun, and did not fail for want of a key.
    QVERIFY2(r.err.contains(QStringLiteral("pagina 1 van 16 geschreven")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("Mislukt")), qPrintable(r.err));
    // The mark may go only after a complete and verified write, or a half-written key would pass
    // for done.
    QCOMPARE(site.marked(2), QStringLiteral("X"));
}

void TestOwfsPrograms::toolNoAdapter_data() {
    owfs_tests::addNoAdapters();
}

void TestOwfsPrograms::toolNoAdapter() {
    QFETCH(QString, arguments);
    QFETCH(QString, says);
    // No Rig is needed: the arguments lead to nothing on purpose.
    Site site(QString{});
    const ToolRun r = runTool({QStringLiteral("program"), site.dir(), QStringLiteral("2"), QStringLiteral("--owfs"),
                               arguments, QStringLiteral("--timeout"), QStringLiteral("20")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    QCOMPARE(site.marked(2), QStringLiteral("X"));
}

// Each row has to be refused as wrong usage. A value of blanks counts as no value.
void TestOwfsPrograms::toolUsage_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("both --port and --owfs") << QStringList{QStringLiteral("--port"), QStringLiteral("/dev/null"),
                                                           QStringLiteral("--owfs"), QStringLiteral("-u")};
    QTest::newRow("--owfs without value") << QStringList{QStringLiteral("--owfs")};
    QTest::newRow("--owfs blank") << QStringList{QStringLiteral("--owfs"), QStringLiteral("  ")};
}

void TestOwfsPrograms::toolUsage() {
    QFETCH(QStringList, options);
    Site site(QString{});
    const ToolRun r = runTool(QStringList{QStringLiteral("program"), site.dir(), QStringLiteral("2")} + options);
    QCOMPARE(r.code, 2);
    // Refused before anything was done, so the reader's file is as it was.
    QCOMPARE(site.marked(2), QStringLiteral("X"));
}

void TestOwfsPrograms::editorCapture_data() {
    addWays();
}

// The key whose ROM bytes arrive as 01 23 45 67 89 AB CD gives key code 23456789AB, as on the
// passive link (OWFS names it 01.23456789ABCD).
void TestOwfsPrograms::editorCapture() {
    QFETCH(QString, way);
    // The simulator takes the bytes in reverse of the OWFS name, hence CDAB89674523 for
    // 01.23456789ABCD. The key code is the first five of the six bytes in the name.
    Rig rig(way, {QStringLiteral("--key"), QStringLiteral("01:CDAB89674523")}, false);
    QVERIFY(rig.ready());
    Site site(rig.arguments);
    keyholders::install(site.program);
    QPointer<accessmatrix::SleutelFrm> matrix = accessmatrix::openAccessMatrix(site.program);
    // The click is played by calling the handlers directly, in the order a real one gives: row,
    // button down, click.
    matrix->fg3()->setRow(2);
    matrix->fg3_MouseDown(Qt::LeftButton, Qt::NoModifier, 10, 2000);
    matrix->fg3_Click();
    // A QPointer turns null when its window is destroyed elsewhere, so the deletes at the end
    // cannot hit a window that is already gone.
    QPointer<keyholders::PersoonFrm> editor = keyholders::currentEditor();
    QVERIFY(editor);
    editor->romcmd_Click();
    auto* code = editor->findChild<QLineEdit*>(QStringLiteral("Romtxt"));
    // The key is read in the background; this keeps the event loop running until the code appears
    // or the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(code->text(), QStringLiteral("23456789AB"), owfs_tests::WaitMs);
    QVERIFY(site.messages.shown().isEmpty());
    delete editor;
    delete matrix;
}

void TestOwfsPrograms::programmingWindow_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("removedMidway");
    QTest::newRow("owserver") << "owserver" << false;
    QTest::newRow("in the program") << "inprocess" << false;
    QTest::newRow("owserver, key removed midway") << "owserver" << true;
    QTest::newRow("in the program, key removed midway") << "inprocess" << true;
}

// The window writes and verifies the key through OWFS, its bar moving page by page; a key that
// leaves midway fails the transfer and leaves Prog_Ok unset.
void TestOwfsPrograms::programmingWindow() {
    QFETCH(QString, way);
    QFETCH(bool, removedMidway);
    Rig rig(way, progKey(removedMidway), false);
    QVERIFY(rig.ready());
    Site site(rig.arguments);
    QVERIFY(site::buildImage(site.dir(), 2).status);
    QByteArray image;
    QVERIFY(image::loadKeyImage(site.dir(), image));
    auto window = std::make_unique<programming::ProgrammingWindow>(site.program);
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QList<int> values;
    connect(bar, &QProgressBar::valueChanged, this, [&](int v) { values << v; });
    window->show();
    const auto over = programming::ProgrammingWindow::State(
        removedMidway ? programming::ProgrammingWindow::State::Failed : programming::ProgrammingWindow::State::Done);
    QTRY_VERIFY_WITH_TIMEOUT(window->state() == over, owfs_tests::WaitMs);
    QVERIFY(values.contains(1));
    if (removedMidway) {
        QVERIFY(!site.program.Prog_Ok);
        QVERIFY(window->findChild<QPushButton*>(QStringLiteral("ladercmd"))->isVisible());
        return;
    }
    QCOMPARE(values.last(), 16);
    window->Timer3_Timer();
    QVERIFY(site.program.Prog_Ok);
    window.reset();
    rig.server.reset();
    QCOMPARE(owfs_tests::dumpedMemory(rig.sim.stop(), ProgKey), image);
}

int runTestOwfsPrograms(int argc, char** argv) {
    TestOwfsPrograms t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestOwfsPrograms.moc"
