// The overviews at 10,000 (or --holders N) key holders x 128 readers: each view of the window
// "Overzichten", the key-holder export, the import and the access matrix as PDF, each taken in
// turns with the baseline's one pass over both files.

#include "BenchWindow.h"
#include "reports/Printing.h"
#include "reportwindow/ReportsWindow.h"
#include "site/Import.h"
#include "site/KeyHolderCsv.h"
#include "store/DataFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int Runs = 9;

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreen();
    QApplication app(argc, argv);
    bench::BenchProgram site(bench::holdersFrom(argc, argv));
    program::Program& program = site.program;
    const QString& dir = site.dir;

    qint64 sum = 0;
    const auto base = [&] { sum += bench::baseline(dir); };
    std::printf("overviews, %d key holders x %d readers (processor time, best of %d rounds, each in turns with the "
                "baseline's one pass of its own over both files)\n",
                site.holders, bench::Readers, Runs);
    const auto line = [](const QString& what, const bench::Turns& t, const char* goal) {
        std::printf("  %-52s %8.2f ms, baseline %7.2f ms   ratio %.2f%s\n", qPrintable(what), t.measured, t.base,
                    t.ratio(), goal);
    };

    reportwindow::ReportsWindow* window = reportwindow::openReports(program);
    window->resize(1000, 700);
    app.processEvents();
    const struct {
        const char* name;
        reports::View view;
        int choice;
    } views[] = {{"per reader (reader 64)", reports::View::Reader, 64},
                 {"per key holder (5,000)", reports::View::Holder, 5000},
                 {"marked readers", reports::View::Marked, 1},
                 {"access matrix", reports::View::Matrix, 1}};
    for (const auto& v : views) {
        window->showView(v.view, v.choice);
        // What an activation does: both files read again, the choice and the view rebuilt, painted.
        line(QStringLiteral("view ") + QLatin1String(v.name),
             bench::inTurns(Runs, base,
                            [&] {
                                window->reload();
                                window->findChild<QTableView*>(QStringLiteral("tabel"))->viewport()->repaint();
                            }),
             " (goal <= 3)");
    }
    window->close();

    QByteArray csv;
    const bench::Turns exported = bench::inTurns(Runs, base, [&] {
        site::Site site;
        (void)site.load(dir);
        csv = site::exportKeyHolders(site);
    });
    line(QStringLiteral("export of the key holders (%1 bytes)").arg(csv.size()), exported, " (goal <= 3)");

    // Into a site with the same readers and no key holders, both files put back after every run;
    // the import as the user has it, its automatic backup and log line included.
    const QString target = site.fixture.base() + QStringLiteral("leeg/");
    const QString csvPath = site.fixture.base() + QStringLiteral("sleutelhouders.csv");
    write(csvPath, csv);
    const QByteArray readers = bench::readAll(dir + store::ReaderFileName);
    bench::Turns importing;
    int imported = 0;
    for (int i = 0; i < Runs; ++i) {
        QDir().mkpath(target);
        write(target + store::ReaderFileName, readers);
        write(target + store::KeyHolderFileName, QByteArray());
        importing.base = std::min(importing.base, bench::timeMs(base));
        importing.measured =
            std::min(importing.measured, bench::timeMs([&] {
                         const site::ImportResult r = site::importKeyHolders(
                             target, csvPath, [](const site::Site&, const site::ImportPlan&) { return true; });
                         if (!r.plan.ok())
                             std::printf("  refused: %s\n", qPrintable(r.plan.refusals.first()));
                         if (r.written)
                             imported = int(r.plan.holders.size());
                     }));
    }
    line(QStringLiteral("import of that file into an empty site (%1)").arg(imported), importing, " (goal <= 5)");
    // Paper: the access matrix as PDF, the first 2,000 key holders and all of them, written once.
    site::Site paperSite;
    (void)paperSite.load(dir);
    QTemporaryDir tmp;
    for (const int holders : {2000, site.holders}) {
        reports::Table matrix = reports::matrixTable(paperSite);
        matrix.rowCount = std::min(matrix.rowCount, holders);
        const bench::Turns pdf = bench::inTurns(1, base, [&] {
            (void)reports::writePdf(matrix, paperSite.name(), QDate::currentDate(),
                                    tmp.filePath(QStringLiteral("matrix.pdf")));
        });
        line(QStringLiteral("PDF of the access matrix, %1 key holders (%2 pages)")
                 .arg(holders)
                 .arg(reports::pageCount(matrix)),
             pdf, "");
    }
    // The same PDF from the window, drawn on its worker: how long the window's event loop waits at most
    // between two turns, with a timer asking every 10 ms.
    window = reportwindow::openReports(program);
    window->showView(reports::View::Matrix);
    window->chooseFile = [&](const QString&, const QString&, const QString&, bool) {
        return tmp.filePath(QStringLiteral("venster.pdf"));
    };
    QElapsedTimer clock, sinceTurn;
    qint64 longestWait = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestWait = std::max(longestWait, sinceTurn.restart()); });
    clock.start();
    sinceTurn.start();
    ticker.start();
    window->findChild<QPushButton*>(QStringLiteral("pdfcmd"))->click();
    ticker.stop();
    std::printf("  PDF from the window, %d key holders: %.1f s, the window's event loop waited at most %lld ms "
                "(goal < 100)\n",
                site.holders, double(clock.elapsed()) / 1000, static_cast<long long>(longestWait));
    window->close();
    std::printf("  (checksum %lld)\n", static_cast<long long>(sum));
    return 0;
}
