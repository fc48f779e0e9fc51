#include "AppFolder.h"

#include <QDir>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace app {

namespace {

// A known folder by its id, not by its name: Windows names them in the user's language and lets
// them be moved.
QString knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    QString folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK)
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return folder;
}

} // namespace

QString userDataFolder() {
    const QString data = knownFolder(FOLDERID_RoamingAppData);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Torvane");
}

void addSystemPlaces(AppFolderPlaces& places) {
    for (REFKNOWNFOLDERID id : {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_ProgramFilesX64})
        if (const QString folder = knownFolder(id); !folder.isEmpty() && !places.installTrees.contains(folder))
            places.installTrees << folder;
    // An old program that wrote into its folder under Program Files without the right to wrote into
    // %LOCALAPPDATA%\VirtualStore\<that folder without its drive>.
    const QString store = knownFolder(FOLDERID_LocalAppData);
    const QString program = QDir::cleanPath(QDir(places.programDir).absolutePath());
    if (!store.isEmpty() && program.size() > 3 && program[1] == u':')
        places.redirected = store + QStringLiteral("/VirtualStore/") + program.mid(3);
}

} // namespace app
