/*
 * Starts the Qt application and passes the arguments on with a table that ties each class name to
 * its run function.
 */
#include "ProgrammingTests.h"
#include "TestSupport.h"

#include <QApplication>

// Runs every test class; "test_programming TestClass [test functions...]" runs one of them.
int main(int argc, char** argv) {
    // Widgets cannot be created without a QApplication, so it comes before the test classes.
    QApplication app(argc, argv);
    return testsupport::runTestClasses(argc, argv,
                                       {{"TestProgrammingWindow", runTestProgrammingWindow},
                                        {"TestPortSettings", runTestPortSettings},
                                        {"TestEndToEnd", runTestEndToEnd},
                                        {"TestAdapterChoice", runTestAdapterChoice},
                                        {"TestRoundWindow", runTestRoundWindow}});
}
