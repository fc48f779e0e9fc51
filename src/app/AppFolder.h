#pragma once

#include <QString>

// Where the program keeps its data ("bestanden", "torvane.lock"), in this order:
// 1. `home` (--home DIR), when given;
// 2. the program's folder, when it holds "bestanden" (even one that cannot be written: existing
//    data are never swapped for an empty data set);
// 3. `userData` (the user's data folder for Torvane), when the program's folder cannot be written,
//    as for an installed program;
// 4. `buildHome` for a program in its build folder (`buildOutput`), else the program's folder.
struct AppFolderPlaces {
    QString home;
    QString programDir;
    QString userData;
    QString buildOutput;
    QString buildHome;
};
QString applicationFolder(const AppFolderPlaces& places);

// Where the single-instance lock goes: the application folder, or its "bestanden" when only
// that can be written (a shared data set beside an installed program).
QString lockFolder(const QString& appDir);

// The user's data folder for Torvane: "torvane" in the XDG data home (~/.local/share).
QString userDataFolder();
