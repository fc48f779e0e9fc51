// torvane-tool check and dump at 10,000 (or --holders N) key holders x 128 readers, in-process,
// each taken in turns with the baseline's one pass over both files.

#include "BenchData.h"
#include "Command.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

namespace {

constexpr int Runs = 15;

// Both values are overwritten in every round, so the last round's are printed; -1 stands until a
// command has run.
struct Outcome {
    int code = -1;
    qsizetype lines = 0;
};

bench::Turns measure(const tool::Command& command, const QString& dir, qint64& sum, Outcome& outcome) {
    QString output;
    const bench::Turns t = bench::inTurns(
        Runs, [&] { sum += bench::baseline(dir); },
        [&] {
            output.clear();
            QTextStream out(&output), err(&output);
            outcome.code = command.run({dir}, out, err);
            out.flush();
        },
        // Both turns from a heap with nothing free kept: what one turn frees is no head start or
        // burden for the other, each pays for the memory it takes, as a run of its own would.
        [] { malloc_trim(0); });
    outcome.lines = output.count(u'\n'); // for the printed line, not the command's work
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int holders = bench::holdersFrom(argc, argv);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/site/");
    bench::writeDataSet(dir, holders);
    qint64 sum = 0;
    std::printf("torvane-tool, %d key holders x %d readers (processor time, best of %d rounds)\n", holders,
                bench::Readers, Runs);
    const struct {
        const tool::Command& command;
        double goal;
    } commands[] = {{tool::checkCommand(), 2}, {tool::dumpCommand(), 5}};
    for (const auto& c : commands) {
        Outcome outcome;
        const bench::Turns t = measure(c.command, dir, sum, outcome);
        std::printf("  %-6s %8.2f ms against the baseline's %8.2f ms   ratio %.2f (goal <= %.0f)   (exit code %d, %lld "
                    "lines)\n",
                    c.command.name, t.measured, t.base, t.ratio(), c.goal, outcome.code,
                    static_cast<long long>(outcome.lines));
    }
    std::printf("  (checksum %lld)\n", static_cast<long long>(sum));
    return 0;
}
