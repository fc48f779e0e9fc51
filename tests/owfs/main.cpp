#include "OwfsTests.h"
#include "TestSupport.h"

#include <QApplication>

// Runs every test class; "test_owfs TestClass [test functions...]" runs one of them.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return testsupport::runTestClasses(argc, argv,
                                       {{"TestOwfs", runTestOwfs}, {"TestOwfsPrograms", runTestOwfsPrograms}});
}
