#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Writes `bytes` to `path`, creating folders on the way.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// A record of `length` bytes with `text` at `offset` and zeros elsewhere.
QByteArray recordWith(int length, int offset, const QByteArray& text);

} // namespace testsupport
