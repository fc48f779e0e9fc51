// The overviews at 10,000 key holders x 128 readers: each view of the window "Overzichten", the
// key-holder export, the import and the access matrix as PDF, against one pass that reads and
// decodes both files.

#include "BenchWindow.h"
#include "site/KeyHolderCsv.h"
#include "reports/Printing.h"
#include "reportwindow/ReportsWindow.h"
#include "store/DataFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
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
    bench::BenchProgram site;
    Program& program = site.program;
    const QString& dir = site.dir;

    qint64 sum = 0;
    const double base = bench::bestMs(Runs, [&] { sum += bench::readAndDecode(dir); });
    std::printf("overviews, %d key holders x %d readers (processor time, best of %d runs)\n", bench::Holders,
                bench::Readers, Runs);
    std::printf("  baseline (one pass: read both files, decode texts, key codes, access bits): %8.2f ms\n", base);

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
        const double ms = bench::bestMs(Runs, [&] {
            window->reload();
            window->findChild<QTableView*>(QStringLiteral("tabel"))->viewport()->repaint();
        });
        std::printf("  view %-24s                                         %8.2f ms   ratio %.2f (goal <= 3)\n", v.name,
                    ms, ms / base);
    }
    window->close();

    QByteArray csv;
    const double exportMs = bench::bestMs(Runs, [&] {
        site::Site site;
        (void)site.load(dir);
        csv = site::exportKeyHolders(site);
    });
    std::printf(
        "  export of the key holders (%lld bytes)                                %8.2f ms   ratio %.2f (goal <= 3)\n",
        static_cast<long long>(csv.size()), exportMs, exportMs / base);

    // Into a site with the same readers and no key holders, both files put back after every run.
    const QString target = site.fixture.base() + QStringLiteral("leeg/");
    const QByteArray readers = bench::readAll(dir + store::ReaderFileName);
    double importMs = 1e300;
    int imported = 0;
    for (int i = 0; i < Runs; ++i) {
        QDir().mkpath(target);
        write(target + store::ReaderFileName, readers);
        write(target + store::KeyHolderFileName, QByteArray());
        importMs = std::min(importMs, bench::timeMs([&] {
                                site::Site site;
                                (void)site.load(target);
                                const site::ImportPlan plan = site::planImport(site, csv);
                                if (!plan.ok())
                                    std::printf("  refused: %s\n", qPrintable(plan.refusals.first()));
                                if (plan.ok() && site::applyImport(site, plan))
                                    imported = int(plan.holders.size());
                            }));
    }
    std::printf(
        "  import of that file into an empty site (%d key holders)           %8.2f ms   ratio %.2f (goal <= 5)\n",
        imported, importMs, importMs / base);
    // Paper: the access matrix as PDF, the first 2,000 key holders and all of them, written once.
    site::Site paperSite;
    (void)paperSite.load(dir);
    QTemporaryDir tmp;
    for (const int holders : {2000, bench::Holders}) {
        reports::Table matrix = reports::matrixTable(paperSite);
        matrix.rowCount = std::min(matrix.rowCount, holders);
        const double pdfMs = bench::timeMs([&] {
            (void)reports::writePdf(matrix, paperSite.name(), QDate::currentDate(),
                                    tmp.filePath(QStringLiteral("matrix.pdf")));
        });
        std::printf("  PDF of the access matrix, %5d key holders (%4d pages)          %8.0f ms   ratio %.0f\n", holders,
                    reports::pageCount(matrix), pdfMs, pdfMs / base);
    }
    std::printf("  (checksum %lld)\n", static_cast<long long>(sum));
    return 0;
}
