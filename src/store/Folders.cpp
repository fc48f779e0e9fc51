#include "Folders.h"

#include "RecordFile.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace store {

Folders::Folders(const QString& appDir) {
    setAppDir(appDir);
}

void Folders::setAppDir(const QString& appDir) {
    m_appDir = QDir::cleanPath(QFileInfo(appDir.isEmpty() ? QDir::currentPath() : appDir).absoluteFilePath());
    if (!m_appDir.endsWith(u'/'))
        m_appDir += u'/';
}

QString Folders::dataDir(const QString& subDir) const {
    const QString name = subDir.trimmed().toLower();
    if (!checkFolderName(name))
        return {};
    return baseDir() + name + u'/';
}

Status checkFolderName(const QString& raw) {
    const QString name = raw.trimmed();
    const auto refuse = [&](const QString& why) {
        return Status::fail(QStringLiteral("De mapnaam \"%1\" kan niet worden gebruikt: %2").arg(name, why));
    };
    if (name.isEmpty())
        return Status::ok();
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return refuse(QStringLiteral("hij bevat een stuurteken."));
    if (name.contains(u'/') || name.contains(u'\\'))
        return refuse(QStringLiteral("hij mag geen / of \\ bevatten."));
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        return refuse(QStringLiteral("hij verwijst buiten de map \"bestanden\"."));
    if (name.size() >= 2 && name[1] == u':')
        return refuse(QStringLiteral("een stationsletter is niet toegestaan."));
    return Status::ok();
}

namespace {

enum class Kind { Folder, FileOrFolder };

// Whether `path` itself (a link not followed) is an entry of the kind asked for.
bool isEntry(const QString& path, Kind kind) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return kind == Kind::Folder ? S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && QFileInfo(path).isDir()) : true;
}

// The names in `folder`, or false when it cannot be listed (no read right, a share that hides it).
bool listFolder(const QString& folder, QStringList& names) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    while (const dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name != QStringLiteral(".") && name != QStringLiteral(".."))
            names << name;
    }
    ::closedir(dir);
    return true;
}

Status unlisted(const QString& folder) {
    return Status::fail(QStringLiteral("De map %1 kan niet worden gelezen (%2): Torvane ziet niet welke bestanden er "
                                       "staan en schrijft er daarom niets in.")
                            .arg(fileLabel(QDir::toNativeSeparators(QDir::cleanPath(folder))),
                                 QString::fromLocal8Bit(std::strerror(errno))));
}

// The entry of `folder` whose name matches `lowerName` ignoring case, preferring the exact name,
// which is found also in a folder that cannot be listed. Empty when there is none, or (`error`
// set) when the folder cannot be listed to look for another letter case.
QString findEntry(const QString& folder, const QString& lowerName, Kind kind, Status* error) {
    if (isEntry(QDir(folder).filePath(lowerName), kind))
        return lowerName;
    QStringList entries;
    if (!listFolder(folder, entries)) {
        // A folder that is not there holds nothing; the caller's making of it says what fails.
        if (error && errno != ENOENT)
            *error = unlisted(folder);
        return {};
    }
    for (const QString& e : entries)
        if (e.toLower() == lowerName && isEntry(QDir(folder).filePath(e), kind))
            return e;
    return {};
}

bool fixCase(const QString& folder, const QString& entry, const QString& lowerName, Status* error) {
    if (entry == lowerName)
        return true;
    QDir dir(folder);
    if (!dir.rename(entry, lowerName) && error)
        *error = Status::fail(
            QStringLiteral("%1 kan niet worden hernoemd naar \"%2\"").arg(fileLabel(dir.filePath(entry)), lowerName));
    return true;
}

} // namespace

bool bst_find(const QString& folder, const QString& name, Status* error) {
    const QString lowerName = name.trimmed().toLower();
    const QString entry = findEntry(folder, lowerName, Kind::Folder, error);
    if (entry.isEmpty())
        return false;
    return fixCase(folder, entry, lowerName, error);
}

bool findFileFixCase(const QString& folder, const QString& lowerName, Status* error) {
    const QString entry = findEntry(folder, lowerName, Kind::FileOrFolder, error);
    if (entry.isEmpty())
        return false;
    return fixCase(folder, entry, lowerName, error);
}

QString baseFolderName(const QString& appDir) {
    return findEntry(appDir, QStringLiteral("bestanden"), Kind::Folder, nullptr);
}

Status ensureSubFolder(const QString& folder, const QString& name, bool* found) {
    bool there = false;
    if (!found)
        found = &there;
    *found = false;
    Status status = checkFolderName(name);
    if (!status)
        return status;
    const QString lowerName = name.trimmed().toLower();
    Status renamed = Status::ok();
    // Unlisted, the folder may be there all the same: no second, empty one is made beside it.
    if ((*found = bst_find(folder, lowerName, &renamed)) || !renamed)
        return renamed;
    // Shared as "bestanden" is, so every user of its group can write the new site's files.
    if (!makeFolder(QDir(folder).filePath(lowerName)))
        return Status::fail(
            QStringLiteral("De map %1 kan niet worden aangemaakt.").arg(fileLabel(QDir(folder).filePath(lowerName))));
    return Status::ok();
}

} // namespace store
