#pragma once

namespace store::faults {

// Every step a file change takes (creating a temporary file, each write, each sync, each rename
// or removal, each read of a data file) passes through step(), so that a test can make any one
// of them fail and see that nothing is lost. Off unless a test turns it on.
enum class Mode {
    Fail,  // only that step fails, as on a full disk; what follows it runs as usual
    Crash, // that step and every later one fail, as if the process died there: no clean-up
};

// Makes step `n` (from 1, counted from now) fail in `mode`.
void failAt(int n, Mode mode);
// Counts steps without failing any, so a test learns how many steps an operation takes.
void count();
void clear();
// Steps taken since failAt or count.
int steps();
// True once a Crash step has been reached.
bool crashed();

// For the file code: false when this step is to fail (errno is then ENOSPC).
bool step();

} // namespace store::faults
