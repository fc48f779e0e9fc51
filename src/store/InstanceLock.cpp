#include "InstanceLock.h"

#include "Folders.h"
#include "RecordFile.h"

#include <QDir>
#include <QFileInfo>

namespace store {

InstanceLock::InstanceLock(const QString& folder) : m_folder(folder), m_file(QDir(folder).filePath(LockFileName)) {
    // Age alone never makes a lock stale: a copy may run for weeks. A dead owner does.
    m_file.setStaleLockTime(0);
}

Status InstanceLock::lock() {
    if (m_file.tryLock(0))
        return Status::ok();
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
