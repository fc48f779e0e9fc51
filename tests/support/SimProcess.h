#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// torvane-sim on a pseudo-terminal with the keys `args` name; stop() ends it and gives the lines
// it dumped for its memory keys (the ROM code, then the 16 pages).
class SimProcess {
public:
    explicit SimProcess(const QStringList& args);
    ~SimProcess();
    QStringList stop();
    QString slave;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// A real owserver on the loopback at a free port, serving the passive adapter at `device`;
// stopped by its process id.
class OwServer {
public:
    explicit OwServer(const QString& device);
    ~OwServer();
    bool running() const { return m_ready; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
};

int freeTcpPort(); // a loopback port no one listens on now

} // namespace testsupport
