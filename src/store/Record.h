#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace store {

// A fixed-length record as it lies on disk. A fresh record is all zero bytes; fields are read
// and written in place, so bytes no accessor touches keep what the file held.
class Record {
public:
    explicit Record(int length) : m_bytes(length, '\0') {}

    int length() const { return int(m_bytes.size()); }
    const QByteArray& bytes() const { return m_bytes; }
    void setBytes(const QByteArray& bytes) { setBytes(bytes.constData(), bytes.size()); }
    // From a place inside a whole file's content, without a copy of its own on the way.
    void setBytes(const char* data, qsizetype size); // padded with zeros or cut to the length
    void clear() { m_bytes.fill('\0'); }

    // Text: all `width` characters, padding included.
    QString text(int offset, int width) const;
    // Stored left-aligned, padded with blanks, cut after `width` characters.
    void setText(int offset, int width, QStringView value);

    quint8 byte(int offset) const { return quint8(m_bytes[offset]); }
    void setByte(int offset, quint8 value) { m_bytes[offset] = char(value); }

    qint16 int16(int offset) const;
    void setInt16(int offset, qint16 value);

    QByteArray raw(int offset, int width) const { return m_bytes.mid(offset, width); }
    // The same bytes in place, valid while the record is not changed.
    QByteArrayView rawView(int offset, int width) const { return QByteArrayView(m_bytes).sliced(offset, width); }
    void setRaw(int offset, int width, const QByteArray& value);

private:
    QByteArray m_bytes;
};

// A text field as the program shows it everywhere: up to its first zero byte (a field never
// written is empty), without its trailing blanks. Places that trim more do so themselves.
QString shownText(QStringView field);
// The same read in place from `width` bytes of a record.
QString shownText(const char* bytes, int width);
// How many of those bytes it shows.
int shownLength(const char* bytes, int width);

} // namespace store
