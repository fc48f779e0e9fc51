#include "BenchData.h"

#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/Records.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <ctime>

namespace bench {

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
        h.setTelefoon(QStringLiteral("0%1").arg(100000000 + i));
        h.setSleutelCode(QStringLiteral("%1").arg(0x1000000000LL + i * 7919LL, 10, 16, QChar(u'0')).toUpper());
        h.setMatrixTekst(QStringLiteral("tekst %1").arg(i));
        QByteArray first(16, '\0'), second(16, '\0');
        for (int b = 0; b < 16; ++b) {
            first[b] = char(random.bounded(256));
            // Fewer blue than green, never both: the matrix's cycle clears one list as it sets the other.
            second[b] = char(random.bounded(256) & random.bounded(256) & ~quint8(first[b]));
        }
        h.setToegang1(first);
        h.setToegang2(second);
        holders += h.bytes();
    }
    QDir().mkpath(dir);
    for (const auto& [name, content] :
         {std::pair{store::ReaderFileName, readers}, {store::KeyHolderFileName, holders}}) {
        QFile f(dir + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write the data set");
    }
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

qint64 readAndDecode(const QString& dir) {
    qint64 sum = 0;
    const QByteArray readers = readAll(dir + store::ReaderFileName);
    for (qsizetype at = 0; at + store::AutonoomRecord::Length <= readers.size(); at += store::AutonoomRecord::Length) {
        const char* r = readers.constData() + at;
        sum += store::decodeText(r, 6).size() + store::decodeText(r + 34, 20).size();
    }
    const QByteArray holders = readAll(dir + store::KeyHolderFileName);
    for (qsizetype at = 0; at + store::SleutelRecord::Length <= holders.size(); at += store::SleutelRecord::Length) {
        const char* h = holders.constData() + at;
        sum += store::decodeText(h, 1).size() + store::decodeText(h + 14, 30).size() +
               store::decodeText(h + 44, 30).size() + store::decodeText(h + 81, 21).size() +
               store::decodeText(h + 157, 10).size() + store::decodeText(h + 175, 58).size();
        const QByteArrayView t1(h + store::SleutelRecord::Toegang1Offset, 16);
        const QByteArrayView t2(h + store::SleutelRecord::Toegang2Offset, 16);
        for (int j = 0; j < Readers; ++j)
            sum += store::hasBit(t1, j) + 2 * store::hasBit(t2, j);
    }
    return sum;
}

} // namespace bench
