/*
 * Writes a repeatable data set of readers and key holders, and measures the least work a pass over
 * its two files can take. writeDataSet builds the records through the classes of store, while
 * baseline picks the same bytes apart with offsets of its own, so a field that moves in the
 * records has to be moved in the tables here too. In baseline, readAll fetches a whole file,
 * decodeField turns each text into characters in one reused buffer, and the results are added into
 * a checksum. The data set has to be written first: a missing file reads as empty and merely makes
 * the sum smaller.
 */
#include "BenchData.h"

#include "store/DataFiles.h"
#include "store/Records.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <ctime>

namespace bench {

void writeDataSet(const QString& dir, int holderCount) {
    // The fixed seed gives the same names and access bits on every run with the same count. An
    // extra draw anywhere in the loop shifts all later values.
    QRandomGenerator random(20080407);
    QByteArray readers;
    for (int n = 1; n <= Readers; ++n) {
        store::AutonoomRecord r = store::defaultReader(QDate(2008, 4, 7));
        r.setLezerNaam(QStringLiteral("lezer %1").arg(n));
        readers += r.bytes();
    }
    QByteArray holders;
    holders.reserve(qsizetype(holderCount) * store::SleutelRecord::Length);
    for (int i = 1; i <= holderCount; ++i) {
        store::SleutelRecord h;
        h.setGeldig(QStringLiteral("1"));
        h.setNaam(QStringLiteral("persoon %1").arg(random.bounded(100000)));
        h.setAdres(QStringLiteral("Straat %1").arg(i));
        h.setWoonplaats(QStringLiteral("Plaats %1").arg(i % 97));
        h.setTelefoon(QStringLiteral("0%1").arg(100000000 + i));
        // Distinct for every i and always ten hex digits: i = 1 adds 7919 (0x1EEF) and gives
        // 1000001EEF, and even MaxHolders adds far too little to carry into the first digit.
        h.setSleutelCode(QStringLiteral("%1").arg(0x1000000000LL + i * 7919LL, 10, 16, QChar(u'0')).toUpper());
        h.setMatrixTekst(QStringLiteral("tekst %1").arg(i));
        QByteArray first(16, '\0'), second(16, '\0');
        for (int b = 0; b < 16; ++b) {
            // Example: first is 0xF0 and the two draws are 0xFF and 0x3C; their common bits 0x3C
            // lose those already in first, which leaves 0x0C for second.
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
        // The name is appended as it is, so `dir` must end in a slash.
        QFile f(dir + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write the data set");
    }
}

QByteArray readAll(const QString& path) {
    // A file that cannot be opened gives the same empty array as an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

namespace {

// Windows-1252's characters for 0x80..0x9F; the other bytes are their own code points.
constexpr char16_t High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                               0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                               0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// A text field into `to` without its trailing blanks and zero bytes; returns its length.
int decodeField(const char* from, int width, char16_t* to) {
    // Blanks inside the text stay; a field of nothing but padding ends at width 0 and leaves the
    // buffer untouched.
    while (width > 0 && (from[width - 1] == ' ' || from[width - 1] == '\0'))
        --width;
    for (int i = 0; i < width; ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // miss the table.
        const auto b = static_cast<unsigned char>(from[i]);
        to[i] = b >= 0x80 && b < 0xA0 ? High[b - 0x80] : char16_t(b);
    }
    return width;
}

qint64 fieldSum(const char* from, int width, char16_t* buffer) {
    const int n = decodeField(from, width, buffer);
    // A one-character field counts its character twice: "1" (49) gives 1 + 49 + 49 = 99. The test
    // for n > 0 keeps an empty field from reading buffer[-1].
    return n + (n > 0 ? buffer[0] + buffer[n - 1] : 0);
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

struct Field {
    int offset, width;
};
// The reader's code and name; the key holder's valid flag, name, address, town, phone, mobile
// and matrix text (the key code apart).
constexpr int ReaderLength = 128, HolderLength = 512;
constexpr Field ReaderTexts[] = {{0, 6}, {34, 20}};
// No width may exceed the 64 characters of baseline's buffer; the widest here is 58.
constexpr Field HolderTexts[] = {{0, 1}, {14, 30}, {44, 30}, {81, 21}, {102, 15}, {132, 15}, {175, 58}};
constexpr Field KeyCode{157, 10};
// Sixteen bytes a list, one bit a reader, so the second starts where the first ends: 291 + 16 =
// 307.
constexpr int FirstList = 291, SecondList = 307;

} // namespace

qint64 baseline(const QString& dir) {
    char16_t buffer[64];
    qint64 sum = 0;
    const QByteArray readers = readAll(dir + QStringLiteral("autonoom.bst"));
    // An incomplete record at the end is skipped: 300 bytes count as two readers.
    for (qsizetype at = 0; at + ReaderLength <= readers.size(); at += ReaderLength)
        for (const Field& f : ReaderTexts)
            sum += fieldSum(readers.constData() + at + f.offset, f.width, buffer);
    const QByteArray holders = readAll(dir + QStringLiteral("asleutel.bst"));
    for (qsizetype at = 0; at + HolderLength <= holders.size(); at += HolderLength) {
        const char* h = holders.constData() + at;
        for (const Field& f : HolderTexts)
            sum += fieldSum(h + f.offset, f.width, buffer);
        const int n = decodeField(h + KeyCode.offset, KeyCode.width, buffer);
        // An empty key code counts as valid, since all_of is true for an empty range.
        sum += int(std::all_of(buffer, buffer + n, isHexDigit));
        for (int j = 0; j < Readers; ++j) {
            // The lowest bit comes first: j = 10 is bit 4 of the list's second byte. The weights 1
            // and 2 keep the two lists apart in the sum.
            const int bit = 1 << (j % 8);
            sum += (h[FirstList + j / 8] & bit ? 1 : 0) + (h[SecondList + j / 8] & bit ? 2 : 0);
        }
    }
    return sum;
}

int holdersFrom(int argc, char** argv) {
    // The bound keeps argv[i + 1] a real argument, so a `--holders` in last place is passed over
    // and the default holds.
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--holders") {
            bool ok = false;
            const int n = QByteArray(argv[i + 1]).toInt(&ok);
            if (!ok || n < 1 || n > MaxHolders)
                qFatal("--holders expects 1 to %d", MaxHolders);
            return n;
        }
    return 10000;
}

} // namespace bench
