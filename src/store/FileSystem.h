#pragma once

#include "SafeFile.h"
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

// The name of the entry at `path` as its folder holds it: on Windows, whose names ignore letter
// case, perhaps in other letters than `path` gives.
QString storedName(const QString& path);

// The last failure of a function below, in words for the user.
QString lastError();

bool removeFile(const QString& path);
// Renames `from` over `to`, replacing it, so that a crash leaves one of the two whole.
bool renameFile(const QString& from, const QString& to);
// Makes the renames in `folder` last (where the system needs that).
void syncFolder(const QString& folder);
// Makes what was written through an open file's descriptor last.
bool syncDescriptor(int fd);

// Writes `content` completely into a new file at temporaryPath(path), with the permissions of the
// file it will replace, synced; its path, or empty with `why` set.
QString writeTemporary(const QString& path, const QByteArray& content, QString& why);

// Reads the regular file at `path` whole (see store::readDataFile; its folder is checked).
Status readRegularFile(const QString& path, QByteArray& content, bool missingIsEmpty, qint64 maxBytes);

// store::openForAppend, store::sharedFolder and store::makeFolder once their checks are done.
Status openForAppend(const QString& path, int& fd);
SharedFolder sharedFolder(const QString& folder);
Status makeFolder(const QString& path);

// A lock file opened to be judged, held against its writer and every other judge while this
// lives (flock on Linux; on Windows an open that also asks to delete it, which the open handle of
// a writer that runs refuses).
class JudgedLock {
public:
    enum class State {
        Missing,  // no such file (any more)
        Unopened, // it cannot be opened
        Held,     // its writer, or another judge, holds it
        Judged,   // this one holds it
    };
    explicit JudgedLock(const QString& path);
    ~JudgedLock();
    JudgedLock(const JudgedLock&) = delete;
    JudgedLock& operator=(const JudgedLock&) = delete;

    State state() const { return m_state; }
    QByteArray content() const; // its first 4 KiB
    qint64 ageSeconds() const;  // since it was last written; -1 when unknown
    // Removes it, unless the path names another file by now (another start made a new lock):
    // true both ways; false when it stays, with `noRights` when the user may not remove it.
    bool removeIfStillNamed(bool& noRights) const;

private:
    QString m_path;
    State m_state = State::Unopened;
    qintptr m_handle = -1;
};

// Whether a Torvane program runs as process `pid` of this computer (also one of another user's);
// a number reused by another program after a restart is no Torvane.
bool torvaneRuns(qint64 pid);
// The login name of the owner of `path`; "onbekend" when it cannot be told.
QString ownerName(const QString& path);
// Whether this user may make files in `folder`.
bool mayWriteIn(const QString& folder);

} // namespace store::fs
