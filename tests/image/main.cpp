#include "ImageTests.h"
#include "TestSupport.h"

#include <QCoreApplication>

// Runs every test class; "test_image TestClass [test functions...]" runs one of them.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return testsupport::runTestClasses(argc, argv,
                                       {{"TestImageBuilder", runTestImageBuilder}, {"TestImageDecode", runTestImageDecode}});
}
