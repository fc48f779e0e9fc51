// A programming round of N marked readers in the window "Programmeerronde", against the
// simulated adapter paced on the real clock. A scripted user presents the key `--wait` ms after
// the window asks for it and takes it away as long after it asks for that. Prints the time the
// round takes beyond N transfers of one key (measured alone in the same run) and the user's
// waits, per reader, with its ratio to the goal of 0.1 s.
//
//   round [--readers N] [--wait MS]
#include "TestSupport.h"
#include "SiteFixture.h"
#include "image/KeyTransfer.h"
#include "program/Program.h"
#include "programming/RoundWindow.h"
#include "sim/SimChannel.h"
#include "store/DataFiles.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

QTextStream out(stdout);

int option(const QStringList& args, const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

// N marked readers, each opened by two key holders.
void writeSite(const QString& dataDir, int readers) {
    QByteArray readerFile, holders;
    for (int n = 1; n <= readers; ++n)
        readerFile += reader(QStringLiteral("0A%1").arg(n, 4, 10, QChar(u'0')), 18, 5);
    for (int k = 0; k < 2 * readers; ++k)
        holders += holder("1", QByteArray::number(1000 + k) + "000000", {k / 2 + 1}, {});
    testsupport::writeFile(dataDir + store::ReaderFileName, readerFile);
    testsupport::writeFile(dataDir + store::KeyHolderFileName, holders);
}

// One verified transfer alone, on the same kind of link.
double oneTransferUs(const QByteArray& image) {
    sim::SimulatedLink s(true);
    s.bus().addMemoryKey(0x06, 0x1234);
    s.link.yieldEvents = nullptr;
    QElapsedTimer t;
    t.start();
    QString why;
    if (!image::writeKey(s.link, image, &s, {}, &why))
        out << "  " << why << '\n';
    return double(t.nsecsElapsed()) / 1000;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int readers = option(args, QStringLiteral("--readers"), 5);
    const int waitMs = option(args, QStringLiteral("--wait"), 300);

    QTemporaryDir appDir, settingsDir;
    QSettings settings(settingsDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat);
    sim::SimulatedLink s(true);
    ui::ScriptedMessageService messages;
    program::Program program(settings, store::Folders(appDir.path() + u'/'), s.channel, s.ports, &s.link, messages);
    program.SubDir = QStringLiteral("bench");
    QDir().mkpath(program.DataDir());
    writeSite(program.DataDir(), readers);
    const int key = s.bus().addMemoryKey(0x06, 0x665544332211, false);

    programming::RoundWindow window(program);
    window.show();
    // The user: answers each request `waitMs` after it is made.
    QElapsedTimer clock;
    clock.start();
    programming::RoundWindow::State asked = programming::RoundWindow::State::Finished;
    qint64 askedAt = 0, userMs = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        const programming::RoundWindow::State now = window.state();
        const bool wantsKey = now == programming::RoundWindow::State::WaitingForKey && !s.bus().isOn(key);
        const bool wantsRemoval = now == programming::RoundWindow::State::WaitingForRemoval && s.bus().isOn(key);
        if (!wantsKey && !wantsRemoval)
            return;
        if (asked != now) {
            asked = now;
            askedAt = clock.elapsed();
        }
        if (clock.elapsed() - askedAt < waitMs)
            return;
        userMs += clock.elapsed() - askedAt;
        if (wantsKey)
            s.bus().putOn(key);
        else
            s.bus().takeOff(key);
        asked = programming::RoundWindow::State::Finished;
    });
    user.start(1);
    while (window.state() != programming::RoundWindow::State::Finished && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double roundUs = double(clock.nsecsElapsed()) / 1000;
    QByteArray image;
    (void)image::loadKeyImage(program.DataDir(), image);
    const double transferUs = oneTransferUs(image);
    const double beyondUs = roundUs - readers * transferUs - double(userMs) * 1000;
    const double perReaderS = beyondUs / readers / 1e6;
    out << "round of " << readers << " readers: " << QString::number(roundUs / 1e6, 'f', 2) << " s; one transfer "
        << QString::number(transferUs / 1e6, 'f', 3) << " s; the user's waits " << QString::number(userMs / 1000.0, 'f', 2)
        << " s\n"
        << "beyond them: " << QString::number(beyondUs / 1e6, 'f', 3) << " s, "
        << QString::number(perReaderS, 'f', 3) << " s a reader = " << QString::number(perReaderS / 0.1, 'f', 2)
        << " x the goal of 0.1 s\n";
    int done = 0;
    const QByteArray file = testsupport::readFile(program.DataDir() + store::ReaderFileName);
    for (int n = 0; n < readers; ++n)
        done += file.at(n * 128 + 60) == ' ' ? 1 : 0;
    out << "programmed: " << done << " of " << readers << '\n';
    return done == readers ? 0 : 1;
}
