#pragma once

#include "store/Status.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace backup {

inline const QString BackupFolderName = QStringLiteral("reservekopie");
// In each backup: the moment it was made, in UTC (ISO 8601), by which backups are ordered.
inline const QString TimeFileName = QStringLiteral("reservekopie.txt");
// Beside the site's files in a backup: why an automatic one was made ("voor een import"). A
// restore puts back the site's files only.
inline const QString ReasonFileName = QStringLiteral("reden.txt");
// Automatic backups beyond this many are removed, oldest first; backups by hand stay.
constexpr int KeptAutomatic = 20;

enum class Kind { Auto, Hand };

// One backup folder of a site, "JJJJ-MM-DD_UUMMSS-auto" or "-hand", "-2", "-3" after a clash.
struct BackupInfo {
    QString name;
    // When it was made, as local time: from its "reservekopie.txt", else (a backup of an earlier
    // version, or an unreadable file) its name read as local time.
    QDateTime time;
    Kind kind = Kind::Auto;
    int sequence = 1; // 1, or the clash number
    int readers = 0;
    int keyHolders = 0;
    QString reason; // "voor het verwijderen van lezer 3", ...; empty when none was given
};

// The files of a site that a backup holds, in the order a restore replaces them.
QStringList siteFiles();
QString kindText(Kind kind); // "automatisch" or "met de hand"
// The backups folder of a data folder (ending in '/').
QString backupsDir(const QString& dataDir);

// Whether `name` is a backup folder's name; refuses anything else, paths included.
bool isBackupName(const QString& name);

// Copies the site's files into a new backup folder, written under a temporary name and renamed
// when complete; the folder is named by `now` in local time and records it in UTC, with `reason`
// beside the files. After an automatic one, automatic backups beyond KeptAutomatic are removed:
// only folders a backup made, never through a link. `name` receives the folder's name.
store::Status makeBackup(const QString& dataDir, Kind kind, QString* name = nullptr,
                         const QDateTime& now = QDateTime::currentDateTime(), const QString& reason = {});

// The site's backups, newest first.
QList<BackupInfo> listBackups(const QString& dataDir);
// The backup `name`, with its record counts; false when there is no such backup.
bool findBackup(const QString& dataDir, const QString& name, BackupInfo* info);

struct RestoreResult {
    store::Status status = store::Status::ok();
    QString safetyBackup;   // the automatic backup of the state before the restore
    QStringList notPutBack; // files left in neither state after a failure
};

// Makes the site's files those of backup `name`: an automatic backup of the current state first,
// then every file of the backup written beside its target under a temporary name, and only then
// each moved over the current one (a file the backup lacks is removed). When a step fails, the
// files already replaced are put back from the automatic backup; `notPutBack` names any that
// could not be. The renames are listed in the folder's journal first, so a crash between them is
// finished by the next start's recovery. Success only when the site's files then equal the
// backup's byte for byte; the automatic backups are rotated after that, never the one restored.
RestoreResult restoreBackup(const QString& dataDir, const QString& name);

} // namespace backup
