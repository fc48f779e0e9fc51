#include "FileSystem.h"

#include "FileFaults.h"
#include "RecordFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store::fs {

namespace {

constexpr qint64 Chunk = 64 * 1024;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The permissions a new version of `path` gets: those of the file it replaces, else those a
// newly created file would get.
mode_t modeFor(const QString& path) {
    struct stat st;
    if (::stat(native(path).constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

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
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

Kind kindOf(const QString& path) {
    struct stat st;
    if (::lstat(native(path).constData(), &st) != 0)
        return errno == ENOENT ? Kind::Missing : Kind::Unknown;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

bool removeFile(const QString& path) {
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
    QByteArray name = native(path + QStringLiteral(".XXXXXX"));
    const int fd = faults::step() ? ::mkostemp(name.data(), O_CLOEXEC) : -1;
    if (fd < 0) {
        why = lastError();
        return {};
    }
    const QString temporary = QFile::decodeName(name);
    bool ok = ::fchmod(fd, modeFor(path)) == 0 && writeAll(fd, content) && faults::step() && ::fsync(fd) == 0;
    if (!ok)
        why = lastError();
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = lastError();
    }
    struct stat st;
    if (ok && (::stat(name.constData(), &st) != 0 || st.st_size != content.size())) {
        ok = false;
        why = QStringLiteral("het nieuwe bestand is onvolledig geschreven");
    }
    if (ok)
        return temporary;
    (void)removeFile(temporary);
    return {};
}

Status readRegularFile(const QString& path, QByteArray& content, bool missingIsEmpty, qint64 maxBytes) {
    content.clear();
    const auto refuse = [&](const QString& why) {
        return Status::fail(QStringLiteral("Het bestand %1 kan niet worden gelezen: %2").arg(fileLabel(path), why));
    };
    struct stat st;
    if (::lstat(native(path).constData(), &st) != 0)
        return errno == ENOENT && missingIsEmpty ? Status::ok() : refuse(lastError());
    // No blocking open on a pipe, no terminal taken over.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(errno == ENOENT ? QStringLiteral("het is een koppeling naar iets dat niet bestaat")
                                      : lastError());
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(S_ISDIR(st.st_mode) ? QStringLiteral("het is een map, geen bestand")
                                          : QStringLiteral("het is geen gewoon bestand"));
    }
    const qint64 wanted = std::min<qint64>(st.st_size, maxBytes);
    content.resize(wanted);
    qint64 got = 0;
    QString why;
    while (got < wanted && why.isEmpty()) {
        const ssize_t n = faults::step() ? ::read(fd, content.data() + got, size_t(std::min(Chunk, wanted - got))) : -1;
        if (n < 0 && errno != EINTR)
            why = lastError();
        else if (n == 0)
            why = QStringLiteral("%1 van %2 bytes gelezen").arg(got).arg(wanted);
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

} // namespace store::fs
