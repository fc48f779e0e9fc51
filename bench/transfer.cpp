// Writes a programming key through the whole link against the paced simulator, at 0 and 16 ms
// of USB latency, and compares the time taken with what the wire allows: the wire time of every
// character sent plus one latency per round trip (a write the adapter receives with none of its
// echoes outstanding). Also counts the poll steps from presenting a key to DOW_ReadRom returning
// true.
//
//   transfer [--rounds N]
#include "image/KeyTransfer.h"
#include "onewire/Link.h"
#include "onewire/SerialPortChannel.h"
#include "onewire/UartPortIo.h"
#include "settings/Settings.h"
#include "sim/SimChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <csignal>

namespace {

QTextStream out(stdout);

QByteArray randomImage() {
    QByteArray image(512, '\0');
    for (char& c : image)
        c = char(QRandomGenerator::global()->bounded(256));
    return image;
}

struct Figures {
    double elapsedUs = 0, wireUs = 0, roundTrips = 0;
};

// One verified transfer of a whole key through `link`; false when it failed.
bool transferOnce(onewire::Link& link, double& elapsedUs) {
    link.yieldEvents = nullptr;
    QElapsedTimer timer;
    timer.start();
    QString why;
    const bool ok = image::writeKey(link, randomImage(), &link, {}, &why);
    elapsedUs = double(timer.nsecsElapsed()) / 1000;
    if (!ok)
        out << "  " << why << "\n";
    return ok;
}

// The in-process adapter on the real clock: it counts the wire time and the round trips.
bool inProcess(qint64 latencyUs, Figures& f) {
    onewire::SteadyClock clock;
    sim::SimChannel channel(clock);
    channel.setPaced(true);
    channel.setLatencyUs(latencyUs);
    channel.bus().addMemoryKey(0x06, 0x665544332211);
    channel.open();
    onewire::UartPortIo ports(channel);
    ports.EnablePorts(0x3F8, 0x3FF);
    onewire::Link link(channel, ports, clock);
    channel.resetCounters();
    const bool ok = transferOnce(link, f.elapsedUs);
    f.wireUs = double(channel.wireTimeUs());
    f.roundTrips = double(channel.roundTrips());
    return ok;
}

// torvane-sim --pace on a pseudo-terminal, through the real serial stack; the wire time and
// round trips are those of the same transfer in-process.
bool throughPty(const QString& simPath, qint64 latencyUs, Figures& f) {
    Figures counted;
    if (!inProcess(0, counted))
        return false;
    QProcess sim;
    sim.start(simPath, {QStringLiteral("--pace"), QStringLiteral("--latency"), QString::number(latencyUs / 1000),
                        QStringLiteral("--prog"), QStringLiteral("06:665544332211")});
    if (!sim.waitForReadyRead(5000))
        return false;
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("b.ini")), QSettings::IniFormat);
    settings::setText(settings, settings::PortDevice, QString::fromLocal8Bit(sim.readLine()).trimmed(), 1);
    onewire::SteadyClock clock;
    onewire::SerialPortChannel channel(settings);
    onewire::UartPortIo ports(channel);
    ports.EnablePorts(0x3F8, 0x3FF);
    onewire::Link link(channel, ports, clock);
    bool ok = channel.open();
    // The key probe first, as the programming window does, so the adapter's latency is known.
    for (int i = 0; ok && i < 20 && !link.DOW_ProbeKey(&link).found(); ++i)
        clock.pauseUs(100000);
    ok = ok && transferOnce(link, f.elapsedUs);
    channel.close();
    ::kill(pid_t(sim.processId()), SIGTERM);
    sim.waitForFinished(5000);
    f.wireUs = counted.wireUs;
    f.roundTrips = counted.roundTrips;
    return ok;
}

void report(const QString& what, qint64 latencyUs, int rounds, const std::function<bool(Figures&)>& once) {
    Figures sum;
    double worst = 0;
    const auto floorUs = [&](const Figures& f) { return f.wireUs + f.roundTrips * double(latencyUs); };
    for (int r = 0; r < rounds; ++r) {
        Figures f;
        if (!once(f)) {
            out << what << ": transfer FAILED in round " << r + 1 << "\n";
            return;
        }
        sum.elapsedUs += f.elapsedUs;
        sum.wireUs += f.wireUs;
        sum.roundTrips += f.roundTrips;
        worst = qMax(worst, f.elapsedUs / floorUs(f));
    }
    out << what << ", " << latencyUs / 1000 << " ms latency: elapsed "
        << QString::number(sum.elapsedUs / rounds / 1000, 'f', 1) << " ms, wire time "
        << QString::number(sum.wireUs / rounds / 1000, 'f', 1) << " ms, round trips "
        << QString::number(sum.roundTrips / rounds, 'f', 0) << ", elapsed / (wire + round trips x latency) "
        << QString::number(sum.elapsedUs / floorUs(sum), 'f', 3) << " (worst round " << QString::number(worst, 'f', 3)
        << ", " << rounds << " rounds)\n";
    out.flush();
}

// Poll steps from putting the key on the bus to the first true, over presentations spread
// across the timer interval; a fake clock stands in for the timer ticks.
void pollSteps(const QString& what, bool memoryKey, bool probe, int tickUs) {
    int worst = 0, total = 0, trials = 0;
    for (int offset = 0; offset < tickUs; offset += tickUs / 10) {
        sim::SimulatedLink s;
        const int key = memoryKey ? s.bus().addMemoryKey(0x06, 0x665544332211, false)
                                  : s.bus().addRomKey(0x01, 0xCDAB89674523, false);
        const auto step = [&] { return probe ? s.link.DOW_ProbeKey(&s).found() : s.link.DOW_ReadRom(&s); };
        for (int i = 0; i < 3; ++i) {
            step();
            s.wait(tickUs);
        }
        step();
        s.wait(offset);
        s.bus().putOn(key);
        s.wait(tickUs - offset);
        int steps = 1;
        while (!step() && steps < 20) {
            s.wait(tickUs);
            ++steps;
        }
        worst = qMax(worst, steps);
        total += steps;
        ++trials;
    }
    out << what << ": poll steps from presenting the key to true: at most " << worst << ", mean "
        << QString::number(double(total) / trials, 'f', 1) << " (" << trials << " presentations)\n";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 5;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--rounds")); i >= 0 && i + 1 < args.size())
        rounds = qMax(1, args[i + 1].toInt());

    out << "Verified transfer of a programming key, paced simulator:\n";
    const QString simPath = QCoreApplication::applicationDirPath() + QStringLiteral("/../sim/torvane-sim");
    for (const qint64 latencyUs : {qint64(0), qint64(16000)}) {
        report(QStringLiteral("in-process adapter"), latencyUs, rounds,
               [&](Figures& f) { return inProcess(latencyUs, f); });
        if (QFileInfo::exists(simPath))
            report(QStringLiteral("torvane-sim --pace on a pseudo-terminal"), latencyUs, rounds,
                   [&](Figures& f) { return throughPty(simPath, latencyUs, f); });
    }

    out << "\nKey capture (DOW_ReadRom every 250 ms) and probe (DOW_ProbeKey every 100 ms):\n";
    pollSteps(QStringLiteral("DOW_ReadRom, DS1990A key"), false, false, 250000);
    pollSteps(QStringLiteral("DOW_ReadRom, DS1993 key"), true, false, 250000);
    pollSteps(QStringLiteral("DOW_ProbeKey, DS1993 key"), true, true, 100000);
    out.flush();
    return 0;
}
