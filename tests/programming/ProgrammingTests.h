#pragma once

#include <QString>
#include <QStringList>

// The test classes of the programming module, run one after the other by main().
int runTestImageBuilder(int argc, char** argv);
int runTestProgramTool(int argc, char** argv);

// One run of the built torvane-tool.
struct ToolRun {
    int code;
    QString out;
    QString err;
};
ToolRun runTool(const QStringList& args, int timeoutMs = 30000);
