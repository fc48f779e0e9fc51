#include "DesktopTests.h"
#include "TestSupport.h"

#include <QApplication>

// Runs every test class; "test_desktop TestClass [test functions...]" runs one of them.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return testsupport::runTestClasses(argc, argv,
                                       {{"TestInstall", runTestInstall}, {"TestSimulate", runTestSimulate}});
}
