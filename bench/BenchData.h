#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>

// What the benchmarks share: the large data set, whole-file reads, processor-time measurement
// and the baseline every figure is compared with.
namespace bench {

constexpr int Readers = 128;
constexpr int MaxHolders = 32767;

// The number of key holders the data set gets: `--holders N` on the command line (1..32,767),
// else 10,000. Exits with a message on anything else.
int holdersFrom(int argc, char** argv);

// `Readers` readers and `holders` valid key holders with distinct key codes, texts in every
// field the windows show and random access (about half the bits of Toegang1, an eighth of
// Toegang2, none in both), written into `dir`.
void writeDataSet(const QString& dir, int holders);

QByteArray readAll(const QString& path);

// Processor time of this thread in ms, so other work on the machine does not count.
double threadCpuMs();
template <class F> double timeMs(F&& f) {
    const double start = threadCpuMs();
    f();
    return threadCpuMs() - start;
}
// The best of `runs` runs of f, in ms.
template <class F> double bestMs(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, timeMs(f));
    return best;
}

// The baseline and the measured code taken in turns, round by round, the best of each, so that
// a busy moment of the machine weighs on both alike.
struct Turns {
    double base = 1e300, measured = 1e300;
    double ratio() const { return measured / base; }
};
// `before` runs ahead of every turn, outside its time.
template <class B, class M, class R> Turns inTurns(int rounds, B&& base, M&& measured, R&& before) {
    Turns t;
    for (int i = 0; i < rounds; ++i) {
        before();
        t.base = std::min(t.base, timeMs(base));
        before();
        t.measured = std::min(t.measured, timeMs(measured));
    }
    return t;
}
template <class B, class M> Turns inTurns(int rounds, B&& base, M&& measured) {
    return inTurns(rounds, base, measured, [] {});
}

// What any use of both files must do at the least, in one pass, with code of its own (its own
// record layout and code page, nothing of the program's): read both files; decode every reader's
// code and name and every key holder's texts and key code from the file's bytes into one reused
// buffer, without their padding; check the key code's hex digits; test the 2 x 128 access bits.
// Returns a checksum so nothing is optimised away.
qint64 baseline(const QString& dir);

} // namespace bench
