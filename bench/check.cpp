// torvane-tool check at 10,000 key holders x 128 readers, in-process, against one pass that
// reads and decodes both files.

#include "BenchData.h"
#include "Command.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/site/");
    bench::writeDataSet(dir);
    constexpr int Runs = 15;
    qint64 sum = 0;
    int code = -1;
    QString output;
    double base = 1e300, check = 1e300;
    for (int i = 0; i < Runs; ++i) {
        base = std::min(base, bench::timeMs([&] { sum += bench::readAndDecode(dir); }));
        check = std::min(check, bench::timeMs([&] {
                             output.clear();
                             QTextStream out(&output), err(&output);
                             code = checkCommand().run({dir}, out, err);
                         }));
    }
    std::printf("torvane-tool check, %d key holders x %d readers (processor time, best of %d runs)\n", bench::Holders,
                bench::Readers, Runs);
    std::printf("  baseline (one pass: read both files, decode texts, key codes, access bits): %8.2f ms\n", base);
    std::printf("  check:                                                                   %8.2f ms   ratio %.2f "
                "(goal <= 2)\n",
                check, check / base);
    std::printf("  (exit code %d, %lld output lines, checksum %lld)\n", code,
                static_cast<long long>(output.count(u'\n')), static_cast<long long>(sum));
    return 0;
}
