/*
 * Runs two child programs for tests: a simulator whose first output line names its terminal, and
 * an owserver that is polled over TCP until it answers. Both constructors block until the child is
 * ready or a time limit passes, so a test checks slave or running() before going on. SIGTERM comes
 * first where a child should end in order; the simulator's destructor kills outright, as no dump
 * is wanted then.
 */
#include "SimProcess.h"

#include "TestSupport.h"

#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

void stopByPid(QProcess& process) {
    // A process that is not running has id 0, and kill() with 0 would signal the test's whole
    // process group.
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace

int freeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    int port = 0;
    // Binding to port 0 lets the kernel choose; getsockname() reads the choice back. The result is
    // 0 when either call fails.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

SimProcess::SimProcess(const QStringList& args) {
    m_process.start(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/sim/torvane-sim"),
                    args + QStringList{QStringLiteral("--dump"), m_dir.filePath(QStringLiteral("dump"))});
    // Output can arrive in pieces, so this waits for a whole line; slave stays empty if the start
    // fails or nothing comes for 5 s.
    while (m_process.waitForStarted(5000) && !m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
    }
    slave = QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

SimProcess::~SimProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QStringList SimProcess::stop() {
    stopByPid(m_process);
    return QString::fromLatin1(readFile(m_dir.filePath(QStringLiteral("dump")))).split(u'\n');
}

OwServer::OwServer(const QString& device) : m_port(freeTcpPort()) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("owserver"),
                    {QStringLiteral("--passive=") + device, QStringLiteral("--8bit"), QStringLiteral("-p"), address(),
                     QStringLiteral("--foreground"), QStringLiteral("--nozero")});
    if (!m_process.waitForStarted(5000))
        return;
    for (int i = 0; i < 100 && !m_ready && m_process.state() == QProcess::Running; ++i) {
        m_ready = accepts(m_port);
        if (!m_ready)
            QThread::msleep(50);
    }
}

OwServer::~OwServer() {
    stopByPid(m_process);
}

} // namespace testsupport
