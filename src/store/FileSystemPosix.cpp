/*
 * Carries out the file operations with POSIX calls. A failing call leaves its reason in errno, and
 * lastError() puts it in words, so it has to be asked before another call changes errno.
 * writeTemporary builds a replacement with the rights of the file it will replace; renameFile can
 * then put it in place and syncFolder makes that last. Reading and appending test the open
 * descriptor, not only the name. JudgedLock holds one descriptor with a flock on it until its
 * destructor, and reads content and age from it.
 */
#include "FileSystem.h"

#include "FileFaults.h"
#include "RecordFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(store::FileSystemPosix)
};
} // namespace

namespace store::fs {

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

namespace {

constexpr qint64 Chunk = 64 * 1024;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

struct Ownership {
    mode_t mode;
    qint64 group; // -1: none
};

// The permissions and group a new version of `path` gets: those of the file it replaces; else
// those a new file gets, group-writable in the folder's group when the folder is, so that users
// who share a data set through a group can all write it.
Ownership ownershipFor(const QString& path) {
    struct stat st;
    // The mask 07777 drops the file type and keeps the permissions with setuid, setgid and sticky.
    if (::stat(native(path).constData(), &st) == 0)
        return {mode_t(st.st_mode & 07777), qint64(st.st_gid)};
    // The umask can only be read by setting it, so the next call puts it back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const SharedFolder shared = sharedFolder(QFileInfo(path).absolutePath());
    // With umask 022 a plain folder gives 0644; a group-writable one gives 0644 | 0660 = 0664.
    return {mode_t((0666 & ~mask) | (shared.groupWritable ? 0660 : 0)), shared.group};
}

// Gives a file just made its permissions and group; a group the user is not in stays as it is.
bool applyOwnership(int fd, const Ownership& o) {
    // The group goes first, because changing it may clear the setuid and setgid bits that fchmod
    // sets.
    if (o.group >= 0)
        (void)::fchown(fd, uid_t(-1), gid_t(o.group));
    return ::fchmod(fd, o.mode) == 0;
}

// Writes pieces of at most 64 KiB, each a step: 150000 bytes go as 65536, 65536 and 18928. After a
// short write the loop goes on from the bytes really taken.
bool writeAll(int fd, const QByteArray& content) {
    for (qint64 done = 0; done < content.size();) {
        const qint64 n = std::min(Chunk, content.size() - done);
        if (!faults::step()) {
            (void)!::write(fd, content.constData() + done, size_t(n / 2)); // a disk that fills up mid-write
            return false;
        }
        const ssize_t written = ::write(fd, content.constData() + done, size_t(n));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // write() sets no errno when it returns 0, and lastError() needs one.
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

Kind kindOf(const QString& path) {
    struct stat st;
    // Only ENOENT means missing. A folder that may not be searched gives Unknown, so a hidden file
    // is not taken for an absent one.
    if (::lstat(native(path).constData(), &st) != 0)
        return errno == ENOENT ? Kind::Missing : Kind::Unknown;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

QString storedName(const QString& path) {
    return QFileInfo(path).fileName();
}

bool removeFile(const QString& path) {
    // A failing step skips the unlink, so after a simulated crash the file stays.
    return faults::step() && ::unlink(native(path).constData()) == 0;
}

bool renameFile(const QString& from, const QString& to) {
    return faults::step() && ::rename(native(from).constData(), native(to).constData()) == 0;
}

// A rename is only lasting once the folder itself is synced.
void syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

bool syncDescriptor(int fd) {
    return ::fsync(fd) == 0;
}

QString writeTemporary(const QString& path, const QByteArray& content, QString& why) {
    // mkostemp fills in the last six characters of this buffer, so afterwards `name` is the real
    // name.
    QByteArray name = native(temporaryPath(path));
    const int fd = faults::step() ? ::mkostemp(name.data(), O_CLOEXEC) : -1;
    if (fd < 0) {
        why = lastError();
        return {};
    }
    const QString temporary = QFile::decodeName(name);
    // The chain stops at the first failure with its errno intact; `why` is taken before close()
    // can change it.
    bool ok = applyOwnership(fd, ownershipFor(path)) && writeAll(fd, content) && faults::step() && ::fsync(fd) == 0;
    if (!ok)
        why = lastError();
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = lastError();
    }
    struct stat st;
    if (ok && (::stat(name.constData(), &st) != 0 || st.st_size != content.size())) {
        ok = false;
        why = Text::tr("het nieuwe bestand is onvolledig geschreven");
    }
    // The clean-up below is a step as well, so after a Crash the half-made file stays behind.
    if (ok)
        return temporary;
    (void)removeFile(temporary);
    return {};
}

Status readRegularFile(const QString& path, QByteArray& content, bool missingIsEmpty, qint64 maxBytes) {
    content.clear();
    const auto refuse = [&](const QString& why) {
        return Status::fail(Text::tr("Het bestand %1 kan niet worden gelezen: %2").arg(fileLabel(path), why));
    };
    struct stat st;
    if (::lstat(native(path).constData(), &st) != 0)
        return errno == ENOENT && missingIsEmpty ? Status::ok() : refuse(lastError());
    if (S_ISLNK(st.st_mode))
        return refuse(Text::tr("het is een symbolische koppeling; zet er het bestand zelf neer"));
    // No blocking open on a pipe, no terminal taken over, no link swapped in since the look above.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return refuse(lastError());
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(S_ISDIR(st.st_mode) ? Text::tr("het is een map, geen bestand")
                                          : Text::tr("het is geen gewoon bestand"));
    }
    // A file cut to what fits would lose its tail at the next write; it is not read at all.
    if (st.st_size > maxBytes) {
        ::close(fd);
        return refuse(tooLarge(st.st_size, maxBytes));
    }
    // The size is settled here: bytes added later are not read, and a file that shrinks makes
    // read() return 0, which is refused.
    const qint64 wanted = st.st_size;
    content.resize(wanted);
    qint64 got = 0;
    QString why;
    // An interrupted read matches none of the branches and goes round again; an empty file never
    // enters the loop.
    while (got < wanted && why.isEmpty()) {
        const ssize_t n = faults::step() ? ::read(fd, content.data() + got, size_t(std::min(Chunk, wanted - got))) : -1;
        if (n < 0 && errno != EINTR)
            why = lastError();
        else if (n == 0)
            why = Text::tr("%1 van %2 bytes gelezen").arg(got).arg(wanted);
        else if (n > 0)
            got += n;
    }
    ::close(fd);
    if (!why.isEmpty()) {
        content.clear();
        return refuse(why);
    }
    return Status::ok();
}

Status openForAppend(const QString& path, int& fd) {
    fd = -1;
    const auto refuse = [&](const QString& why) {
        return Status::fail(Text::tr("Het bestand %1 kan niet worden geschreven: %2").arg(fileLabel(path), why));
    };
    const Ownership fresh = ownershipFor(path);
    // The kernel takes the umask off this mode; applyOwnership below restores the group's write
    // right for a new file.
    fd = ::open(native(path).constData(),
                O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, fresh.mode);
    if (fd < 0)
        return refuse(lastError());
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        return refuse(Text::tr("het is geen gewoon bestand"));
    }
    // Only a file this call made gets the folder's sharing; one that was there keeps its own.
    if (st.st_size == 0 && st.st_uid == ::geteuid())
        (void)applyOwnership(fd, fresh);
    return Status::ok();
}

SharedFolder sharedFolder(const QString& folder) {
    struct stat st;
    if (::stat(native(folder).constData(), &st) != 0 || !(st.st_mode & S_IWGRP))
        return {};
    return {true, qint64(st.st_gid)};
}

Status makeFolder(const QString& path) {
    // Drops a slash at the end: with it lstat would follow a link, and absolutePath() would give
    // the folder itself and not its parent.
    const QString clean = QDir::cleanPath(path);
    const auto refuse = [&](const QString& why) {
        return Status::fail(
            Text::tr("De map %1 kan niet worden gemaakt: %2").arg(fileLabel(QDir::toNativeSeparators(clean)), why));
    };
    struct stat st;
    if (::lstat(native(clean).constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return refuse(Text::tr("er staat een symbolische koppeling"));
        return S_ISDIR(st.st_mode) ? Status::ok() : refuse(Text::tr("er staat een bestand"));
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const SharedFolder shared = sharedFolder(QFileInfo(clean).absolutePath());
    // Makes only the last part of the path. With umask 022 it gets 0755, and 0775 when the parent
    // is group-writable.
    if (::mkdir(native(clean).constData(), 0777 & ~mask) != 0)
        return refuse(lastError());
    if (shared.groupWritable) {
        (void)::chown(native(clean).constData(), uid_t(-1), gid_t(shared.group));
        (void)::chmod(native(clean).constData(), (0777 & ~mask) | 0070);
    }
    return Status::ok();
}

JudgedLock::JudgedLock(const QString& path) : m_path(path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_state = errno == ENOENT ? State::Missing : State::Unopened;
        return;
    }
    m_handle = fd;
    struct stat st;
    // LOCK_NB answers at once where a plain flock would wait for the holder. A failure of either
    // call counts as Held.
    m_state = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 ? State::Judged : State::Held;
}

JudgedLock::~JudgedLock() {
    if (m_handle >= 0)
        ::close(int(m_handle));
}

QByteArray JudgedLock::content() const {
    QByteArray text(4096, '\0');
    const ssize_t n = ::pread(int(m_handle), text.data(), size_t(text.size()), 0);
    text.truncate(n > 0 ? n : 0);
    return text;
}

qint64 JudgedLock::ageSeconds() const {
    struct stat st;
    return ::fstat(int(m_handle), &st) == 0 ? QDateTime::currentSecsSinceEpoch() - st.st_mtime : -1;
}

bool JudgedLock::removeIfStillNamed(bool& noRights) const {
    struct stat held, named;
    if (::fstat(int(m_handle), &held) != 0)
        return false;
    const QByteArray path = native(m_path);
    // Inode and device together identify a file. When the path names another one, or nothing,
    // there is nothing left to remove and the answer is true.
    const bool same =
        ::stat(path.constData(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev;
    if (!same || ::unlink(path.constData()) == 0)
        return true;
    // Written only here, so the caller has to set it to false beforehand.
    noRights = errno == EACCES || errno == EPERM || errno == EROFS;
    return false;
}

bool torvaneRuns(qint64 pid) {
    // Signal 0 sends nothing and only tests whether the process exists; EPERM means it does, under
    // another user. Numbers of 0 and below would address process groups.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    // When the name cannot be read the process counts as Torvane.
    return !comm.open(QIODevice::ReadOnly) || comm.readAll().startsWith("torvane");
}

QString ownerName(const QString& path) {
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0)
        return QStringLiteral("onbekend");
    const passwd* pw = ::getpwuid(st.st_uid);
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(st.st_uid);
}

bool mayWriteIn(const QString& folder) {
    // AT_EACCESS tests the effective user, the one whose rights count when files are made.
    return ::faccessat(AT_FDCWD, native(folder).constData(), W_OK, AT_EACCESS) == 0;
}

} // namespace store::fs
