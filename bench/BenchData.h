#pragma once

#include <QByteArray>
#include <QString>

// What the benchmarks share: the large data set, whole-file reads, processor-time measurement
// and the baseline every figure is compared with.
namespace bench {

constexpr int Holders = 10000;
constexpr int Readers = 128;

// `Readers` readers and `Holders` valid key holders with distinct key codes, texts in every
// field the windows show and random access (about half the bits of Toegang1, an eighth of
// Toegang2, none in both), written into `dir`.
void writeDataSet(const QString& dir);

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

// What any use of both files must do at the least, in one pass: read them, decode every reader's
// code and name and every key holder's texts and key code straight from the file's bytes, and
// test the 2 x 128 access bits. Returns a checksum so nothing is optimised away.
qint64 readAndDecode(const QString& dir);

} // namespace bench
