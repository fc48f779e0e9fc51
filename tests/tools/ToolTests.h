#pragma once

#include "SiteFixture.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

// The test classes of torvane-tool, run one after the other by main().
int runTestTool(int argc, char** argv);
int runTestProgramTool(int argc, char** argv);
int runTestBackupTool(int argc, char** argv);

// torvane-sim on a pseudo-terminal with the keys `args` name; stop() ends it and gives the pages
// it dumped for its memory keys.
class Simulator {
public:
    explicit Simulator(const QStringList& args) {
        m_process.start(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/sim/torvane-sim"),
                        args + QStringList{QStringLiteral("--dump"), m_dir.filePath(QStringLiteral("dump"))});
        while (m_process.waitForStarted(5000) && !m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
        }
        slave = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~Simulator() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    QStringList stop() {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(5000);
        return QString::fromLatin1(testsupport::readFile(m_dir.filePath(QStringLiteral("dump")))).split(u'\n');
    }
    QString slave;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};
