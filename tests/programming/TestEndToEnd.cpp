#include "GridTest.h"
#include "ProgrammingTests.h"
#include "SimChannel.h"
#include "StartWindow.h"
#include "TestSupport.h"
#include "programming/ImageBuilder.h"
#include "programming/ProgrammingWindow.h"
#include "programming/SleutelLaden.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QPointer>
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
    Program program(settings, store::Folders(appDir.path() + u'/'), sim.channel, sim.ports, &sim.link, messages);
    settings.setValue(QStringLiteral("startfrm/subdir"), QStringLiteral("kantoor"));
    const QString data = appDir.path() + QStringLiteral("/bestanden/kantoor/");
    QDir().mkpath(data);
    store::AutonoomRecord hal = store::defaultReader(QDate::currentDate()), poort = hal;
    hal.setLezerNaam(QStringLiteral("hal"));
    poort.setLezerNaam(QStringLiteral("poort"));
    poort.setLezerKode(QStringLiteral("12AB"));
    writeFile(data + store::ReaderFileName, hal.bytes() + poort.bytes());
    writeFile(data + store::KeyHolderFileName, holder("1", "BEEF123456", {}, {}));

    programming::install(program);
    StartWindow w(program);
    w.Form_Load();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.fg2->textMatrix(2, 0).trimmed(), QString());

    // The access change as the matrix writes it: the key holder's bit, the reader's mark and date.
    writeFile(data + store::KeyHolderFileName, holder("1", "BEEF123456", {2}, {}));
    poort.setGewijzigd(QStringLiteral("X"));
    writeFile(data + store::ReaderFileName, hal.bytes() + poort.bytes());
    w.Form_Activate();
    QCOMPARE(w.fg2->textMatrix(2, 0), QStringLiteral("X"));

    // The programming key comes once the window asks for it.
    const int key = sim.bus().addMemoryKey(0x06, 0x0000C0FFEE00, false);
    QPointer<ProgrammingWindow> window;
    QTimer present;
    connect(&present, &QTimer::timeout, [&] {
        if (!window)
            window = qobject_cast<ProgrammingWindow*>(QApplication::activeModalWidget());
        if (window && window->isVisible() && !sim.bus().isOn(key))
            sim.bus().putOn(key);
    });
    present.start(50);
    testsupport::clickCell(w.fg2, 2, 0);
    present.stop();

    QVERIFY(window.isNull()); // closed by Timer3 and gone with Sleutel_Laden
    QVERIFY(messages.shown().isEmpty());
    QByteArray image;
    QVERIFY(programming::loadKeyImage(data, image).isOk());
    QCOMPARE(sim.bus().memory(key), image);
    QCOMPARE(image.left(10), QByteArray::fromHex("12AB00000102"
                                                 "0000BEEF"));

    // Active again, the main window has cleared the mark in the grid and in the file.
    QTRY_COMPARE(w.fg2->textMatrix(2, 0).trimmed(), QString());
    store::AutonoomRecord stored;
    stored.setBytes(readFile(data + store::ReaderFileName).mid(128));
    QCOMPARE(stored.Gewijzigd(), QStringLiteral(" "));
    QCOMPARE(int(stored.AantalSleutels()), 1);
    QCOMPARE(w.fg2->textMatrix(2, ReaderGrid::ColKeys), QStringLiteral("1"));
    QVERIFY(!program.Prog_Ok);
    w.close();
}

int runTestEndToEnd(int argc, char** argv) {
    TestEndToEnd t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestEndToEnd.moc"
