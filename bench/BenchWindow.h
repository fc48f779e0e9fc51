#pragma once

#include "BenchData.h"
#include "ProgramFixture.h"

// For the benchmarks of windows: a program whose active site "bench" holds the large data set.
// Make it after the QApplication; call offscreen() before that.
namespace bench {

inline void offscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

struct BenchProgram {
    testsupport::ProgramFixture fixture;
    program::Program& program = fixture.program;
    QString dir = fixture.base() + QStringLiteral("bench/");
    int holders;
    explicit BenchProgram(int holderCount) : holders(holderCount) {
        program.SubDir = QStringLiteral("bench");
        writeDataSet(dir, holders);
    }
};

} // namespace bench
