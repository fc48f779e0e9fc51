#include "TestSupport.h"
#include "ToolTests.h"

#include <QCoreApplication>

// Runs every test class; "test_tool TestClass [test functions...]" runs one of them.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return testsupport::runTestClasses(argc, argv,
                                       {{"TestTool", runTestTool},
#ifndef TORVANE_NO_PTY
                                        {"TestProgramTool", runTestProgramTool},
#endif
                                        {"TestBackupTool", runTestBackupTool},
                                        {"TestToolUsage", runTestToolUsage}});
}
