/*
 * Hands two named test runners to runTestClasses, whose result becomes the exit code.
 */
#include "ReportsTests.h"
#include "TestSupport.h"

#include <QApplication>

// Qt requires the QApplication to exist before any widget is created.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return testsupport::runTestClasses(argc, argv,
                                       {{"TestReports", runTestReports}, {"TestReportsWindow", runTestReportsWindow}});
}
