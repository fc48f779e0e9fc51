#pragma once

#include "Status.h"

#include <QByteArray>
#include <QString>

// The operating system's side of the safe file writes: what a file is, creating, syncing,
// renaming and removing files. One implementation per system, chosen when building
// (FileSystemPosix.cpp, FileSystemWindows.cpp). Every step passes faults::step().
namespace store::fs {

enum class Kind {
    Missing,
    Regular,
    Folder,
    Link,  // a symbolic link; on Windows also a junction or another name surrogate
    Other, // a device, a pipe, a socket
    Unknown,
};

// What is at `path`, a link not followed.
Kind kindOf(const QString& path);

// The last failure of a function below, in words for the user.
QString lastError();

bool removeFile(const QString& path);
// Renames `from` over `to`, replacing it, so that a crash leaves one of the two whole.
bool renameFile(const QString& from, const QString& to);
// Makes the renames in `folder` last (where the system needs that).
void syncFolder(const QString& folder);
// Makes what was written through an open file's descriptor last.
bool syncDescriptor(int fd);

// Writes `content` completely into a new file "<path>.XXXXXX" (six random characters), with the
// permissions of the file it will replace, synced; its path, or empty with `why` set.
QString writeTemporary(const QString& path, const QByteArray& content, QString& why);

// Reads the regular file at `path` whole, at most `maxBytes` (see store::readDataFile).
Status readRegularFile(const QString& path, QByteArray& content, bool missingIsEmpty, qint64 maxBytes);

} // namespace store::fs
