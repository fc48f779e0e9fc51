#include "ProgrammingTests.h"

#include <QApplication>
#include <QProcess>

ToolRun runTool(const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/tools/torvane-tool"), args);
    if (!p.waitForFinished(timeoutMs))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    for (auto run : {runTestImageBuilder, runTestProgramTool})
        failed += run(argc, argv) != 0;
    return failed;
}
