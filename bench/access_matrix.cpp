// The access matrix at 10,000 key holders x 128 readers: rebuilding the grid against reading and
// decoding the same files without a grid, one press, and what the grid holds in memory.

#include "ProgramFixture.h"
#include "TestSupport.h"
#include "access/SleutelFrm.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "ui/Grid.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int Holders = 10000;
constexpr int Readers = 128;
constexpr int Runs = 15;

void writeDataSet(const QString& dir) {
    QRandomGenerator random(20080407);
    QByteArray readers;
    for (int n = 1; n <= Readers; ++n) {
        store::AutonoomRecord r = store::defaultReader(QDate(2008, 4, 7));
        r.setLezerNaam(QStringLiteral("lezer %1").arg(n));
        readers += r.bytes();
    }
    QByteArray holders;
    holders.reserve(qsizetype(Holders) * store::SleutelRecord::Length);
    for (int i = 1; i <= Holders; ++i) {
        store::SleutelRecord h;
        h.setGeldig(QStringLiteral("1"));
        h.setNaam(QStringLiteral("persoon %1").arg(random.bounded(100000)));
        h.setAdres(QStringLiteral("Straat %1").arg(i));
        h.setWoonplaats(QStringLiteral("Plaats %1").arg(i % 97));
        h.setMatrixTekst(QStringLiteral("tekst %1").arg(i));
        QByteArray first(16, '\0'), second(16, '\0');
        for (int b = 0; b < 16; ++b) {
            first[b] = char(random.bounded(256));
            second[b] = char(random.bounded(256) & random.bounded(256)); // fewer blue than green
        }
        h.setToegang1(first);
        h.setToegang2(second);
        holders += h.bytes();
    }
    testsupport::writeFile(dir + store::ReaderFileName, readers);
    testsupport::writeFile(dir + store::KeyHolderFileName, holders);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What any rebuild must do at the least: both files read, every record's four texts and
// 2 x 128 access bits decoded. Returns a checksum so nothing is optimised away.
qint64 baseline(const QString& dir) {
    qint64 sum = 0;
    const QByteArray readers = readAll(dir + store::ReaderFileName);
    store::AutonoomRecord reader;
    for (qsizetype at = 0; at + 128 <= readers.size(); at += 128) {
        reader.setBytes(readers.mid(at, 128));
        sum += reader.LezerNaam().size();
    }
    const QByteArray holders = readAll(dir + store::KeyHolderFileName);
    store::SleutelRecord h;
    QStringList texts;
    texts.reserve(4);
    for (qsizetype at = 0; at + 512 <= holders.size(); at += 512) {
        h.setBytes(holders.mid(at, 512));
        texts = {h.Naam(), h.Adres(), h.Woonplaats(), h.MatrixTekst()};
        sum += texts[0].size() + texts[3].size();
        const QByteArray t1 = h.Toegang1(), t2 = h.Toegang2();
        for (int j = 0; j < Readers; ++j)
            sum += store::hasBit(t1, j) + 2 * store::hasBit(t2, j);
    }
    return sum;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Processor time of this thread, so other work on the machine does not count.
template <class F> double timeMs(F&& f) {
    const double start = threadCpuMs();
    f();
    return threadCpuMs() - start;
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ProgramFixture fixture;
    Program& program = fixture.program;
    program.SubDir = QStringLiteral("bench");
    const QString dir = fixture.base() + QStringLiteral("bench/");
    writeDataSet(dir);

    qint64 check = 0;
    // The window with an empty key-holder file first, so the growth is the grid's data alone.
    const QByteArray holders = readAll(dir + store::KeyHolderFileName);
    testsupport::writeFile(dir + store::KeyHolderFileName, QByteArray());
    accessmatrix::SleutelFrm* window = accessmatrix::openAccessMatrix(program);
    app.processEvents();
    testsupport::writeFile(dir + store::KeyHolderFileName, holders);
    const double rssBefore = residentMb();
    window->fg3_laden();
    app.processEvents();
    const double rssAfter = residentMb();
    // Baseline and rebuild taken in turns, the best of each, so a busy machine weighs on both alike.
    double base = 1e300, load = 1e300;
    for (int i = 0; i < Runs; ++i) {
        base = std::min(base, timeMs([&] { check += baseline(dir); }));
        load = std::min(load, timeMs([&] {
                            window->fg3_laden();
                            app.processEvents();
                        }));
    }
    const double rssAfterRuns = residentMb();

    ui::Grid* grid = window->fg3();
    grid->setRow(Holders / 2);
    grid->setCol(5 + Readers / 2);
    const quint32 colourBefore = grid->cellBackColor();
    int presses = 0;
    double press = 1e300;
    for (int i = 0; i < 3; ++i)
        press = std::min(press, timeMs([&] {
                             window->fg3_MouseDown(Qt::LeftButton, {}, grid->colPos(5) + 30, grid->cellHeight() * 3);
                             ++presses;
                         }));
    const bool cycled = grid->cellBackColor() == colourBefore && presses == 3;

    // Filter keystrokes: typing a name, one character at a time, then clearing the box.
    QLineEdit* filter = window->findChild<QLineEdit*>(QStringLiteral("filtertxt"));
    const QString typed = QStringLiteral("persoon 4711");
    double worstKey = 0, allKeys = 0;
    int keys = 0;
    const auto keystroke = [&](const QString& text) {
        double best = 1e300;
        for (int i = 0; i < 3; ++i) {
            filter->blockSignals(true);
            filter->setText(text.left(text.size() - 1));
            filter->blockSignals(false);
            if (i == 0 || !text.isEmpty())
                window->filtertxt_Change();
            app.processEvents();
            best = std::min(best, timeMs([&] {
                                filter->setText(text);
                                app.processEvents();
                            }));
        }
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
        lastKey = t;
    }
    const int shownRows = grid->rows() - 1;
    double cleared = 1e300;
    for (int i = 0; i < 3; ++i) {
        filter->setText(typed);
        app.processEvents();
        cleared = std::min(cleared, timeMs([&] {
                               filter->setText(QString());
                               app.processEvents();
                           }));
    }
    const bool allBack = grid->rows() - 1 == Holders;

    std::printf("access matrix, %d key holders x %d readers (processor time, best of %d runs)\n", Holders, Readers,
                Runs);
    std::printf("  baseline (read both files, decode texts and access bits): %8.2f ms\n", base);
    std::printf("  fg3_laden on the window (offscreen):                      %8.2f ms   ratio %.2f (goal <= 3)\n", load,
                load / base);
    std::printf("  one press on a reader cell (both files updated):         %8.3f ms   ratio %.3f to the baseline%s\n",
                press, press / base, cycled ? "" : "  (cycle did not return to its colour!)");
    std::printf("  filter keystroke, typing \"%s\" (%d keys):\n", qPrintable(typed), keys);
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
    std::printf("  grid memory for the data set (growth):                   %8.1f MB   (goal < 64 MB)\n",
                rssAfter - rssBefore);
    std::printf("  (checksum %lld)\n", static_cast<long long>(check));
    window->close();
    delete window;
    return 0;
}
