// torvane-sim: the simulated 1-Wire adapter on a pseudo-terminal, for any serial client.
#include "Bus.h"
#include "PtyAdapter.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
// Only sets the flag, which is all a signal handler may safely do here; the adapter's loop sees it
// and returns, and main then carries on with the dump.
void requestStop(int) {
    stopRequested = 1;
}

const char* const usageLine =
    "gebruik: torvane-sim [--key FF:SSSSSSSSSSSS]... [--prog FF:SSSSSSSSSSSS]... [--presence HH] [--dump FILE] "
    "[--pace] [--latency MS] [--latency-timer MS] [--remove-after N] [--return-after N] [--flip K] [--lag MS] "
    "[--no-adapter] [--strict-reset] [--memory HEX] [-h | --help]\n";

// The result is meant as the exit status: 2 for a wrong command line, against 1 for a terminal or
// dump file that fails.
int usage(const QString& why) {
    QTextStream(stderr) << why << "\n" << usageLine;
    return 2;
}

// Writes a text block for each memory key: its key text, then 16 lines of 32 bytes as 64
// hexadecimal digits, so page 3 holds bytes 96 to 127. Other keys are skipped, and an existing
// file is overwritten.
bool writeDump(const sim::Bus& bus, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const int key : bus.keys()) {
        if (!bus.isMemoryKey(key))
            continue;
        out << sim::keyText(bus.rom(key)) << '\n';
        const QByteArray memory = bus.memory(key);
        for (int page = 0; page < 16; ++page)
            out << memory.mid(page * 32, 32).toHex().toUpper() << '\n';
    }
    // The stream buffers its output; without the flush a write error could come after the check
    // below and go unnoticed.
    out.flush();
    return file.error() == QFile::NoError;
}

} // namespace

int main(int argc, char** argv) {
    // Declared before the adapter, which keeps a reference to it, and therefore destroyed after
    // it. The dump reads this same bus once the run has ended.
    sim::Bus bus;
    QString dumpPath;
    bool paced = false;
    int latencyMs = 0;
    int tickMs = 0;
    int lagMs = 0;
    // Arguments take effect from left to right: bus options act at once, while timing values are
    // kept until the adapter exists. A wrong argument ends the program before a terminal is
    // opened.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // An option that needs a value but stands last matches none of the branches below and ends
        // up reported as an unknown argument.
        const bool hasValue = i + 1 < argc;
        if ((arg == u"--key" || arg == u"--prog") && hasValue) {
            quint8 family = 0;
            quint64 serial = 0;
            const QString text = QString::fromLocal8Bit(argv[++i]);
            if (!sim::parseKeyText(text, family, serial))
                return usage(QStringLiteral("sleutel niet in de vorm FF:SSSSSSSSSSSS: %1").arg(text));
            if (arg == u"--key")
                bus.addRomKey(family, serial);
            else
                bus.addMemoryKey(family, serial);
        } else if (arg == u"--memory" && hasValue) {
            // The 512 bytes (1024 hexadecimal digits) the last --prog key holds at the start.
            const QByteArray hex = QByteArray(argv[++i]);
            const QList<int> keys = bus.keys();
            // The test for an empty list must come before last(), which needs at least one
            // element. A last key that is not a memory key is refused too, so the option has to
            // follow its --prog.
            if (hex.size() != 1024 || keys.isEmpty() || !bus.isMemoryKey(keys.last()))
                return usage(QStringLiteral("--memory verwacht 1024 hexadecimale cijfers, na een --prog"));
            bus.setMemory(keys.last(), QByteArray::fromHex(hex));
        } else if (arg == u"--presence" && hasValue) {
            bool ok = false;
            const uint echo = QString::fromLocal8Bit(argv[++i]).toUInt(&ok, 16);
            // The conversion accepts larger numbers, so the range is checked before the cast: FF
            // passes, while 100 would otherwise be cut down to 00.
            if (!ok || echo > 0xFF)
                return usage(QStringLiteral("--presence verwacht twee hexadecimale cijfers"));
            bus.setPresenceEcho(quint8(echo));
        } else if (arg == u"--dump" && hasValue) {
            dumpPath = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == u"--pace") {
            paced = true;
        } else if ((arg == u"--latency" || arg == u"--latency-timer" || arg == u"--lag" || arg == u"--remove-after" ||
                    arg == u"--return-after" || arg == u"--flip") &&
                   hasValue) {
            bool ok = false;
            const int n = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            // --flip counts from 1; the other options also take 0, which for the two latencies and
            // the lag is the same as leaving them out.
            if (!ok || n < (arg == u"--flip" ? 1 : 0))
                return usage(QStringLiteral("%1 verwacht een geheel getal").arg(arg));
            if (arg == u"--latency")
                latencyMs = n;
            else if (arg == u"--latency-timer")
                tickMs = n;
            else if (arg == u"--lag")
                lagMs = n;
            else if (arg == u"--return-after")
                bus.returnAfter(n);
            else if (arg == u"--flip")
                bus.flipEcho(n);
            else
                bus.removeAfter(-1, n);
        } else if (arg == u"--no-adapter") {
            bus.setAdapterConnected(false);
        } else if (arg == u"--strict-reset") {
            bus.setResetMinimumUs(480);
        } else if (arg == u"--help" || arg == u"-h") {
            // Help that was asked for goes to stdout with status 0, whereas usage() writes the
            // same text to stderr.
            std::fputs(usageLine, stdout);
            return 0;
        } else {
            return usage(QStringLiteral("onbekend argument: %1").arg(arg));
        }
    }

    // Installed before the path is printed, so a script that reads the path and soon sends SIGTERM
    // still gets an orderly end with its dump. The same handler serves Ctrl+C.
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    sim::PtyAdapter adapter(bus);
    QString error;
    if (!adapter.open(&error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    adapter.setPaced(paced);
    // Widened before multiplying: from 2147484 ms on, the product in microseconds no longer fits a
    // 32-bit int.
    adapter.setLatencyUs(qint64(latencyMs) * 1000);
    adapter.setLatencyTimerUs(qint64(tickMs) * 1000);
    adapter.setLag(qint64(lagMs) * 1000, 7); // every seventh write from the client
    std::fputs(adapter.slavePath().toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    // Into a pipe or file stdout is buffered in blocks, and run() does not return until a signal
    // comes; without the flush a program waiting for the path would not see it.
    std::fflush(stdout);

    adapter.run(stopRequested);

    // Written only after the run, so the file shows the memories as the client left them.
    if (!dumpPath.isEmpty() && !writeDump(bus, dumpPath)) {
        QTextStream(stderr) << "kan " << dumpPath << " niet schrijven\n";
        return 1;
    }
    return 0;
}
