#include "TextCodec.h"

#include <array>
#include <cstring>

namespace store {
namespace {

// 0x80..0x9F; the unassigned codes map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives -1 for a character outside the code page. U+0080 is such a one: byte 0x80 means the euro
// sign.
int encodeChar(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

// Whether a byte has its high bit set: only such a byte can decode to more than itself widened.
bool anyHigh(const char* bytes, int width) {
    quint64 all = 0;
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, sizeof word);
        all |= word;
    }
    for (; i < width; ++i)
        all |= quint8(bytes[i]);
    return all & 0x8080808080808080ULL;
}

// The characters of 0x80..0x9F over their widened bytes.
void mendHigh(const char* bytes, int width, QChar* to) {
    for (int i = 0; i < width; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 && b < 0xA0)
            to[i] = QChar(kHigh[b - 0x80]);
    }
}
} // namespace

// Widened by Qt's Latin-1 conversion, which is quick on long runs; Windows-1252 differs from
// Latin-1 only in 0x80..0x9F.
QString decodeText(const char* bytes, int width) {
    QString out = QString::fromLatin1(bytes, width);
    if (anyHigh(bytes, width))
        mendHigh(bytes, width, out.data()); // once: indexing a QString checks its sharing per character
    return out;
}

void appendText(QString& out, const char* bytes, int width) {
    const qsizetype at = out.size();
    out.append(QLatin1StringView(bytes, width));
    if (anyHigh(bytes, width))
        mendHigh(bytes, width, out.data() + at);
}

QByteArray encodeText(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    encodeText(text, out.data());
    return out;
}

// One byte per UTF-16 unit, so a character stored as a surrogate pair becomes two '?'.
void encodeText(QStringView text, char* to) {
    for (QChar c : text) {
        const int b = encodeChar(c.unicode());
        *to++ = b < 0 ? '?' : char(b);
    }
}

bool isRepresentable(QChar c) {
    return encodeChar(c.unicode()) >= 0;
}

namespace {
const std::array<quint8, 256>& lowerTable() {
    static const std::array<quint8, 256> table = [] {
        std::array<quint8, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const int lower = encodeChar(decodeText(&c, 1).at(0).toLower().unicode());
            // Byte 0x9F (U+0178) has its small letter at 0xFF; a byte whose small letter the page
            // lacks stays as it is.
            t[b] = quint8(lower < 0 ? b : lower);
        }
        return t;
    }();
    return table;
}
} // namespace

quint8 lowerByte(quint8 byte) {
    return lowerTable()[byte];
}

void lowerInPlace(char* bytes, qsizetype n) {
    const std::array<quint8, 256>& table = lowerTable();
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = char(table[quint8(bytes[i])]);
}

// On false, `bytes` holds what was converted before the failing character.
bool lowerBytes(const QString& text, QByteArray* bytes) {
    bytes->clear();
    for (QChar c : text) {
        const int b = encodeChar(c.unicode());
        if (b < 0)
            return false;
        bytes->append(char(lowerByte(quint8(b))));
    }
    return true;
}

} // namespace store
