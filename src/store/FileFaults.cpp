/*
 * Keeps one fault plan for the whole process; failAt, count and clear replace it whole, and step()
 * counts against it.
 */
#include "FileFaults.h"

#include <cerrno>

namespace store::faults {

namespace {

struct Plan {
    int failAt = 0; // 0: no step fails
    Mode mode = Mode::Fail;
    int steps = 0;
    bool crashed = false;
};

Plan& plan() {
    static Plan p;
    return p;
}

} // namespace

void failAt(int n, Mode mode) {
    plan() = Plan{n, mode, 0, false};
}
void count() {
    plan() = Plan{};
}
void clear() {
    plan() = Plan{};
}
int steps() {
    return plan().steps;
}
bool crashed() {
    return plan().crashed;
}

bool step() {
    Plan& p = plan();
    ++p.steps;
    // With failAt 3 in Crash mode, steps 1 and 2 pass, 3 sets `crashed`, and 4 onwards fail.
    const bool fails = p.crashed || (p.failAt > 0 && p.steps == p.failAt);
    if (fails && p.mode == Mode::Crash)
        p.crashed = true;
    if (fails)
        errno = ENOSPC;
    return !fails;
}

} // namespace store::faults
