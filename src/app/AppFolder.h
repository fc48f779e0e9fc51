#pragma once

#include "store/Status.h"

#include <QString>
#include <QStringList>

namespace app {

// Where the program keeps its data ("bestanden", "torvane.lock"), in this order:
// 1. `home` (--home DIR), when given;
// 2. the program's folder, when it holds "bestanden" (even one that cannot be written: existing
//    data are never swapped for an empty data set) and the program was not installed there;
// 3. `userData` (the user's data folder for Torvane), when the program's folder cannot be written
//    or is a folder the program was installed into: an installed program's folder holds no data,
//    also not when root could write there (on Windows: any folder under a Program Files folder);
// 4. `buildHome` for a program in its build folder (`buildOutput`), else the program's folder.
struct AppFolderPlaces {
    QString home;
    QString programDir;
    bool programWritable = false;
    QStringList installDirs;  // where the program is installed: the install prefix's bin, /usr/bin, ...
    QStringList installTrees; // folders all of whose sub-folders hold installed programs (Program Files)
    // Where Windows redirected an old program's writes to its folder under Program Files
    // (%LOCALAPPDATA%\VirtualStore\...); empty elsewhere.
    QString redirected;
    QString userData;
    QString buildOutput;
    QString buildHome;
};
QString applicationFolder(const AppFolderPlaces& places);

// Whether `dir` is a folder the program is installed into: one of `installDirs`, or a "bin" beside
// the "share" of an installation (which holds the program's desktop entry).
bool isInstalledFolder(const QString& dir, const QStringList& installDirs, const QStringList& installTrees = {});

// The Dutch notice for a "bestanden" in an installed program's folder (or where Windows redirected
// it), which is not used: where it is and how to move it. Empty when there is none, or when it has been said before (the user's
// data folder has its "bestanden" since).
QString installedDataNotice(const AppFolderPlaces& places);

// Refuses a --home whose parent folder does not exist: a typo must not start on an empty data set.
store::Status checkHome(const QString& home);
// Makes the application folder when it is not there; fails with a Dutch message that names it.
store::Status makeAppFolder(const QString& appDir);

// The system's own places (SystemFolders*.cpp, one per system):
// the user's data folder for Torvane: "torvane" in the XDG data home (~/.local/share), on Windows
// %APPDATA%\Torvane;
QString userDataFolder();
// installTrees and redirected for places.programDir (nothing to add on Linux).
void addSystemPlaces(AppFolderPlaces& places);

} // namespace app
