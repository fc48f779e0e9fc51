/*
 * Reads and writes fields in place in a record's fixed-length buffer, passing text through the
 * codec. A field setter touches only bytes of its own field, so the others keep what the file
 * held.
 */
#include "Record.h"

#include "TextCodec.h"

#include <algorithm>
#include <cstring>

namespace store {

void Record::setBytes(const char* data, qsizetype size) {
    const qsizetype n = std::clamp<qsizetype>(size, 0, length());
    char* to = m_bytes.data();
    std::memcpy(to, data, size_t(n));
    // Without this, a reused record would keep the tail of its earlier content after a shorter
    // read.
    std::memset(to + n, 0, size_t(length() - n));
}

QString Record::text(int offset, int width) const {
    return decodeText(m_bytes.constData() + offset, width);
}

void Record::setText(int offset, int width, QStringView value) {
    const qsizetype n = std::min<qsizetype>(width, value.size());
    char* to = m_bytes.data() + offset;
    encodeText(value.first(n), to);
    std::memset(to + n, ' ', size_t(width - n));
}

qint16 Record::int16(int offset) const {
    // The quint8 step stops a byte of 0x80 or more from sign-extending into the other half; 0x2C,
    // 0x01 gives 0x012C, or 300.
    return qint16(quint16(quint8(m_bytes[offset])) | quint16(quint8(m_bytes[offset + 1])) << 8);
}

void Record::setInt16(int offset, qint16 value) {
    const auto u = quint16(value);
    m_bytes[offset] = char(u & 0xFF);
    m_bytes[offset + 1] = char(u >> 8);
}

// Unlike setText, a value shorter than the field leaves the remaining bytes unchanged.
void Record::setRaw(int offset, int width, const QByteArray& value) {
    const auto n = size_t(std::clamp<qsizetype>(std::min<qsizetype>(width, value.size()), 0, length() - offset));
    std::memcpy(m_bytes.data() + offset, value.constData(), n);
}

QString shownText(QStringView field) {
    qsizetype end = field.indexOf(QChar(0));
    if (end < 0)
        end = field.size();
    while (end > 0 && field[end - 1] == u' ')
        --end;
    return field.first(end).toString();
}

QString shownText(const char* bytes, int width) {
    return decodeText(bytes, shownLength(bytes, width));
}

// The zero byte is sought before blanks are trimmed: "Jan", two blanks, a zero and leftovers give
// 3.
int shownLength(const char* bytes, int width) {
    const void* zero = std::memchr(bytes, 0, size_t(width));
    int end = zero ? int(static_cast<const char*>(zero) - bytes) : width;
    while (end > 0 && bytes[end - 1] == ' ')
        --end;
    return end;
}

} // namespace store
