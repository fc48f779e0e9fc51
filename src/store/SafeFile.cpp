#include "SafeFile.h"

#include "FileSystem.h"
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

// The temporary files an unfinished write leaves: a data file's name and six random characters.
const QRegularExpression& temporaryName() {
    static const QRegularExpression re(QStringLiteral("^[^/]+\\.(bst|hex|journal)\\.[A-Za-z0-9]{6}$"));
    return re;
}

// A journal line: the temporary file, a tab, the file it replaces; plain names in one folder.
bool journalEntry(const QString& line, QString& temporary, QString& target) {
    const QStringList parts = line.split(u'\t');
    if (parts.size() != 2)
        return false;
    temporary = parts[0];
    target = parts[1];
    return temporaryName().match(temporary).hasMatch() && temporary.startsWith(target + u'.') &&
           !target.contains(u'/') && target != QStringLiteral("..") && !target.startsWith(u'.');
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
        pending = pending || existsNoFollow(folder + e.temporary);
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

QString writeTemporary(const QString& path, const QByteArray& content, QString& why) {
    return fs::writeTemporary(path, content, why);
}

Status readDataFile(const QString& path, QByteArray& content, bool missingIsEmpty, qint64 maxBytes) {
    return fs::readRegularFile(path, content, missingIsEmpty, maxBytes);
}

Status checkWriteTarget(const QString& path) {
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

Status replaceFile(const QString& path, const QByteArray& content) {
    if (Status s = checkWriteTarget(path); !s)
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
