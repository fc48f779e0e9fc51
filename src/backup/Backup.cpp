#include "backup/Backup.h"

#include "store/DataFiles.h"
#include "store/RecordFile.h"
#include "store/Records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>

using store::Status;

namespace backup {

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd_HHmmss");
const QString TempSuffix = QStringLiteral(".tmp");
// Beside each site file during a restore, until it is moved over the file.
const QString RestoreSuffix = QStringLiteral(".herstel");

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
}

// Writes a whole copy of `from` at `to`, flushed to disk before it counts as written.
Status copyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return Status::fail(
            QStringLiteral("Het bestand %1 kan niet worden gelezen: %2").arg(store::fileLabel(from), in.errorString()));
    const QByteArray content = in.readAll();
    if (in.error() != QFile::NoError)
        return Status::fail(
            QStringLiteral("Het bestand %1 kan niet worden gelezen: %2").arg(store::fileLabel(from), in.errorString()));
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        return Status::fail(QStringLiteral("Het bestand %1 kan niet worden geschreven: %2")
                                .arg(store::fileLabel(to), out.errorString()));
    return Status::ok();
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

void removeOldAutomatic(const QString& dataDir) {
    int automatic = 0;
    for (const BackupInfo& b : backupNames(dataDir))
        if (b.kind == Kind::Auto && ++automatic > KeptAutomatic)
            QDir(backupsDir(dataDir) + b.name).removeRecursively();
}

// Takes the temporary files of a restore away again.
void removeTemporaries(const QString& dataDir) {
    for (const QString& file : siteFiles())
        QFile::remove(dataDir + file + RestoreSuffix);
}

// Makes `target` as it is in `source` (a backup folder): its copy moved over it, or removed
// when the source lacks it. The copy lies beside the target under the temporary name already
// when `staged` is set.
bool putInPlace(const QString& source, const QString& dataDir, const QString& file, bool staged, FileSteps& steps) {
    const QString target = dataDir + file;
    if (!QFileInfo::exists(source + file))
        return !QFileInfo::exists(target) || steps.remove(target);
    if (!staged && !copyFile(source + file, target + RestoreSuffix))
        return false;
    return steps.replace(target + RestoreSuffix, target);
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

bool FileSteps::replace(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool FileSteps::remove(const QString& path) {
    return QFile::remove(path);
}

Status makeBackup(const QString& dataDir, Kind kind, QString* name, const QDateTime& now) {
    const QString dir = backupsDir(dataDir);
    if (!QDir().mkpath(dir))
        return Status::fail(QStringLiteral("De map %1 kan niet worden gemaakt").arg(store::fileLabel(dir)));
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
    if (!QDir(dir).rename(chosen + TempSuffix, chosen)) {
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

RestoreResult restoreBackup(const QString& dataDir, const QString& name, FileSteps* steps) {
    FileSteps plain;
    FileSteps& step = steps ? *steps : plain;
    RestoreResult result;
    BackupInfo info;
    if (!findBackup(dataDir, name, &info)) {
        result.status = Status::fail(QStringLiteral("Er is geen reservekopie '%1'").arg(name));
        return result;
    }
    const QString source = backupsDir(dataDir) + name + u'/';
    if (const Status s = makeBackup(dataDir, Kind::Auto, &result.safetyBackup); !s) {
        result.status = Status::fail(QStringLiteral("Er is niets hersteld. %1").arg(s.message()));
        return result;
    }
    const QString safety = backupsDir(dataDir) + result.safetyBackup + u'/';

    for (const QString& file : siteFiles()) {
        if (!QFileInfo::exists(source + file))
            continue;
        if (const Status s = copyFile(source + file, dataDir + file + RestoreSuffix); !s) {
            removeTemporaries(dataDir);
            result.status = Status::fail(QStringLiteral("Er is niets hersteld. %1").arg(s.message()));
            return result;
        }
    }

    const QStringList files = siteFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (putInPlace(source, dataDir, files[i], true, step))
            continue;
        for (qsizetype j = 0; j < i; ++j)
            if (!putInPlace(safety, dataDir, files[j], false, step))
                result.notPutBack << files[j];
        removeTemporaries(dataDir);
        QString message =
            QStringLiteral("Het bestand %1 kan niet worden vervangen; de reservekopie is niet teruggezet.")
                .arg(files[i]);
        if (!result.notPutBack.isEmpty())
            message += QStringLiteral(" Niet in de oude toestand teruggezet: %1 (te vinden in de reservekopie %2).")
                           .arg(result.notPutBack.join(QStringLiteral(", ")), result.safetyBackup);
        result.status = Status::fail(message);
        return result;
    }
    return result;
}

} // namespace backup
