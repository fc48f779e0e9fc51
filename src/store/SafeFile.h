#pragma once

#include "Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Reading and replacing data files so that a full disk, a read error or a crash never leaves a
// file half written: new content goes to ".<name>.torvane-XXXXXX" beside the file, is written and
// synced completely, and only then renamed over the file. Every failure keeps the old file and
// says why in Dutch.
namespace store {

// Record numbers are 16-bit: no record file can use more records than this.
constexpr int MaxRecords = 32767;
constexpr qint64 MaxDataFileBytes = qint64(MaxRecords) * 1024;

// The journal of a change of several files in one folder, while it is under way.
inline const QString JournalFileName = QStringLiteral("torvane.journal");

// Reads the data file at `path` whole. Only a regular file is read; a symbolic link, a folder, a
// device or a pipe is refused, and so is a file above `maxBytes`, which is never read cut. A
// missing file reads as empty when `missingIsEmpty`.
Status readDataFile(const QString& path, QByteArray& content, bool missingIsEmpty, qint64 maxBytes = MaxDataFileBytes);
// A file the user names to be read (an image to decode, a CSV to import): through a link too, as
// the file it points to is the one meant; a pipe, a device or a file above `maxBytes` is refused.
Status readInputFile(const QString& path, QByteArray& content, qint64 maxBytes = MaxDataFileBytes);
// The reason a file of `size` bytes is refused, for messages of readers that look at the size first.
QString tooLarge(qint64 size, qint64 maxBytes = MaxDataFileBytes);

// Refuses a file whose folder is a symbolic link (a site's folder, a backup's), "bestanden" aside.
Status checkFolderOf(const QString& path);

// Refuses to write at `path` when it is a symbolic link (a write would land wherever it points)
// or something else than a regular file, when its folder is a link, and while the program runs
// read-only. A missing file may be written.
Status checkWriteTarget(const QString& path);

// Opens `path` to append to it, created when missing (see sharedFolder); refuses what
// checkWriteTarget refuses, without ever waiting on a pipe. `fd` is the open file on success.
Status openForAppend(const QString& path, int& fd);

// A folder whose group may write in it: what is made there is made so for that group too, so
// that users who share a data set through a group can all change it.
struct SharedFolder {
    bool groupWritable = false;
    gid_t group = gid_t(-1);
};
SharedFolder sharedFolder(const QString& folder);
// Makes the folder `path` (its parent exists), shared as its parent is; an existing folder is
// fine, a link or a file in its place is not.
Status makeFolder(const QString& path);

// Without write rights the program runs read-only: every write is refused with `why` (one
// message for every change). Empty: writing as usual.
void setReadOnly(const QString& why);
const QString& readOnlyReason();

// Where an output file (an export, a report) at `target` is written, its folder's links resolved;
// refused when it would lie among the data themselves: inside "bestanden" when `dataDir` lies in
// one, else inside `dataDir`. A link, a pipe or a device in its place is refused too.
Status resolveOutputTarget(const QString& target, const QString& dataDir, QString& resolved);
// resolveOutputTarget, then replaceFile on the place it gives.
Status writeOutputFile(const QString& target, const QString& dataDir, const QByteArray& content);

// Writes `content` completely into a new temporary file beside `path` (".<name>.torvane-XXXXXX",
// a name that recoverFolder knows) and syncs it; its path, or empty with `why` set. A failed
// temporary file is removed again.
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

// Finishes in `folder` what a crash interrupted: completes a journal left behind (its temporary
// files named in the form of this version or in the earlier "<name>.XXXXXX"), then removes
// temporary files of this version's form left by an unfinished write; nothing else. Each completed change adds a Dutch line to `done`.
// Call it only while holding the folder's lock, when nobody else is writing.
Status recoverFolder(const QString& folder, QStringList* done);

// recoverFolder on "bestanden" (`baseDir`) and on every site folder in it.
Status recoverDataSets(const QString& baseDir, QStringList* done);

} // namespace store
