#include "backup/Backup.h"

#include "store/DataFiles.h"
#include "store/FileFaults.h"
#include "store/FileSystem.h"
#include "store/RecordFile.h"
#include "store/Records.h"
#include "store/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(backup::Backup)
};
} // namespace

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

bool isRealFolder(const QString& path) {
    return store::fs::kindOf(path) == store::fs::Kind::Folder;
}

bool existsNoFollow(const QString& path) {
    const store::fs::Kind kind = store::fs::kindOf(path);
    return kind != store::fs::Kind::Missing && kind != store::fs::Kind::Unknown;
}

// The moment in `reservekopie.txt`, which a time-zone or daylight-saving change does not move;
// invalid when the file is missing or unreadable.
QDateTime recordedTime(const QString& folder) {
    QByteArray text;
    if (!store::readDataFile(folder + TimeFileName, text, false, 256))
        return {};
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(text).trimmed(), Qt::ISODate);
    return time.isValid() && time.timeSpec() != Qt::LocalTime ? time.toLocalTime() : QDateTime();
}

bool newerFirst(const BackupInfo& a, const BackupInfo& b) {
    if (a.time != b.time)
        return a.time > b.time;
    if (a.sequence != b.sequence)
        return a.sequence > b.sequence;
    return a.name > b.name;
}

// Backups by name and recorded time, without opening their data files; never a link.
QList<BackupInfo> backupNames(const QString& dataDir) {
    QList<BackupInfo> out;
    const QString dir = backupsDir(dataDir);
    if (!isRealFolder(dir))
        return out;
    for (const QString& name : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        BackupInfo info;
        if (!parseName(name, &info) || !isRealFolder(dir + name))
            continue;
        if (const QDateTime recorded = recordedTime(dir + name + u'/'); recorded.isValid())
            info.time = recorded;
        out.append(info);
    }
    std::sort(out.begin(), out.end(), newerFirst);
    return out;
}

void countRecords(const QString& folder, BackupInfo* info) {
    info->readers = store::RecordFile::count(folder + store::ReaderFileName, store::AutonoomRecord::Length);
    info->keyHolders = store::RecordFile::count(folder + store::KeyHolderFileName, store::SleutelRecord::Length);
    QFile reason(folder + ReasonFileName);
    if (existsNoFollow(folder + ReasonFileName) && reason.open(QIODevice::ReadOnly))
        info->reason = QString::fromUtf8(reason.read(1024)).simplified(); // one line, whatever the file holds
}

// Writes a whole copy of `from` at `to`, synced before it counts as written.
Status copyFile(const QString& from, const QString& to) {
    QByteArray content;
    Status s = store::readDataFile(from, content, false);
    return s ? store::replaceFile(to, content) : s;
}

// Replaces `to` (a rename on Windows alone does not).
bool renamePath(const QString& from, const QString& to) {
    return store::fs::renameFile(from, to);
}

bool removePath(const QString& path) {
    return store::faults::step() && QFile::remove(path);
}

// What a backup folder may hold: the copies, the time, and a copy's temporary file.
bool madeByBackup(const QString& name) {
    return siteFiles().contains(name) || name == TimeFileName ||
           (name.startsWith(u'.') && name.contains(QStringLiteral(".torvane-")));
}

// Removes a backup folder that this program made: a real folder (never through a link) holding
// nothing but what a backup writes. Anything else in it keeps the folder.
bool removeBackupFolder(const QString& path) {
    if (!isRealFolder(path))
        return false;
    const QString folder = path + u'/';
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!madeByBackup(name) || store::fs::kindOf(folder + name) != store::fs::Kind::Regular)
            return false;
    }
    for (const QString& name : names)
        if (!QFile::remove(folder + name))
            return false;
    return QDir().rmdir(path);
}

// The clash number counts over both kinds, so the number orders the backups of one second.
QString freeName(const QString& dir, const QDateTime& now, Kind kind) {
    const QString stamp = now.toLocalTime().toString(TimeFormat);
    const auto taken = [&](const QString& suffix) {
        for (const QString& k : {QStringLiteral("-auto"), QStringLiteral("-hand")})
            if (existsNoFollow(dir + stamp + k + suffix) || existsNoFollow(dir + stamp + k + suffix + TempSuffix))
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
    for (const QString& name : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (name.endsWith(TempSuffix) && isBackupName(name.chopped(TempSuffix.size())))
            (void)removeBackupFolder(dir + name);
}

// The site's backups folder, made when missing; never a link, which would take the copies elsewhere.
Status backupsFolder(const QString& dataDir) {
    const QString dir = backupsDir(dataDir);
    if (Status s = store::checkFolderOf(dataDir + store::ReaderFileName); !s)
        return s;
    return store::makeFolder(dir);
}

// The time of a backup, as a moment: UTC in ISO 8601.
QByteArray timeText(const QDateTime& now) {
    return now.toUTC().toString(Qt::ISODate).toLatin1() + '\n';
}

// Copies the site's files into a new backup folder, written under a temporary name and renamed when complete.
Status writeBackup(const QString& dataDir, Kind kind, const QDateTime& now, QString* name, const QString& reason = {}) {
    if (Status s = backupsFolder(dataDir); !s)
        return Status::fail(Text::tr("De reservekopie kan niet worden gemaakt. %1").arg(s.message()));
    const QString dir = backupsDir(dataDir);
    removeUnfinished(dir);
    const QString chosen = freeName(dir, now, kind);
    const QString temp = dir + chosen + TempSuffix + u'/';
    if (Status s = store::makeFolder(temp); !s)
        return Status::fail(Text::tr("De reservekopie kan niet worden gemaakt. %1").arg(s.message()));
    Status s = store::replaceFile(temp + TimeFileName, timeText(now));
    if (s && !reason.isEmpty())
        s = store::replaceFile(temp + ReasonFileName, reason.toUtf8());
    for (const QString& file : siteFiles())
        if (s && existsNoFollow(dataDir + file))
            s = copyFile(dataDir + file, temp + file);
    if (!s) {
        (void)removeBackupFolder(dir + chosen + TempSuffix);
        return Status::fail(Text::tr("De reservekopie kan niet worden gemaakt. %1").arg(s.message()));
    }
    if (!renamePath(dir + chosen + TempSuffix, dir + chosen)) {
        (void)removeBackupFolder(dir + chosen + TempSuffix);
        return Status::fail(
            Text::tr("De reservekopie kan niet worden gemaakt: de map %1 kan niet worden hernoemd").arg(chosen));
    }
    *name = chosen;
    return Status::ok();
}

// Automatic backups beyond the newest KeptAutomatic go, except those in `keep`.
void removeOldAutomatic(const QString& dataDir, const QStringList& keep) {
    int automatic = 0;
    for (const BackupInfo& b : backupNames(dataDir))
        if (b.kind == Kind::Auto && ++automatic > KeptAutomatic && !keep.contains(b.name))
            (void)removeBackupFolder(backupsDir(dataDir) + b.name);
}

// The copies of a backup's files beside the site files they are to replace, by file name.
using Staged = QMap<QString, QString>;
// A backup's files as read for the restore; a file the backup lacks is absent.
using Contents = QMap<QString, QByteArray>;

void removeStaged(const Staged& staged) {
    for (const QString& path : staged)
        (void)removePath(path);
}

// Makes `file` of the site as it is in `source` (a backup folder): its staged copy moved over it,
// or, without one, written from the source; removed when the source lacks it.
bool putInPlace(const QString& source, const QString& dataDir, const QString& file, const Staged& staged) {
    const QString target = dataDir + file;
    if (!existsNoFollow(source + file))
        return !existsNoFollow(target) || removePath(target);
    if (staged.contains(file))
        return renamePath(staged[file], target);
    return copyFile(source + file, target).isOk();
}

// Every file of the backup read, and written beside its target under a temporary name; false
// with `why` set (and nothing left behind) when one cannot be.
bool stage(const QString& source, const QString& dataDir, Staged& staged, Contents& contents, QString& why) {
    for (const QString& file : siteFiles()) {
        if (!existsNoFollow(source + file))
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
        contents.insert(file, content);
    }
    return true;
}

// The journal of the renames, and of the removals of the site's files the backup lacks, in the
// form the start-up's recovery completes after a crash.
QByteArray journalText(const Staged& staged, const QString& dataDir) {
    QString text;
    for (const QString& file : siteFiles())
        if (staged.contains(file))
            text += QFileInfo(staged[file]).fileName() + u'\t' + file + u'\n';
        else if (existsNoFollow(dataDir + file))
            text += u'\t' + file + u'\n';
    return text.toUtf8();
}

// Whether the site's files equal what the backup held, byte for byte; why not, if they do not
// or cannot be read to tell.
Status compareWithBackup(const QString& dataDir, const Contents& contents) {
    QStringList differ;
    for (const QString& file : siteFiles()) {
        QByteArray now;
        const bool present = existsNoFollow(dataDir + file);
        if (present && contents.contains(file))
            if (const Status read = store::readDataFile(dataDir + file, now, false); !read)
                return Status::fail(Text::tr("het terugzetten kan niet worden gecontroleerd. %1").arg(read.message()));
        if (present != contents.contains(file) || now != contents.value(file))
            differ << file;
    }
    if (differ.isEmpty())
        return Status::ok();
    return Status::fail(Text::tr("%1 daarna niet gelijk aan de reservekopie").arg(differ.join(QStringLiteral(", "))));
}

} // namespace

QStringList siteFiles() {
    return {store::ReaderFileName, store::KeyHolderFileName, store::ImageFileName};
}

QString kindText(Kind kind) {
    return kind == Kind::Hand ? Text::tr("met de hand") : QStringLiteral("automatisch");
}

QString backupsDir(const QString& dataDir) {
    return dataDir + BackupFolderName + u'/';
}

bool isBackupName(const QString& name) {
    BackupInfo info;
    return parseName(name, &info);
}

Status makeBackup(const QString& dataDir, Kind kind, QString* name, const QDateTime& now, const QString& reason) {
    QString chosen;
    if (Status s = writeBackup(dataDir, kind, now, &chosen, reason); !s)
        return s;
    if (kind == Kind::Auto)
        removeOldAutomatic(dataDir, {chosen});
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
    if (!parseName(name, info) || !isRealFolder(backupsDir(dataDir)) || !isRealFolder(backupsDir(dataDir) + name))
        return false;
    if (const QDateTime recorded = recordedTime(backupsDir(dataDir) + name + u'/'); recorded.isValid())
        info->time = recorded;
    countRecords(backupsDir(dataDir) + name + u'/', info);
    return true;
}

RestoreResult restoreBackup(const QString& dataDir, const QString& name) {
    RestoreResult result;
    BackupInfo info;
    const auto fail = [&](const QString& message) {
        result.status = Status::fail(message);
        return result;
    };
    if (!findBackup(dataDir, name, &info))
        return fail(Text::tr("Er is geen reservekopie '%1'").arg(name));
    const QString source = backupsDir(dataDir) + name + u'/';
    // A folder without the site's files would empty the site.
    if (!existsNoFollow(source + store::ReaderFileName) && !existsNoFollow(source + store::KeyHolderFileName))
        return fail(Text::tr("De reservekopie '%1' bevat geen autonoom.bst en geen asleutel.bst; er is niets "
                             "hersteld.")
                        .arg(name));
    // Not rotated yet: the rotation could take the very backup that is being restored.
    if (const Status s = writeBackup(dataDir, Kind::Auto, QDateTime::currentDateTime(), &result.safetyBackup,
                                     QStringLiteral("voor het terugzetten van %1").arg(name));
        !s)
        return fail(Text::tr("Er is niets hersteld. %1").arg(s.message()));
    const QString safety = backupsDir(dataDir) + result.safetyBackup + u'/';
    const QStringList files = siteFiles();
    const QString journal = dataDir + store::JournalFileName;

    Staged staged;
    Contents contents;
    QString why;
    bool ready = stage(source, dataDir, staged, contents, why);
    if (ready) {
        const Status s = store::replaceFile(journal, journalText(staged, dataDir));
        ready = s.isOk();
        why = s.message();
        if (!ready)
            removeStaged(staged);
    }
    if (!ready)
        return fail(Text::tr("Er is niets hersteld. %1").arg(why));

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
            Text::tr("Het bestand %1 kan niet worden vervangen; de reservekopie is niet teruggezet.").arg(files[i]);
        if (!result.notPutBack.isEmpty())
            message += Text::tr(" Niet in de oude toestand teruggezet: %1 (te vinden in de reservekopie %2).")
                           .arg(result.notPutBack.join(QStringLiteral(", ")), result.safetyBackup);
        return fail(message);
    }
    (void)removePath(journal); // one left behind is removed by the next start's recovery
    // Restored is what the files now hold, not what the steps reported.
    if (const Status same = compareWithBackup(dataDir, contents); !same)
        return fail(Text::tr("De reservekopie '%1' is teruggezet, maar %2. De toestand ervoor staat in de "
                             "reservekopie %3.")
                        .arg(name, same.message(), result.safetyBackup));
    removeOldAutomatic(dataDir, {name, result.safetyBackup});
    return result;
}

} // namespace backup
