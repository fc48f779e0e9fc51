#include "GridTest.h"
#include "ProgrammingTests.h"
#include "TestSupport.h"
#include "access/SleutelFrm.h"
#include "app/StartWindow.h"
#include "image/ImageBuilder.h"
#include "programming/ProgrammingWindow.h"
#include "programming/SleutelLaden.h"
#include "settings/Settings.h"
#include "sim/SimChannel.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::readFile;
using testsupport::writeFile;

// The whole road of one change, with the program's real timers, modal window and activation,
// on the simulated adapter paced at wire speed on the real clock.
class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void accessChangeToProgrammedKey();
};

void TestEndToEnd::accessChangeToProgrammedKey() {
    QTemporaryDir appDir, settingsDir;
    QSettings settings(settingsDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat);
    sim::SimulatedLink sim(true);
    ui::ScriptedMessageService messages;
    program::Program program(settings, store::Folders(appDir.path() + u'/'), sim.channel, sim.ports, &sim.link,
                             messages);
    settings::setText(settings, settings::SubDir, QStringLiteral("kantoor"));
    const QString data = appDir.path() + QStringLiteral("/bestanden/kantoor/");
    QDir().mkpath(data);
    store::AutonoomRecord hal = store::defaultReader(QDate::currentDate()), poort = hal;
    hal.setLezerNaam(QStringLiteral("hal"));
    hal.setGewijzigd(QStringLiteral("X")); // marked before, and still to be programmed
    poort.setLezerNaam(QStringLiteral("poort"));
    poort.setLezerKode(QStringLiteral("12AB"));
    writeFile(data + store::ReaderFileName, hal.bytes() + poort.bytes());
    writeFile(data + store::KeyHolderFileName, holder("1", "BEEF123456", {}, {}));

    accessmatrix::install(program);
    programming::install(program);
    app::StartWindow w(program);
    w.Form_Load();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.fg2->textMatrix(2, 0).trimmed(), QString());
    QCOMPARE(w.fg2->textMatrix(1, 0), QStringLiteral("X"));

    // Key holder 1 gets access to reader 2 (its first access set) in the matrix.
    QTest::mouseClick(w.persoonbtn, Qt::LeftButton);
    accessmatrix::SleutelFrm* matrix = accessmatrix::currentMatrix();
    QVERIFY(matrix);
    testsupport::clickCell(matrix->fg3(), 1, 6);
    QCOMPARE(matrix->fg3()->cellBackColorAt(1, 6), ui::ColorGreen);
    matrix->cancelcmd_Click();
    QTRY_VERIFY(w.isEnabled());
    QTRY_COMPARE(w.fg2->textMatrix(2, 0), QStringLiteral("X"));

    // The programming key comes once the window asks for it.
    const int key = sim.bus().addMemoryKey(0x06, 0x0000C0FFEE00, false);
    QPointer<programming::ProgrammingWindow> window;
    QTimer present;
    connect(&present, &QTimer::timeout, [&] {
        if (!window)
            window = qobject_cast<programming::ProgrammingWindow*>(QApplication::activeModalWidget());
        if (window && window->isVisible() && !sim.bus().isOn(key))
            sim.bus().putOn(key);
    });
    present.start(50);
    testsupport::clickCell(w.fg2, 2, 0);
    present.stop();

    QVERIFY(window.isNull()); // closed by Timer3 and gone with Sleutel_Laden
    QVERIFY(messages.shown().isEmpty());
    QByteArray image;
    QVERIFY(image::loadKeyImage(data, image).isOk());
    QCOMPARE(sim.bus().memory(key), image);
    QCOMPARE(image.left(10), QByteArray::fromHex("12AB00000102"
                                                 "0000BEEF"));

    // Active again, the main window has cleared the mark in the grid and in the file.
    QTRY_COMPARE(w.fg2->textMatrix(2, 0).trimmed(), QString());
    store::AutonoomRecord stored;
    stored.setBytes(readFile(data + store::ReaderFileName).mid(128));
    QCOMPARE(stored.Gewijzigd(), QStringLiteral(" "));
    // The other reader keeps its mark, whichever row was current when the main window came back.
    QCOMPARE(w.fg2->textMatrix(1, 0), QStringLiteral("X"));
    QCOMPARE(readFile(data + store::ReaderFileName).mid(60, 1), QByteArray("X"));
    QCOMPARE(int(stored.AantalSleutels()), 1);
    QCOMPARE(w.fg2->textMatrix(2, readers::ReaderGrid::ColKeys), QStringLiteral("1"));
    QVERIFY(!program.Prog_Ok);
    w.close();
}

int runTestEndToEnd(int argc, char** argv) {
    TestEndToEnd t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestEndToEnd.moc"
