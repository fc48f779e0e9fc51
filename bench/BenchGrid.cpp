// Loads an access matrix sized grid the way its window does (hidden, row by row, every reader
// cell coloured) and prints time and memory, each with its ratio to a 1,000-row load.

#include "ui/Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

// The line reads like "VmRSS:   12345 kB"; what follows the label is trimmed and cut at the first
// blank, which leaves 12345. Without the file or the line the result is 0.
long rssKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

struct Figures {
    double loadMs;
    double showMs;
    // The growth during the load and the first paint, not the total.
    long rssKiB;
};

Figures load(ui::Grid& grid, int keyHolders, int readers, bool hidden = true) {
    const long before = rssKiB();
    QElapsedTimer timer;
    timer.start();
    grid.setVisible(!hidden);
    grid.clear();
    // Row 0 is the header and row 1 an empty placeholder, taken out again once the key holders
    // stand below it.
    grid.setRows(2);
    grid.setCols(readers + 5);
    for (int i = 1; i <= keyHolders; ++i) {
        grid.addItem(QStringLiteral(" %1\tNaam %1\tAdres %1\tPlaats\tTekst").arg(i));
        const int row = grid.rows() - 1;
        for (int j = 0; j < readers; ++j) {
            // Neighbouring cells differ in colour: for i = 1 the first three readers give 1, 2 and
            // 0, so green, 0xFF0000 and the window background. Runs of equal cells would make the
            // load look cheaper.
            const int pick = (i * 7 + j) % 3;
            grid.setCellBackColorAt(row, j + 5, pick == 0 ? ui::SysWindowBackground : pick == 1 ? 0x00FF00 : 0xFF0000);
        }
    }
    grid.removeItem(1);
    for (int n = 1; n <= readers; ++n) {
        // n counts from 1 here, where j counted from 0: reader 1 belongs in column 5, after the
        // five text columns.
        grid.setTextMatrix(0, n + 4, QStringLiteral("Lezer %1").arg(n));
        grid.setColWidth(n + 4, 900);
    }
    grid.setFixedCols(5);
    grid.setBackColorFixed(ui::ColorWhite);
    for (int c = 0; c < grid.cols(); ++c)
        grid.setCellBackColorAt(0, c, ui::SysButtonFace);
    for (int r = 0; r < grid.rows(); ++r)
        grid.setCellBackColorAt(r, 0, ui::SysButtonFace);
    // Taken before show(), so that filling and painting are timed apart. Both are elapsed time,
    // not processor time.
    const double loadMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    grid.show();
    // Scrolling to the middle makes the paint start deep in the data instead of at the first rows.
    grid.setTopRow(grid.rows() / 2);
    grid.repaint();
    QApplication::processEvents();
    return {loadMs, timer.nsecsElapsed() / 1e6, rssKiB() - before};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::Grid small, big;
    small.resize(800, 500);
    big.resize(800, 500);
    const Figures base = load(small, 1000, 128);
    const Figures full = load(big, 10000, 128);
    ui::Grid shown;
    shown.resize(800, 500);
    const Figures live = load(shown, 10000, 128, false);
    QElapsedTimer timer;
    timer.start();
    big.setCol(1);
    big.sort(ui::Grid::SortMode::Generic);
    const double sortMs = timer.nsecsElapsed() / 1e6;
    std::printf("grid of %d rows x %d columns, every reader cell coloured\n", big.rows(), big.cols());
    std::printf("load (hidden)    %8.1f ms   ratio to 1,000 rows %.1f\n", full.loadMs, full.loadMs / base.loadMs);
    std::printf("load (shown)     %8.1f ms   ratio to hidden load %.1f\n", live.loadMs, live.loadMs / full.loadMs);
    std::printf("show and paint   %8.1f ms   ratio to 1,000 rows %.1f\n", full.showMs, full.showMs / base.showMs);
    // 133 columns are the 128 readers and five texts; the header row is left out. A growth of
    // 133,000 KiB over 1,330,000 cells is 102.4 bytes a cell. The base counts as at least 1 KiB,
    // so the ratio never divides by zero.
    std::printf("RSS growth       %8.1f MiB  ratio to 1,000 rows %.1f (%.1f bytes a cell)\n", full.rssKiB / 1024.0,
                double(full.rssKiB) / std::max(base.rssKiB, 1L), full.rssKiB * 1024.0 / (10000.0 * 133));
    std::printf("generic sort     %8.1f ms\n", sortMs);
    return 0;
}
