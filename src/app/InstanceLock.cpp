#include "InstanceLock.h"

#include "store/RecordFile.h"

#include <QDir>

InstanceLock::InstanceLock(const QString& appDir)
    : m_appDir(appDir), m_file(QDir(appDir).filePath(QStringLiteral("torvane.lock"))) {
    // Age alone never makes a lock stale: a copy may run for weeks. A dead owner does.
    m_file.setStaleLockTime(0);
}

store::Status InstanceLock::lock() {
    if (m_file.tryLock(0))
        return store::Status::ok();
    if (m_file.error() == QLockFile::LockFailedError)
        return store::Status::fail(QStringLiteral("Torvane draait al op de map %1.\nDeze tweede start wordt beëindigd.")
                                       .arg(store::fileLabel(m_appDir)));
    return store::Status::fail(QStringLiteral("In de map %1 kan geen vergrendeling worden gemaakt; Torvane start niet.")
                                   .arg(store::fileLabel(m_appDir)));
}
