#include "DesktopTests.h"

#include <QApplication>
#include <cstring>
#include <utility>

// Runs every test class; "test_desktop TestClass [test functions...]" runs one of them.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::pair<const char*, int (*)(int, char**)> classes[] = {{"TestInstall", runTestInstall},
                                                                    {"TestSimulate", runTestSimulate}};
    for (const auto& [name, run] : classes)
        if (argc > 1 && std::strcmp(argv[1], name) == 0) {
            argv[1] = argv[0];
            return run(argc - 1, argv + 1);
        }
    int failed = 0;
    for (const auto& entry : classes)
        failed += entry.second(argc, argv) != 0;
    return failed;
}
