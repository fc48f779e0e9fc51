#include "SafeFile.h"

#include "DataFiles.h"
#include "FileSystem.h"
#include "InstanceLock.h"
#include "RecordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace store {

namespace {

using fs::removeFile;
using fs::renameFile;
using fs::syncFolder;

QString systemError() {
    return fs::lastError();
}

QString notWritten(const QString& path, const QString& why) {
    return QStringLiteral("Het bestand %1 kan niet worden geschreven: %2.\nHet bestand is niet veranderd.")
        .arg(fileLabel(path), why);
}

const QString TemporaryMark = QStringLiteral(".torvane-");

// The temporary files an unfinished write leaves: ".<name>.torvane-" and six random characters,
// a name no user gives a copy of their own.
const QRegularExpression& temporaryName() {
    static const QRegularExpression re(QStringLiteral("^\\.[^/]+\\.torvane-[A-Za-z0-9]{6}$"));
    return re;
}

// The form earlier versions gave their temporary files, "<name>.XXXXXX": only ever taken from
// a journal, never looked for in a folder, where it may just as well be a user's own copy.
const QRegularExpression& earlierTemporaryName() {
    static const QRegularExpression re(QStringLiteral("^[^/]+\\.(bst|hex|journal)\\.[A-Za-z0-9]{6}$"));
    return re;
}

bool isTemporaryOf(const QString& temporary, const QString& target) {
    if (temporaryName().match(temporary).hasMatch())
        return temporary.startsWith(u'.' + target + TemporaryMark) &&
               temporary.size() == target.size() + TemporaryMark.size() + 7;
    return earlierTemporaryName().match(temporary).hasMatch() && temporary.startsWith(target + u'.') &&
           temporary.size() == target.size() + 7;
}

// A journal line: the temporary file, a tab, the file it replaces; plain names in one folder. No
// temporary file: the file is to be removed (a restore of a backup that lacks it).
bool journalEntry(const QString& line, QString& temporary, QString& target) {
    const QStringList parts = line.split(u'\t');
    if (parts.size() != 2)
        return false;
    temporary = parts[0];
    target = parts[1];
    return (temporary.isEmpty() || isTemporaryOf(temporary, target)) && !target.isEmpty() && !target.contains(u'/') &&
           target != QStringLiteral("..") && !target.startsWith(u'.');
}

bool existsNoFollow(const QString& path) {
    return fs::kindOf(path) != fs::Kind::Missing;
}

struct Entry {
    QString temporary, target;
};

// Renames what a journal's change still has to rename, then removes the journal.
Status finishChange(const QString& folder, const QList<Entry>& entries, QStringList* done) {
    QStringList targets;
    for (const Entry& e : entries) {
        targets << e.target;
        if (e.temporary.isEmpty()) {
            if (existsNoFollow(folder + e.target) && !removeFile(folder + e.target))
                return Status::fail(QStringLiteral("Een onderbroken wijziging in %1 kan niet worden afgemaakt: %2 "
                                                   "kan niet worden verwijderd (%3).")
                                        .arg(fileLabel(folder), fileLabel(folder + e.target), systemError()));
            continue;
        }
        // A temporary file that is gone has been renamed already.
        if (existsNoFollow(folder + e.temporary) && !renameFile(folder + e.temporary, folder + e.target))
            return Status::fail(QStringLiteral("Een onderbroken wijziging in %1 kan niet worden afgemaakt: %2 "
                                               "kan niet worden vervangen (%3).")
                                    .arg(fileLabel(folder), fileLabel(folder + e.target), systemError()));
    }
    syncFolder(folder);
    (void)removeFile(folder + JournalFileName); // one left behind is removed at the next start
    if (done)
        *done << QStringLiteral("Een onderbroken wijziging in %1 is afgemaakt: %2 bijgewerkt.")
                     .arg(fileLabel(QDir::toNativeSeparators(QDir::cleanPath(folder))),
                          targets.join(QStringLiteral(" en ")));
    return Status::ok();
}

Status completeJournal(const QString& folder, QStringList* done) {
    const QString journal = folder + JournalFileName;
    if (!existsNoFollow(journal))
        return Status::ok();
    QByteArray text;
    if (Status s = readDataFile(journal, text, false, 64 * 1024); !s)
        return s;
    QList<Entry> entries;
    bool pending = false;
    for (const QString& line : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts)) {
        Entry e;
        if (!journalEntry(line, e.temporary, e.target))
            return Status::fail(
                QStringLiteral("Het journaal %1 is onleesbaar; er is niets hersteld.").arg(fileLabel(journal)));
        pending = pending || existsNoFollow(folder + (e.temporary.isEmpty() ? e.target : e.temporary));
        entries << e;
    }
    // A journal whose renames were all done only has to go.
    return finishChange(folder, entries, pending ? done : nullptr);
}

void removeTemporaries(const QString& folder) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names)
        if (temporaryName().match(name).hasMatch())
            (void)removeFile(folder + name);
}

QString withSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString temporaryPath(const QString& path) {
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() + TemporaryMark + QStringLiteral("XXXXXX");
}

QString writeTemporary(const QString& path, const QByteArray& content, QString& why) {
    return fs::writeTemporary(path, content, why);
}

Status readDataFile(const QString& path, QByteArray& content, bool missingIsEmpty, qint64 maxBytes) {
    if (Status s = checkFolderOf(path); !s)
        return s;
    return fs::readRegularFile(path, content, missingIsEmpty, maxBytes);
}

Status readInputFile(const QString& path, QByteArray& content, qint64 maxBytes) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return readDataFile(real.isEmpty() ? path : real, content, false, maxBytes);
}

QString tooLarge(qint64 size, qint64 maxBytes) {
    return QStringLiteral("het is %1 bytes groot, meer dan de %2 bytes die Torvane leest; er is niets gelezen of "
                          "geschreven")
        .arg(size)
        .arg(maxBytes);
}

Status checkFolderOf(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // "bestanden" may be a link its keeper set up, as the application folder may; a site's folder
    // or a backup's may not: what is written there would land outside the data set.
    const auto isBase = [](const QString& f) {
        return QFileInfo(f).fileName().compare(QStringLiteral("bestanden"), Qt::CaseInsensitive) == 0;
    };
    const bool base = isBase(folder) && !isBase(QFileInfo(folder).absolutePath()); // not a site of that name
    if (base || fs::kindOf(folder) != fs::Kind::Link)
        return Status::ok();
    return Status::fail(QStringLiteral("De map %1 is een symbolische koppeling; Torvane leest en schrijft er niet "
                                       "in. Zet er de map zelf neer.")
                            .arg(fileLabel(QDir::toNativeSeparators(folder))));
}

namespace {

// checkWriteTarget; a file that is not part of the data (`data` false) is written also while the
// program runs read-only, and also in a linked folder.
Status checkTarget(const QString& path, bool data) {
    if (data && !readOnlyReason().isEmpty())
        return Status::fail(readOnlyReason());
    if (Status s = data ? checkFolderOf(path) : Status::ok(); !s)
        return s;
    const fs::Kind kind = fs::kindOf(path);
    if (kind == fs::Kind::Missing || kind == fs::Kind::Regular || kind == fs::Kind::Unknown)
        return Status::ok();
    if (kind == fs::Kind::Link)
        return Status::fail(QStringLiteral("Het bestand %1 is een symbolische koppeling; Torvane schrijft er niet in. "
                                           "Zet er het bestand zelf neer.")
                                .arg(fileLabel(path)));
    return Status::fail(QStringLiteral("Het bestand %1 kan niet worden geopend om te schrijven: %2.")
                            .arg(fileLabel(path), kind == fs::Kind::Folder ? QStringLiteral("het is een map")
                                                                           : QStringLiteral("het is geen gewoon bestand")));
}

Status replace(const QString& path, const QByteArray& content, bool data) {
    if (Status s = checkTarget(path, data); !s)
        return s;
    QString why;
    const QString temporary = writeTemporary(path, content, why);
    if (temporary.isEmpty())
        return Status::fail(notWritten(path, why));
    if (!renameFile(temporary, path)) {
        why = systemError();
        (void)removeFile(temporary);
        return Status::fail(notWritten(path, why));
    }
    syncFolder(QFileInfo(path).absolutePath());
    return Status::ok();
}

} // namespace

Status checkWriteTarget(const QString& path) {
    return checkTarget(path, true);
}

Status openForAppend(const QString& path, int& fd) {
    fd = -1;
    if (Status s = checkWriteTarget(path); !s)
        return s;
    return fs::openForAppend(path, fd);
}

SharedFolder sharedFolder(const QString& folder) {
    return fs::sharedFolder(folder);
}

Status makeFolder(const QString& path) {
    if (!readOnlyReason().isEmpty())
        return Status::fail(readOnlyReason());
    return fs::makeFolder(path);
}

namespace {

// Whether `path` is one of the files a site's folder `folder` holds, or lies in its backups.
bool isSiteFile(const QString& path, const QString& folder) {
    if (folder.isEmpty() || !path.startsWith(folder + u'/'))
        return false;
    const QString rest = path.mid(folder.size() + 1).toLower();
    // The change log and the backups folder are named by the backup library above this one.
    static const QStringList names = {ReaderFileName, KeyHolderFileName, ImageFileName,   LocationFileName,
                                      JournalFileName, LockFileName,     QStringLiteral("tmp.bst"),
                                      QStringLiteral("logboek.csv")};
    return names.contains(rest) || rest.startsWith(QStringLiteral("reservekopie/"));
}

} // namespace

Status resolveOutputTarget(const QString& target, const QString& dataDir, QString& resolved) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(target).absoluteFilePath()));
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    resolved = (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
    const QString guarded = dataDir.isEmpty() ? QString() : QFileInfo(lockFolderOfDataDir(dataDir)).canonicalFilePath();
    const QString site = dataDir.isEmpty() ? QString() : QFileInfo(dataDir).canonicalFilePath();
    // All of "bestanden" is the data's; a site folder elsewhere only its own files.
    const bool inBase = !guarded.isEmpty() && guarded != site && resolved.startsWith(guarded + u'/');
    if (inBase || isSiteFile(resolved, site))
        return Status::fail(QStringLiteral("Het bestand %1 hoort bij de gegevens in %2; Torvane schrijft daar geen "
                                           "overzicht of export overheen. Kies een plek buiten \"bestanden\".")
                                .arg(fileLabel(QDir::toNativeSeparators(target)),
                                     fileLabel(QDir::toNativeSeparators(inBase ? guarded : site))));
    return checkTarget(resolved, false);
}

Status writeOutputFile(const QString& target, const QString& dataDir, const QByteArray& content) {
    QString resolved;
    if (Status s = resolveOutputTarget(target, dataDir, resolved); !s)
        return s;
    // An output outside the data is no change to them: also written when the data are read-only.
    return replace(resolved, content, false);
}

namespace {
QString& readOnly() {
    static QString reason;
    return reason;
}
} // namespace

void setReadOnly(const QString& why) {
    readOnly() = why;
}

const QString& readOnlyReason() {
    return readOnly();
}

Status replaceFile(const QString& path, const QByteArray& content) {
    return replace(path, content, true);
}

Status replaceFiles(const QList<FileChange>& changes) {
    if (changes.isEmpty())
        return Status::ok();
    const QString folder = withSlash(QFileInfo(changes.first().path).absolutePath());
    for (const FileChange& c : changes)
        if (Status s = checkWriteTarget(c.path); !s)
            return s;
    QStringList temporaries;
    const auto undo = [&](const QString& path, const QString& why) {
        for (const QString& t : temporaries)
            (void)removeFile(t);
        return Status::fail(notWritten(path, why));
    };
    QString journal;
    QList<Entry> entries;
    for (const FileChange& c : changes) {
        QString why;
        const QString temporary = writeTemporary(c.path, c.content, why);
        if (temporary.isEmpty())
            return undo(c.path, why);
        temporaries << temporary;
        entries.append({QFileInfo(temporary).fileName(), QFileInfo(c.path).fileName()});
        journal += entries.last().temporary + u'\t' + entries.last().target + u'\n';
    }
    // From the moment the journal is in place the change goes through, now or at the next start.
    if (Status s = replaceFile(folder + JournalFileName, journal.toUtf8()); !s)
        return undo(changes.first().path, s.message());
    for (qsizetype i = 0; i < changes.size(); ++i) {
        if (renameFile(temporaries[i], changes[i].path))
            continue;
        const QString why = systemError();
        // Before the first rename nothing has changed yet: the change is given up.
        if (i == 0 && removeFile(folder + JournalFileName))
            return undo(changes[i].path, why);
        break;
    }
    // Once a file is renamed the others must follow.
    if (Status s = finishChange(folder, entries, nullptr); !s)
        return Status::fail(s.message() + QStringLiteral("\nTorvane maakt de wijziging af bij de volgende start."));
    return Status::ok();
}

Status recoverFolder(const QString& folder, QStringList* done) {
    if (!readOnlyReason().isEmpty())
        return Status::ok(); // nothing can be finished without writing; the change waits for a writer
    const QString dir = withSlash(folder);
    Status s = completeJournal(dir, done);
    // Temporary files named in a journal that could not be completed are still needed.
    if (s)
        removeTemporaries(dir);
    return s;
}

Status recoverDataSets(const QString& baseDir, QStringList* done) {
    const QString base = withSlash(baseDir);
    Status result = recoverFolder(base, done);
    const QStringList sites = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& site : sites)
        if (Status s = recoverFolder(base + site, done); !s && result)
            result = s;
    return result;
}

} // namespace store
