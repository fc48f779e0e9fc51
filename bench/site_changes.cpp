// One press in the access matrix and one "O.K." at 10,000 key holders x 128 readers (--holders N), as the site
// writes them (both files, whole, through the journal), against what the same change costs at
// the least when written safely: the key-holder file written once and synced. Wall time, since
// the syncs are the cost; the old in-place write of one record (no journal, readers marked apart)
// is shown for comparison.

#include "BenchData.h"
#include "site/Operations.h"
#include "store/DataFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

template <class F> double bestWallMs(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

void writeSynced(const QString& path, const QByteArray& bytes, qint64 at) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return;
    if (::pwrite(fd, bytes.constData(), size_t(bytes.size()), at) == bytes.size())
        (void)::fsync(fd);
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/site/");
    const int holderCount = bench::holdersFrom(argc, argv);
    bench::writeDataSet(dir, holderCount);
    const QString holders = dir + store::KeyHolderFileName;
    constexpr int Runs = 15;
    int list = 0;
    double base = 1e300, press = 1e300, ok = 1e300, inPlace = 1e300;
    for (int round = 0; round < Runs; ++round) {
        // In turns, so that a busy moment of the machine falls on every figure alike.
        base = std::min(base, bestWallMs(1, [&] {
            writeSynced(dir + QStringLiteral("copy.bst"), bench::readAll(holders), 0);
        }));
        press = std::min(press, bestWallMs(1, [&] {
            list = (list + 1) % 3;
            (void)site::setAccess(dir, holderCount / 2, 7, list, site::anyRecord<store::SleutelRecord>);
        }));
        ok = std::min(ok, bestWallMs(1, [&] {
            (void)site::saveKeyHolder(dir, holderCount / 2, site::anyRecord<store::SleutelRecord>, [&](store::SleutelRecord& h) {
                h.setSleutelCode(QStringLiteral("%1000000").arg(round % 2 ? 1234 : 4321));
            });
        }));
        inPlace = std::min(inPlace, bestWallMs(1, [&] {
            const qint64 at = qint64(holderCount / 2 - 1) * store::SleutelRecord::Length;
            writeSynced(holders, bench::readAll(holders).mid(at, store::SleutelRecord::Length), at);
            writeSynced(dir + store::ReaderFileName, bench::readAll(dir + store::ReaderFileName).left(128), 0);
        }));
    }
    std::printf("Changes of one key holder, %d key holders x %d readers (wall time, best of %d rounds)\n",
                holderCount, bench::Readers, Runs);
    std::printf("  baseline (the key-holder file read, written once and synced):  %8.2f ms\n", base);
    std::printf("  a press (both files, journaled):                               %8.2f ms   ratio %.2f\n", press,
                press / base);
    std::printf("  O.K. with a new key code (both files, journaled):              %8.2f ms   ratio %.2f\n", ok,
                ok / base);
    std::printf("  for comparison, one record and one reader written in place:    %8.2f ms   ratio %.2f\n", inPlace,
                inPlace / base);
    return 0;
}
