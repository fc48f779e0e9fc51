#include "Record.h"

#include "TextCodec.h"

namespace store {

void Record::setBytes(const QByteArray& bytes) {
    m_bytes.fill('\0');
    setRaw(0, length(), bytes);
}

QString Record::text(int offset, int width) const {
    return decodeText(m_bytes.constData() + offset, width);
}

void Record::setText(int offset, int width, const QString& value) {
    QByteArray encoded = encodeText(value.left(width));
    encoded.append(QByteArray(width - encoded.size(), ' '));
    setRaw(offset, width, encoded);
}

qint16 Record::int16(int offset) const {
    return qint16(quint16(quint8(m_bytes[offset])) | quint16(quint8(m_bytes[offset + 1])) << 8);
}

void Record::setInt16(int offset, qint16 value) {
    const auto u = quint16(value);
    m_bytes[offset] = char(u & 0xFF);
    m_bytes[offset + 1] = char(u >> 8);
}

void Record::setRaw(int offset, int width, const QByteArray& value) {
    const int n = int(std::min<qsizetype>(width, value.size()));
    for (int i = 0; i < n; ++i)
        m_bytes[offset + i] = value[i];
}

} // namespace store
