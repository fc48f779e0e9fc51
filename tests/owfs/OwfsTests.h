#pragma once

#include "SimProcess.h"
#include "onewire/Link.h"
#include "owfs/OwfsAdapter.h"

#include <QSignalSpy>
#include <QStringList>
#include <QtTest>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(onewire::ProbeResult)

int runTestOwfs(int argc, char** argv);
int runTestOwfsPrograms(int argc, char** argv);

namespace owfs_tests {

constexpr int WaitMs = 30000;

// An image whose pages all differ from each other and from a blank key.
inline QByteArray testImage() {
    QByteArray image(512, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + i / 32) & 0xFF);
    return image;
}

inline QByteArray dumpedMemory(const QStringList& dump, const QString& key) {
    const int at = int(dump.indexOf(key));
    return at < 0 ? QByteArray() : QByteArray::fromHex(dump.mid(at + 1, 16).join(QString()).toLatin1());
}

// torvane-sim, reached through OWFS inside this program or through a real owserver.
struct Rig {
    // With `ownAdapter` false the program under test makes its own: OWFS has one engine a process.
    Rig(const QString& way, const QStringList& simArgs, bool ownAdapter = true) : sim(simArgs) {
        if (way == u"owserver") {
            server.emplace(sim.slave);
            arguments = QStringLiteral("-s ") + server->address();
        } else {
            arguments = QStringLiteral("--passive=%1 --8bit").arg(sim.slave);
        }
        if (ownAdapter)
            adapter = std::make_unique<owfs::OwfsAdapter>(arguments);
    }
    bool ready() const { return !sim.slave.isEmpty() && (!server || server->running()); }

    onewire::ProbeResult probe() {
        QSignalSpy spy(adapter.get(), &owfs::OwfsAdapter::found);
        if (!adapter->probeKey(this) || !spy.wait(WaitMs))
            return {};
        return spy.first().first().value<onewire::ProbeResult>();
    }

    testsupport::SimProcess sim;
    std::optional<testsupport::OwServer> server;
    QString arguments;
    std::unique_ptr<owfs::OwfsAdapter> adapter;
};

inline void addWays() {
    QTest::addColumn<QString>("way");
    QTest::newRow("owserver") << QStringLiteral("owserver");
    QTest::newRow("in the program") << QStringLiteral("inprocess");
}

// Device arguments that name no adapter, and what the message says.
inline void addNoAdapters() {
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("no owserver") << QStringLiteral("-s 127.0.0.1:%1").arg(testsupport::freeTcpPort())
                                 << QStringLiteral("Geen owserver bereikbaar");
    QTest::newRow("no serial device") << QStringLiteral("--passive=/dev/torvane-geen --8bit")
                                      << QStringLiteral("/dev/torvane-geen bestaat niet");
}

} // namespace owfs_tests
