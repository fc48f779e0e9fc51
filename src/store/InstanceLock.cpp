#include "InstanceLock.h"

#include "Folders.h"
#include "RecordFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>

namespace store {

namespace {
// The locks this process holds, by file.
QSet<QString>& heldHere() {
    static QSet<QString> held;
    return held;
}
} // namespace

InstanceLock::InstanceLock(const QString& folder) : m_folder(folder), m_file(QDir(folder).filePath(LockFileName)) {
    // Age alone never makes a lock stale: a copy may run for weeks. A dead owner does.
    m_file.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() {
    if (m_file.isLocked())
        heldHere().remove(QDir(m_folder).filePath(LockFileName));
}

// A lock that names this process's own number but that this process does not hold was left by a
// copy that ended and whose number came round again (wine hands out the same few numbers; a
// container starts at the same one): its owner is gone.
bool InstanceLock::takeOverFromOwnNumber() {
    qint64 pid = 0;
    QString host, app;
    return m_file.error() == QLockFile::LockFailedError && !heldHere().contains(QDir(m_folder).filePath(LockFileName)) &&
           m_file.getLockInfo(&pid, &host, &app) && pid == QCoreApplication::applicationPid() &&
           host == lockHostName() && m_file.removeStaleLockFile();
}

QString lockHostName() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("COMPUTERNAME");
#else
    return QSysInfo::machineHostName();
#endif
}

Status InstanceLock::lock() {
    if (m_file.tryLock(0) || (takeOverFromOwnNumber() && m_file.tryLock(0))) {
        heldHere().insert(QDir(m_folder).filePath(LockFileName));
        return Status::ok();
    }
    if (heldElsewhere())
        return Status::fail(
            QStringLiteral("Torvane draait al op de map %1.").arg(fileLabel(QDir::cleanPath(m_folder))));
    return Status::fail(QStringLiteral("In de map %1 kan geen vergrendeling worden gemaakt.")
                            .arg(fileLabel(QDir::cleanPath(m_folder))));
}

QString lockFolder(const QString& appDir) {
    const QString folder = QDir::cleanPath(appDir);
    const QString base = baseFolderName(folder);
    return base.isEmpty() ? folder : folder + u'/' + base;
}

QString lockFolderOfDataDir(const QString& dataDir) {
    const QFileInfo data(QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath()));
    const QString parent = data.absolutePath();
    if (QFileInfo(parent).fileName().compare(QStringLiteral("bestanden"), Qt::CaseInsensitive) == 0)
        return parent;
    return data.absoluteFilePath();
}

} // namespace store
