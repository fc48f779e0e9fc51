#pragma once

#include <QByteArray>
#include <QString>

namespace store {

// Single-byte Windows-1252, the code page of the record files. Every byte decodes to one
// character and back, so fields (zero bytes and the five unassigned codes included) survive a
// read and a write unchanged. Characters the code page lacks are written as '?'.
QString decodeText(const char* bytes, int width);
// The same appended to `out`, for passes that build one long text.
void appendText(QString& out, const char* bytes, int width);
QByteArray encodeText(const QString& text);
// The same into `to`, which takes text.size() bytes.
void encodeText(QStringView text, char* to);
bool isRepresentable(QChar c);
// The byte with its letter in lower case, so that field bytes can be searched ignoring case.
quint8 lowerByte(quint8 byte);
// Every byte of `bytes` through lowerByte.
void lowerInPlace(char* bytes, qsizetype n);
// `text` in lower case as Windows-1252 bytes; false when it holds a character the code page lacks
// (which then no field can contain).
bool lowerBytes(const QString& text, QByteArray* bytes);

} // namespace store
