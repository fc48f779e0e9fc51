#include "InstanceLock.h"

#include "Folders.h"
#include "RecordFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

// A lock still empty this long after it was made has lost its writer.
constexpr qint64 EmptyLockSeconds = 5;

// Whether a Torvane program runs as process `pid` of this computer. A number reused by another
// program after a restart is no Torvane.
bool torvaneRuns(qint64 pid) {
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return !comm.open(QIODevice::ReadOnly) || comm.readAll().startsWith("torvane");
}

QString folderLabel(const QString& folder) {
    return fileLabel(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

} // namespace

QString ownerName(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("onbekend");
    const passwd* pw = ::getpwuid(st.st_uid);
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(st.st_uid);
}

InstanceLock::InstanceLock(const QString& folder) : m_folder(folder), m_file(QDir(folder).filePath(LockFileName)) {
    // Age alone never makes a lock stale: a copy may run for weeks. A dead owner does.
    m_file.setStaleLockTime(0);
}

// Who wrote the lock open at `fd`, which this process holds locked: a process of this computer
// that still runs, one that is gone, or one of another computer.
InstanceLock::Owner InstanceLock::examine(int fd, QString& who) const {
    QByteArray text(4096, '\0');
    const ssize_t n = ::pread(fd, text.data(), size_t(text.size()), 0);
    text.truncate(n > 0 ? n : 0);
    const QList<QByteArray> lines = text.split('\n');
    bool numeric = false;
    const qint64 pid = lines.value(0).toLongLong(&numeric);
    const QString host = QString::fromUtf8(lines.value(2));
    who = QStringLiteral("gebruiker %1").arg(ownerName(m_file.fileName()));
    if (!numeric) {
        // Empty or cut short: only the moment between making and filling it is no crash.
        struct stat st;
        const bool young = ::fstat(fd, &st) == 0 && QDateTime::currentSecsSinceEpoch() - st.st_mtime < EmptyLockSeconds;
        return young ? Owner::Running : Owner::Gone;
    }
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
        who += QStringLiteral(" op de computer %1").arg(host);
        return Owner::OtherHost;
    }
    // A writer that runs holds the lock locked, and now this process holds it: the number is a
    // last check, for a writer that did not lock it.
    return torvaneRuns(pid) ? Owner::Running : Owner::Gone;
}

// Removes the lock file once it is known to be stale; false with `why` when it cannot go.
bool InstanceLock::removeStale(QString& why) {
    const QByteArray path = QFile::encodeName(m_file.fileName());
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT; // gone meanwhile: try again
    struct stat held, named;
    bool removed = false;
    // The writer of a lock holds it locked while it runs; whoever can lock it has the right to judge it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0) {
        QString who;
        Owner owner = examine(fd, who);
        if (owner == Owner::OtherHost && confirmTakeOver &&
            confirmTakeOver(QStringLiteral("De map %1 is vergrendeld door %2. Draait Torvane daar niet meer, dan kan "
                                           "deze vergrendeling worden overgenomen.\nOvernemen?")
                                .arg(folderLabel(m_folder), who)))
            owner = Owner::Gone;
        // Still the same file: another start may have replaced it meanwhile.
        if (owner == Owner::Gone) {
            const bool same = ::stat(path.constData(), &named) == 0 && named.st_ino == held.st_ino &&
                              named.st_dev == held.st_dev;
            removed = !same || ::unlink(path.constData()) == 0;
            if (!removed && (errno == EACCES || errno == EPERM || errno == EROFS))
                m_noRights = true;
            else if (!removed)
                why = QStringLiteral("de vergrendeling kan niet worden verwijderd");
        }
        if (owner == Owner::OtherHost)
            who += QStringLiteral("; draait Torvane daar niet meer, verwijder dan %1").arg(fileLabel(m_file.fileName()));
        if (owner != Owner::Gone)
            why = who;
    } else {
        why = QStringLiteral("gebruiker %1").arg(ownerName(m_file.fileName()));
    }
    ::close(fd);
    return removed;
}

Status InstanceLock::refusedHeld(const QString& who) {
    m_held = true;
    return Status::fail(QStringLiteral("Torvane draait al op de map %1 (%2).").arg(folderLabel(m_folder), who));
}

Status InstanceLock::refusedNoRights() {
    m_noRights = true;
    return Status::fail(QStringLiteral("In de map %1 mag u niet schrijven (eigenaar: %2), dus kan er geen "
                                       "vergrendeling worden gemaakt.")
                            .arg(folderLabel(m_folder), ownerName(m_folder)));
}

Status InstanceLock::lock() {
    m_held = m_noRights = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_file.tryLock(0))
            return Status::ok();
        // A copy that runs comes first: then the folder's rights do not matter.
        if (m_file.error() != QLockFile::LockFailedError) {
            if (m_file.error() == QLockFile::PermissionError ||
                ::faccessat(AT_FDCWD, QFile::encodeName(m_folder).constData(), W_OK, AT_EACCESS) != 0)
                return refusedNoRights();
            break;
        }
        QString who;
        if (!removeStale(who))
            return m_noRights ? refusedNoRights() : refusedHeld(who);
    }
    return Status::fail(QStringLiteral("In de map %1 kan geen vergrendeling worden gemaakt.").arg(folderLabel(m_folder)));
}

QString lockFolder(const QString& appDir) {
    const QString folder = QDir::cleanPath(appDir);
    const QString base = baseFolderName(folder);
    return base.isEmpty() ? folder : folder + u'/' + base;
}

QString lockFolderOfDataDir(const QString& dataDir) {
    const QString absolute = QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath());
    const QString real = QFileInfo(absolute).canonicalFilePath();
    const QFileInfo data(real.isEmpty() ? absolute : real);
    const QString parent = data.absolutePath();
    if (QFileInfo(parent).fileName().compare(QStringLiteral("bestanden"), Qt::CaseInsensitive) == 0)
        return parent;
    return data.absoluteFilePath();
}

} // namespace store
