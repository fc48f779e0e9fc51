/*
 * Decides which folder holds the program's data and prepares it. The choice works only on the
 * places passed in AppFolderPlaces, so it depends on those values and on what is on disk. A folder
 * counts as installed by its canonical path or by its position beside a "share", and that answer
 * steers both the choice of folder and the notice about old data. checkHome() belongs before
 * makeAppFolder(), because the latter creates missing parent folders as well and would hide a
 * mistyped path.
 */
#include "AppFolder.h"

#include "store/Folders.h"
#include "store/RecordFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// Gives the free functions below a tr() with the translation context app::AppFolder.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(app::AppFolder)
};
} // namespace

namespace app {

namespace {

bool sameFolder(const QString& a, const QString& b) {
    // canonicalFilePath() resolves links and is empty for a path that does not exist; without the
    // empty test, two missing folders would count as the same.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool under(const QString& dir, const QString& tree) {
    const QString cd = QFileInfo(dir).canonicalFilePath(), ct = QFileInfo(tree).canonicalFilePath();
    // The added slash keeps "/opt/app2" from counting as under "/opt/app"; the tree itself is not
    // under itself either.
    return !cd.isEmpty() && !ct.isEmpty() && cd.startsWith(ct + u'/', Qt::CaseInsensitive);
}

bool installed(const AppFolderPlaces& p) {
    return isInstalledFolder(p.programDir, p.installDirs, p.installTrees);
}

// The old "bestanden" of an installed program: in its folder, or where Windows redirected it.
QString oldDataOfInstalledFolder(const AppFolderPlaces& p) {
    if (!p.home.isEmpty() || !installed(p))
        return {};
    // The program's own folder goes first, so the redirected one is named only when the first
    // holds no data.
    for (const QString& folder : {p.programDir, p.redirected})
        if (!folder.isEmpty() && !store::baseFolderName(folder).isEmpty())
            return QDir::cleanPath(QDir(folder).filePath(store::baseFolderName(folder)));
    return {};
}

} // namespace

bool isInstalledFolder(const QString& dir, const QStringList& installDirs, const QStringList& installTrees) {
    for (const QString& installed : installDirs)
        if (sameFolder(dir, installed))
            return true;
    for (const QString& tree : installTrees)
        if (under(dir, tree))
            return true;
    const QDir bin(dir);
    // For example, "/opt/x/bin" counts when "/opt/x/share/applications/torvane.desktop" exists.
    return bin.dirName() == QStringLiteral("bin") &&
           QFileInfo::exists(bin.filePath(QStringLiteral("../share/applications/torvane.desktop")));
}

QString applicationFolder(const AppFolderPlaces& p) {
    if (!p.home.isEmpty())
        return p.home;
    const bool isInstalled = installed(p);
    if (!isInstalled && !store::baseFolderName(p.programDir).isEmpty())
        return p.programDir;
    // Without a user data folder the choice falls through to the build folder or the program's
    // folder, even when that is installed or not writable.
    if ((isInstalled || !p.programWritable) && !p.userData.isEmpty())
        return p.userData;
    if (!p.buildOutput.isEmpty() && sameFolder(p.programDir, p.buildOutput))
        return p.buildHome;
    return p.programDir;
}

QString installedDataNotice(const AppFolderPlaces& p) {
    const QString old = oldDataOfInstalledFolder(p);
    // Must be asked before a new data folder is made in userData, since its presence silences the
    // notice.
    if (old.isEmpty() || p.userData.isEmpty() || !store::baseFolderName(p.userData).isEmpty())
        return {};
    const QString now = QDir::cleanPath(p.userData);
#ifdef Q_OS_WIN
    const QString move =
        Text::tr("verplaats met de Verkenner de map %1 naar %2.").arg(store::fileLabel(old), store::fileLabel(now));
#else
    const QString move = Text::tr("verplaats de oude:\n    mv '%1' '%2/'").arg(old, now);
#endif
    // One arg() call with all four texts fills them in a single pass, so a "%1" inside a folder
    // name is left as it is.
    return Text::tr("In %1 staan gegevens van Torvane. Die worden niet meer gebruikt: in de map waarin het "
                    "programma is geïnstalleerd horen geen gegevens.\n"
                    "Torvane werkt nu met %2.\n\n"
                    "Om de oude gegevens te gebruiken: sluit Torvane, haal de nieuwe, lege map %3 weg en "
                    "%4\n"
                    "Of start Torvane met --home en een map van uzelf waarin u \"bestanden\" zet.")
        .arg(store::fileLabel(old), store::fileLabel(now), store::fileLabel(now + QStringLiteral("/bestanden")), move);
}

store::Status checkHome(const QString& home) {
    if (home.isEmpty())
        return store::Status::ok();
    const QFileInfo info(QDir::cleanPath(QDir(home).absolutePath()));
    // One missing level is accepted: for "/data/new", "/data" must exist.
    if (info.isDir() || QFileInfo(info.absolutePath()).isDir())
        return store::Status::ok();
    return store::Status::fail(Text::tr("De map %1 bij --home bestaat niet, en de map erboven ook niet. "
                                        "Controleer de naam; Torvane start niet.")
                                   .arg(store::fileLabel(QDir::toNativeSeparators(info.absoluteFilePath()))));
}

store::Status makeAppFolder(const QString& appDir) {
    // mkpath() also succeeds when the folder is already there.
    if (QDir().mkpath(appDir) && QFileInfo(appDir).isDir())
        return store::Status::ok();
    const QString name = store::fileLabel(QDir::toNativeSeparators(appDir));
    return store::Status::fail(
        QFileInfo(appDir).exists()
            ? Text::tr("%1 is een bestand, geen map: daar kan Torvane zijn gegevens niet bewaren. Torvane start "
                       "niet.")
                  .arg(name)
            : Text::tr("De map %1 kan niet worden aangemaakt: de map erboven is niet te beschrijven. Torvane "
                       "start niet.")
                  .arg(name));
}

} // namespace app
