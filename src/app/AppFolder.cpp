#include "AppFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The name of `dir`'s "bestanden" in whatever letter case it has; empty when there is none.
QString bestandenIn(const QString& dir) {
    const QStringList folders = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : folders)
        if (name.compare(QStringLiteral("bestanden"), Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString applicationFolder(const AppFolderPlaces& p) {
    if (!p.home.isEmpty())
        return p.home;
    if (!bestandenIn(p.programDir).isEmpty())
        return p.programDir;
    if (!QFileInfo(p.programDir).isWritable() && !p.userData.isEmpty())
        return p.userData;
    if (!p.buildOutput.isEmpty() && sameFolder(p.programDir, p.buildOutput))
        return p.buildHome;
    return p.programDir;
}

QString lockFolder(const QString& appDir) {
    if (QFileInfo(appDir).isWritable())
        return appDir;
    const QString base = bestandenIn(appDir);
    if (!base.isEmpty() && QFileInfo(QDir(appDir).filePath(base)).isWritable())
        return QDir(appDir).filePath(base);
    return appDir;
}

QString userDataFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/torvane");
}
