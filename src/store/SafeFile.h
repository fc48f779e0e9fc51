#pragma once

#include "Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reading and replacing data files so that a full disk, a read error or a crash never leaves a
// file half written: new content goes to "<name>.XXXXXX" beside the file, is written and synced
// completely, and only then renamed over the file. Every failure keeps the old file and says why
// in Dutch.
namespace store {

// Record numbers are 16-bit: no record file can use more records than this.
constexpr int MaxRecords = 32767;
constexpr qint64 MaxDataFileBytes = qint64(MaxRecords) * 1024;

// The journal of a change of several files in one folder, while it is under way.
inline const QString JournalFileName = QStringLiteral("torvane.journal");

// Reads the data file at `path` whole, at most `maxBytes`. Only a regular file is read (a link
// to one is followed); a folder, a device, a pipe or a dangling link is refused. A missing file
// reads as empty when `missingIsEmpty`.
Status readDataFile(const QString& path, QByteArray& content, bool missingIsEmpty, qint64 maxBytes = MaxDataFileBytes);

// Refuses to write at `path` when it is a symbolic link (a write would land wherever it points)
// or something else than a regular file. A missing file may be written.
Status checkWriteTarget(const QString& path);

// Writes `content` completely into a new temporary file beside `path` ("<name>.XXXXXX", a name
// that recoverFolder knows) and syncs it; its path, or empty with `why` set. A failed temporary
// file is removed again.
QString writeTemporary(const QString& path, const QByteArray& content, QString& why);

// Replaces the file at `path` with `content`, or leaves it as it was.
Status replaceFile(const QString& path, const QByteArray& content);

struct FileChange {
    QString path;
    QByteArray content;
};

// Replaces files of one folder together: all new files are written completely, the intent goes
// into the folder's journal, the files are renamed into place and the journal is removed. A crash
// in between is finished by recoverFolder; a failure before the journal changes nothing.
Status replaceFiles(const QList<FileChange>& changes);

// Finishes in `folder` what a crash interrupted: completes a journal left behind, then removes
// temporary files left by an unfinished write. Each completed change adds a Dutch line to `done`.
// Call it only while holding the folder's lock, when nobody else is writing.
Status recoverFolder(const QString& folder, QStringList* done);

// recoverFolder on "bestanden" (`baseDir`) and on every site folder in it.
Status recoverDataSets(const QString& baseDir, QStringList* done);

} // namespace store
