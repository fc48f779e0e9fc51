#include "AppFolder.h"

#include "store/Folders.h"
#include "store/RecordFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool oldDataInInstalledFolder(const AppFolderPlaces& p) {
    return p.home.isEmpty() && !store::baseFolderName(p.programDir).isEmpty() &&
           isInstalledFolder(p.programDir, p.installDirs);
}

} // namespace

bool isInstalledFolder(const QString& dir, const QStringList& installDirs) {
    for (const QString& installed : installDirs)
        if (sameFolder(dir, installed))
            return true;
    const QDir bin(dir);
    return bin.dirName() == QStringLiteral("bin") &&
           QFileInfo::exists(bin.filePath(QStringLiteral("../share/applications/torvane.desktop")));
}

QString applicationFolder(const AppFolderPlaces& p) {
    if (!p.home.isEmpty())
        return p.home;
    const bool installed = isInstalledFolder(p.programDir, p.installDirs);
    if (!installed && !store::baseFolderName(p.programDir).isEmpty())
        return p.programDir;
    if ((installed || !p.programWritable) && !p.userData.isEmpty())
        return p.userData;
    if (!p.buildOutput.isEmpty() && sameFolder(p.programDir, p.buildOutput))
        return p.buildHome;
    return p.programDir;
}

QString installedDataNotice(const AppFolderPlaces& p) {
    if (!oldDataInInstalledFolder(p) || p.userData.isEmpty() || !store::baseFolderName(p.userData).isEmpty())
        return {};
    const QString old = QDir::cleanPath(QDir(p.programDir).filePath(store::baseFolderName(p.programDir)));
    const QString now = QDir::cleanPath(p.userData);
    return QStringLiteral("In %1 staan gegevens van Torvane. Die worden niet meer gebruikt: in de map waarin het "
                          "programma is geïnstalleerd horen geen gegevens.\n"
                          "Torvane werkt nu met %2.\n\n"
                          "Om de oude gegevens te gebruiken: sluit Torvane, haal de nieuwe, lege map %3 weg en "
                          "verplaats de oude:\n    mv '%4' '%5/'\n"
                          "Of start Torvane met --home en een map van uzelf waarin u \"bestanden\" zet.")
        .arg(store::fileLabel(old), store::fileLabel(now), store::fileLabel(now + QStringLiteral("/bestanden")), old,
             now);
}

store::Status checkHome(const QString& home) {
    if (home.isEmpty())
        return store::Status::ok();
    const QFileInfo info(QDir::cleanPath(QDir(home).absolutePath()));
    if (info.isDir() || QFileInfo(info.absolutePath()).isDir())
        return store::Status::ok();
    return store::Status::fail(QStringLiteral("De map %1 bij --home bestaat niet, en de map erboven ook niet. "
                                              "Controleer de naam; Torvane start niet.")
                                   .arg(store::fileLabel(QDir::toNativeSeparators(info.absoluteFilePath()))));
}

store::Status makeAppFolder(const QString& appDir) {
    if (QDir().mkpath(appDir) && QFileInfo(appDir).isDir())
        return store::Status::ok();
    const QString name = store::fileLabel(QDir::toNativeSeparators(appDir));
    return store::Status::fail(
        QFileInfo(appDir).exists()
            ? QStringLiteral("%1 is een bestand, geen map: daar kan Torvane zijn gegevens niet bewaren. Torvane start "
                             "niet.")
                  .arg(name)
            : QStringLiteral("De map %1 kan niet worden aangemaakt: de map erboven is niet te beschrijven. Torvane "
                             "start niet.")
                  .arg(name));
}

QString userDataFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/torvane");
}
