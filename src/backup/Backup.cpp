#include "backup/Backup.h"

#include "store/DataFiles.h"
#include "store/FileFaults.h"
#include "store/RecordFile.h"
#include "store/Records.h"
#include "store/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

using store::Status;

namespace backup {

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd_HHmmss");
const QString TempSuffix = QStringLiteral(".tmp");

const QRegularExpression& namePattern() {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{6})-(auto|hand)(?:-([2-9]|[1-9]\\d+))?$"));
    return re;
}

bool parseName(const QString& name, BackupInfo* info) {
    const QRegularExpressionMatch m = namePattern().match(name);
    if (!m.hasMatch())
        return false;
    const QDateTime time = QDateTime::fromString(m.captured(1), TimeFormat);
    if (!time.isValid())
        return false;
    info->name = name;
    info->time = time;
    info->kind = m.captured(2) == QStringLiteral("hand") ? Kind::Hand : Kind::Auto;
    info->sequence = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    return true;
}

bool newerFirst(const BackupInfo& a, const BackupInfo& b) {
    if (a.time != b.time)
        return a.time > b.time;
    return a.sequence > b.sequence;
}

// Backups by name only, without opening their files.
QList<BackupInfo> backupNames(const QString& dataDir) {
    QList<BackupInfo> out;
    const QStringList names = QDir(backupsDir(dataDir)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        BackupInfo info;
        if (parseName(name, &info))
            out.append(info);
    }
    std::sort(out.begin(), out.end(), newerFirst);
    return out;
}

void countRecords(const QString& folder, BackupInfo* info) {
    info->readers = store::RecordFile::count(folder + store::ReaderFileName, store::AutonoomRecord::Length);
    info->keyHolders = store::RecordFile::count(folder + store::KeyHolderFileName, store::SleutelRecord::Length);
    QFile reason(folder + ReasonFileName);
    if (reason.open(QIODevice::ReadOnly))
        info->reason = QString::fromUtf8(reason.read(1024)).simplified(); // one line, whatever the file holds
}

// Writes a whole copy of `from` at `to`, synced before it counts as written.
Status copyFile(const QString& from, const QString& to) {
    QByteArray content;
    Status s = store::readDataFile(from, content, false);
    return s ? store::replaceFile(to, content) : s;
}

bool renamePath(const QString& from, const QString& to) {
    return store::faults::step() &&
           std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool removePath(const QString& path) {
    return store::faults::step() && QFile::remove(path);
}

// The clash number counts over both kinds, so the number orders the backups of one second.
QString freeName(const QString& dir, const QDateTime& now, Kind kind) {
    const QString stamp = now.toString(TimeFormat);
    const auto taken = [&](const QString& suffix) {
        for (const QString& k : {QStringLiteral("-auto"), QStringLiteral("-hand")})
            if (QFileInfo::exists(dir + stamp + k + suffix) || QFileInfo::exists(dir + stamp + k + suffix + TempSuffix))
                return true;
        return false;
    };
    QString suffix;
    for (int n = 2; taken(suffix); ++n)
        suffix = u'-' + QString::number(n);
    return stamp + (kind == Kind::Hand ? QStringLiteral("-hand") : QStringLiteral("-auto")) + suffix;
}

// Backups that a crash left half written; only one writer works on a site, so none is under way.
void removeUnfinished(const QString& dir) {
    for (const QString& name : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.endsWith(TempSuffix) && isBackupName(name.chopped(TempSuffix.size())))
            QDir(dir + name).removeRecursively();
}

void removeOldAutomatic(const QString& dataDir) {
    int automatic = 0;
    for (const BackupInfo& b : backupNames(dataDir))
        if (b.kind == Kind::Auto && ++automatic > KeptAutomatic)
            QDir(backupsDir(dataDir) + b.name).removeRecursively();
}

// The copies of a backup's files beside the site files they are to replace, by file name.
using Staged = QMap<QString, QString>;

void removeStaged(const Staged& staged) {
    for (const QString& path : staged)
        (void)removePath(path);
}

// Makes `file` of the site as it is in `source` (a backup folder): its staged copy moved over it,
// or, without one, written from the source; removed when the source lacks it.
bool putInPlace(const QString& source, const QString& dataDir, const QString& file, const Staged& staged) {
    const QString target = dataDir + file;
    if (!QFileInfo::exists(source + file))
        return !QFileInfo::exists(target) || removePath(target);
    if (staged.contains(file))
        return renamePath(staged[file], target);
    return copyFile(source + file, target).isOk();
}

// Every file of the backup written beside its target under a temporary name; false with `why`
// set (and nothing left behind) when one cannot be.
bool stage(const QString& source, const QString& dataDir, Staged& staged, QString& why) {
    for (const QString& file : siteFiles()) {
        if (!QFileInfo::exists(source + file))
            continue;
        QByteArray content;
        const Status read = store::readDataFile(source + file, content, false);
        const QString temporary = read ? store::writeTemporary(dataDir + file, content, why) : QString();
        if (!read)
            why = read.message();
        if (temporary.isEmpty()) {
            removeStaged(staged);
            return false;
        }
        staged.insert(file, temporary);
    }
    return true;
}

// The journal of the renames, in the form the start-up's recovery completes after a crash.
QByteArray journalText(const Staged& staged) {
    QString text;
    for (auto it = staged.cbegin(); it != staged.cend(); ++it)
        text += QFileInfo(it.value()).fileName() + u'\t' + it.key() + u'\n';
    return text.toUtf8();
}

} // namespace

QStringList siteFiles() {
    return {store::ReaderFileName, store::KeyHolderFileName, store::ImageFileName};
}

QString kindText(Kind kind) {
    return kind == Kind::Hand ? QStringLiteral("met de hand") : QStringLiteral("automatisch");
}

QString backupsDir(const QString& dataDir) {
    return dataDir + BackupFolderName + u'/';
}

bool isBackupName(const QString& name) {
    BackupInfo info;
    return parseName(name, &info);
}

Status makeBackup(const QString& dataDir, Kind kind, QString* name, const QDateTime& now, const QString& reason) {
    const QString dir = backupsDir(dataDir);
    if (!QDir().mkpath(dir))
        return Status::fail(QStringLiteral("De map %1 kan niet worden gemaakt").arg(store::fileLabel(dir)));
    removeUnfinished(dir);
    const QString chosen = freeName(dir, now, kind);
    const QString temp = dir + chosen + TempSuffix + u'/';
    if (!QDir().mkpath(temp))
        return Status::fail(QStringLiteral("De map %1 kan niet worden gemaakt").arg(store::fileLabel(temp)));
    for (const QString& file : siteFiles()) {
        if (!QFileInfo::exists(dataDir + file))
            continue;
        if (const Status s = copyFile(dataDir + file, temp + file); !s) {
            QDir(temp).removeRecursively();
            return Status::fail(QStringLiteral("De reservekopie kan niet worden gemaakt. %1").arg(s.message()));
        }
    }
    if (const Status s = reason.isEmpty() ? Status::ok() : store::replaceFile(temp + ReasonFileName, reason.toUtf8());
        !s) {
        QDir(temp).removeRecursively();
        return Status::fail(QStringLiteral("De reservekopie kan niet worden gemaakt. %1").arg(s.message()));
    }
    if (!renamePath(dir + chosen + TempSuffix, dir + chosen)) {
        QDir(temp).removeRecursively();
        return Status::fail(
            QStringLiteral("De reservekopie kan niet worden gemaakt: de map %1 kan niet worden hernoemd").arg(chosen));
    }
    if (kind == Kind::Auto)
        removeOldAutomatic(dataDir);
    if (name)
        *name = chosen;
    return Status::ok();
}

QList<BackupInfo> listBackups(const QString& dataDir) {
    QList<BackupInfo> out = backupNames(dataDir);
    for (BackupInfo& b : out)
        countRecords(backupsDir(dataDir) + b.name + u'/', &b);
    return out;
}

bool findBackup(const QString& dataDir, const QString& name, BackupInfo* info) {
    if (!parseName(name, info) || !QFileInfo(backupsDir(dataDir) + name).isDir())
        return false;
    countRecords(backupsDir(dataDir) + name + u'/', info);
    return true;
}

RestoreResult restoreBackup(const QString& dataDir, const QString& name) {
    RestoreResult result;
    BackupInfo info;
    if (!findBackup(dataDir, name, &info)) {
        result.status = Status::fail(QStringLiteral("Er is geen reservekopie '%1'").arg(name));
        return result;
    }
    const QString source = backupsDir(dataDir) + name + u'/';
    if (const Status s = makeBackup(dataDir, Kind::Auto, &result.safetyBackup, QDateTime::currentDateTime(),
                                    QStringLiteral("voor het terugzetten van %1").arg(name));
        !s) {
        result.status = Status::fail(QStringLiteral("Er is niets hersteld. %1").arg(s.message()));
        return result;
    }
    const QString safety = backupsDir(dataDir) + result.safetyBackup + u'/';
    const QStringList files = siteFiles();
    const QString journal = dataDir + store::JournalFileName;

    Staged staged;
    QString why;
    bool ready = stage(source, dataDir, staged, why);
    if (ready) {
        const Status s = store::replaceFile(journal, journalText(staged));
        ready = s.isOk();
        why = s.message();
        if (!ready)
            removeStaged(staged);
    }
    if (!ready) {
        result.status = Status::fail(QStringLiteral("Er is niets hersteld. %1").arg(why));
        return result;
    }

    for (qsizetype i = 0; i < files.size(); ++i) {
        if (putInPlace(source, dataDir, files[i], staged))
            continue;
        // Given up: the journal goes first, so that no recovery moves the rest in after all.
        (void)removePath(journal);
        for (qsizetype j = 0; j < i; ++j)
            if (!putInPlace(safety, dataDir, files[j], {}))
                result.notPutBack << files[j];
        removeStaged(staged);
        QString message =
            QStringLiteral("Het bestand %1 kan niet worden vervangen; de reservekopie is niet teruggezet.")
                .arg(files[i]);
        if (!result.notPutBack.isEmpty())
            message += QStringLiteral(" Niet in de oude toestand teruggezet: %1 (te vinden in de reservekopie %2).")
                           .arg(result.notPutBack.join(QStringLiteral(", ")), result.safetyBackup);
        result.status = Status::fail(message);
        return result;
    }
    (void)removePath(journal); // one left behind is removed by the next start's recovery
    return result;
}

} // namespace backup
