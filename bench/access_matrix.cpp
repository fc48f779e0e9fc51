// The access matrix at 10,000 (or --holders N) key holders x 128 readers: rebuilding the grid
// against the baseline's one pass over the same files, one press, the filter's keystrokes, and
// what the grid holds in memory.

#include "BenchWindow.h"
#include "TestSupport.h"
#include "access/SleutelFrm.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "ui/Grid.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <cstdio>
#include <unistd.h>

namespace {

using bench::Readers;
// Only the baseline and the rebuild get this many turns; the presses and filter keys below are the
// best of three.
constexpr int Runs = 15;

// Takes the second number of statm, the resident pages, times the page size: 25,600 pages of 4,096
// bytes give 100 MB. A file that can't be opened or parsed gives 0, not an error.
double residentMb() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreen();
    QApplication app(argc, argv);
    bench::BenchProgram site(bench::holdersFrom(argc, argv));
    program::Program& program = site.program;
    const QString& dir = site.dir;
    const int holderCount = site.holders;

    qint64 check = 0;
    // The window with an empty key-holder file first, so the growth is the grid's data alone.
    const QByteArray holders = bench::readAll(dir + store::KeyHolderFileName);
    // The file is empty only while the window opens. Its bytes must be back before the first load
    // and the first baseline, which both read it.
    testsupport::writeFile(dir + store::KeyHolderFileName, QByteArray());
    accessmatrix::SleutelFrm* window = accessmatrix::openAccessMatrix(program);
    app.processEvents();
    testsupport::writeFile(dir + store::KeyHolderFileName, holders);
    // The bytes kept in `holders` are already in memory here and stay there, so they drop out of
    // the difference between the two readings.
    const double rssBefore = residentMb();
    window->fg3_laden();
    app.processEvents();
    const double rssAfter = residentMb();
    // Baseline and rebuild taken in turns, the best of each, so a busy machine weighs on both alike.
    const bench::Turns loading = bench::inTurns(
        Runs, [&] { check += bench::baseline(dir); },
        [&] {
            window->fg3_laden();
            // Inside the timed part, so that work the rebuild leaves to the event loop, such as
            // painting, counts as well.
            app.processEvents();
        });
    const double base = loading.base, load = loading.measured;
    // Compared with rssAfter, this shows whether repeated rebuilds keep taking more memory.
    const double rssAfterRuns = residentMb();

    ui::Grid* grid = window->fg3();
    grid->setRow(holderCount / 2);
    grid->setCol(5 + Readers / 2);
    // Read before the first press, to compare with the colour after the third.
    const quint32 colourBefore = grid->cellBackColor();
    int presses = 0;
    // The three presses are successive steps of one cycle, so the minimum is the cheapest step,
    // not a repeat of the same one.
    double press = 1e300;
    for (int i = 0; i < 3; ++i)
        press = std::min(press, bench::timeMs([&] {
                             window->fg3_MouseDown(Qt::LeftButton, {}, grid->colPos(5) + 30, grid->cellHeight() * 3);
                             ++presses;
                         }));
    const bool cycled = grid->cellBackColor() == colourBefore && presses == 3;

    // Filter keystrokes: typing a name, one character at a time, then clearing the box.
    QLineEdit* filter = window->findChild<QLineEdit*>(QStringLiteral("filtertxt"));
    const QString typed = QStringLiteral("persoon 4711");
    double worstKey = 0, allKeys = 0;
    int keys = 0;
    // Times the last character of `text` alone. For "per" the box is first put back to "pe" and
    // the grid filtered to match, untimed; then "per" is set and timed. Without that step back,
    // the second and third tries would set the text already there, which emits no change.
    const auto keystroke = [&](const QString& text) {
        double best = 1e300;
        for (int i = 0; i < 3; ++i) {
            // With signals blocked, the shorter text starts no filtering of its own; the direct
            // call to filtertxt_Change below does it.
            filter->blockSignals(true);
            filter->setText(text.left(text.size() - 1));
            filter->blockSignals(false);
            if (i == 0 || !text.isEmpty())
                window->filtertxt_Change();
            app.processEvents();
            best = std::min(best, bench::timeMs([&] {
                                filter->setText(text);
                                app.processEvents();
                            }));
        }
        // The slowest of the keys' best times, so one disturbed try doesn't decide it.
        worstKey = std::max(worstKey, best);
        allKeys += best;
        ++keys;
        return best;
    };
    double firstKey = 0, lastKey = 0;
    for (qsizetype n = 1; n <= typed.size(); ++n) {
        const double t = keystroke(typed.left(n));
        if (n == 1)
            firstKey = t;
        // Overwritten at each length, so after the loop it holds the time of the full text, the
        // twelfth key.
        lastKey = t;
    }
    // One row of the grid is no key holder. The count must be taken before the box is emptied
    // below.
    const int shownRows = grid->rows() - 1;
    double cleared = 1e300;
    for (int i = 0; i < 3; ++i) {
        // Narrows the grid again, untimed, so that each timed emptying has rows to bring back.
        filter->setText(typed);
        app.processEvents();
        cleared = std::min(cleared, bench::timeMs([&] {
                               filter->setText(QString());
                               app.processEvents();
                           }));
    }
    const bool allBack = grid->rows() - 1 == holderCount;
    // The first key after a load also lowers the texts it searches.
    double afterLoad = 1e300;
    for (int i = 0; i < 3; ++i) {
        // Loaded anew for each try, since only the first key after a load pays for the lowering.
        window->fg3_laden();
        app.processEvents();
        afterLoad = std::min(afterLoad, bench::timeMs([&] {
                                 filter->setText(typed.left(1));
                                 app.processEvents();
                             }));
        // Emptied so that the next try's first character is a change again.
        filter->setText(QString());
        app.processEvents();
    }
    // Counts towards the slowest key, but not towards allKeys and the mean.
    worstKey = std::max(worstKey, afterLoad);

    std::printf("access matrix, %d key holders x %d readers (processor time, best of %d runs)\n", holderCount, Readers,
                Runs);
    std::printf("  baseline (one pass of its own: both files, texts, key codes, access bits): %8.2f ms\n", base);
    std::printf(
        "  fg3_laden on the window (offscreen):                                %8.2f ms   ratio %.2f (goal <= 2.5)\n",
        load, load / base);
    std::printf("  one press on a reader cell (both files updated):                   %8.3f ms   ratio %.3f to the "
                "baseline%s\n",
                press, press / base, cycled ? "" : "  (cycle did not return to its colour!)");
    std::printf("  filter keystroke, typing \"%s\" (%d keys):\n", qPrintable(typed), keys);
    std::printf("    first key after a load (texts lowered):                 %8.2f ms   ratio %.2f to fg3_laden (goal "
                "<= 0.5)\n",
                afterLoad, afterLoad / load);
    std::printf("    first key (every row still shown):                      %8.2f ms   ratio %.2f to fg3_laden (goal "
                "<= 0.5)\n",
                firstKey, firstKey / load);
    std::printf("    last key (%d rows shown):                               %8.2f ms   ratio %.3f to fg3_laden\n",
                shownRows, lastKey, lastKey / load);
    std::printf("    slowest key:                                            %8.2f ms   ratio %.2f to fg3_laden (goal "
                "<= 0.5)\n",
                worstKey, worstKey / load);
    std::printf("    emptying the box (all rows back):                        %8.2f ms   ratio %.2f to fg3_laden (goal "
                "<= 0.5)%s\n",
                cleared, cleared / load, allBack ? "" : "  (not every row came back!)");
    std::printf("    mean per key:                                           %8.2f ms   ratio %.2f to fg3_laden\n",
                allKeys / keys, allKeys / keys / load);
    std::printf("  resident memory: %.1f MB before the load, %.1f MB after it, %.1f MB after %d more\n", rssBefore,
                rssAfter, rssAfterRuns, Runs);
    // Growth over the first load only; what later rebuilds add shows in the line above.
    std::printf("  grid memory for the data set (growth):                   %8.1f MB   (goal < 64 MB)\n",
                rssAfter - rssBefore);
    std::printf("  (checksum %lld)\n", static_cast<long long>(check));
    window->close();
    // Deleted by hand while the program and the QApplication still exist, as both are destroyed
    // when main returns.
    delete window;
    // Missed goals and failed checks are only printed; they don't change the exit code.
    return 0;
}
