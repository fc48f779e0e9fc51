// Writes the 16 pages of a programming key through the whole link against the paced simulator,
// then reads the key back, and compares the time taken with the wire time of every character
// sent. Also counts the poll steps from presenting a key to DOW_ReadRom returning true.
//
//   transfer [--rounds N]
#include "onewire/Link.h"
#include "onewire/SerialPortChannel.h"
#include "onewire/UartPortIo.h"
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

// Passes everything on and sums the wire time of each character: 10 bits at the rate in force.
class WireMeter : public onewire::SerialChannel {
public:
    explicit WireMeter(onewire::SerialChannel& inner) : m_inner(inner) {}
    double wireUs = 0;

    int portNumber() const override { return m_inner.portNumber(); }
    void setPortNumber(int port) override { m_inner.setPortNumber(port); }
    bool open(QString* error) override { return m_inner.open(error); }
    void close() override { m_inner.close(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    int inBufferCount() override { return m_inner.inBufferCount(); }
    int outBufferCount() override { return m_inner.outBufferCount(); }
    void send(const QByteArray& bytes) override {
        wireUs += bytes.size() * 10 * 1e6 / m_rate;
        m_inner.send(bytes);
    }
    int takeByte() override { return m_inner.takeByte(); }
    void discardInput() override { m_inner.discardInput(); }
    void setBitRate(int bps) override {
        m_rate = bps;
        m_inner.setBitRate(bps);
    }
    bool waitForEchoes(const std::function<void()>& step) override { return m_inner.waitForEchoes(step); }
    int actualBitRate() const override { return m_inner.actualBitRate(); }

private:
    onewire::SerialChannel& m_inner;
    int m_rate = 115200;
};

QByteArray randomImage() {
    QByteArray image(512, '\0');
    for (char& c : image)
        c = char(QRandomGenerator::global()->bounded(256));
    return image;
}

// One verified transfer of a whole key over `channel`; false when a page or the check failed.
bool transferOnce(onewire::SerialChannel& channel, onewire::Clock& clock, double& elapsedUs, double& wireUs) {
    WireMeter meter(channel);
    onewire::UartPortIo ports(meter);
    ports.EnablePorts(0x3F8, 0x3FF);
    onewire::Link link(meter, ports, clock);
    link.yieldEvents = nullptr;
    const QByteArray image = randomImage();
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    for (int page = 1; page <= 16 && ok; ++page)
        ok = link.DOW_WritePage(page, image.mid((page - 1) * 32, 32));
    QByteArray back;
    ok = ok && link.DOW_ReadMemory(back) && back == image;
    elapsedUs = double(timer.nsecsElapsed()) / 1000;
    wireUs = meter.wireUs;
    return ok;
}

void report(const QString& what, int rounds, const std::function<bool(double&, double&)>& once) {
    double elapsed = 0, wire = 0, worst = 0;
    for (int r = 0; r < rounds; ++r) {
        double e = 0, w = 0;
        if (!once(e, w)) {
            out << what << ": transfer FAILED in round " << r + 1 << "\n";
            return;
        }
        elapsed += e;
        wire += w;
        worst = qMax(worst, e / w);
    }
    out << what << ": elapsed " << QString::number(elapsed / rounds / 1000, 'f', 1) << " ms, wire time "
        << QString::number(wire / rounds / 1000, 'f', 1) << " ms, ratio " << QString::number(elapsed / wire, 'f', 3)
        << " (worst round " << QString::number(worst, 'f', 3) << ", " << rounds << " rounds)\n";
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

    out << "Verified transfer of 16 pages and the read-back of the whole key, paced simulator:\n";
    onewire::SteadyClock clock;
    report(QStringLiteral("in-process adapter"), rounds, [&](double& e, double& w) {
        sim::SimChannel channel(clock);
        channel.setPaced(true);
        channel.bus().addMemoryKey(0x06, 0x665544332211);
        channel.open();
        return transferOnce(channel, clock, e, w);
    });

    const QString simPath = QCoreApplication::applicationDirPath() + QStringLiteral("/../sim/torvane-sim");
    if (QFileInfo::exists(simPath)) {
        report(QStringLiteral("torvane-sim --pace on a pseudo-terminal"), rounds, [&](double& e, double& w) {
            QProcess sim;
            sim.start(simPath, {QStringLiteral("--pace"), QStringLiteral("--prog"), QStringLiteral("06:665544332211")});
            if (!sim.waitForReadyRead(5000))
                return false;
            QTemporaryDir dir;
            QSettings settings(dir.filePath(QStringLiteral("b.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("poorten/com1"), QString::fromLocal8Bit(sim.readLine()).trimmed());
            onewire::SerialPortChannel channel(settings);
            const bool ok = channel.open() && transferOnce(channel, clock, e, w);
            channel.close();
            ::kill(pid_t(sim.processId()), SIGTERM);
            sim.waitForFinished(5000);
            return ok;
        });
    }

    out << "\nKey capture (DOW_ReadRom every 250 ms) and probe (DOW_ProbeKey every 100 ms):\n";
    pollSteps(QStringLiteral("DOW_ReadRom, DS1990A key"), false, false, 250000);
    pollSteps(QStringLiteral("DOW_ReadRom, DS1993 key"), true, false, 250000);
    pollSteps(QStringLiteral("DOW_ProbeKey, DS1993 key"), true, true, 100000);
    out.flush();
    return 0;
}
