#include "site/Operations.h"

#include "changelog/Logboek.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/Folders.h"
#include "store/RecordFile.h"
#include "store/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <vector>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(site::Operations)
};
} // namespace

namespace site {

using store::AutonoomRecord;
using store::FileChange;
using store::LocatieRecord;
using store::SleutelRecord;
using store::Status;

QString staleMessage() {
    return Text::tr("Deze gegevens zijn intussen veranderd; er is niets opgeslagen.");
}

namespace {

const QString TmpFileName = QStringLiteral("tmp.bst");

// One record file as it is now, read whole for a change of a record in it.
template <class R> struct FileNow {
    QString path;
    QByteArray bytes;
    int count() const { return int(bytes.size() / R::Length); }
    R record(int n) const {
        R r;
        r.setBytes(bytes.constData() + qsizetype(n - 1) * R::Length, R::Length);
        return r;
    }
    // The content with record n written, as a record file writes it: past the end the gap is
    // filled with zero records.
    QByteArray with(int n, const R& r) const {
        QByteArray content = bytes;
        const qsizetype at = qsizetype(n - 1) * R::Length;
        if (content.size() < at + R::Length)
            content.resize(at + R::Length, '\0');
        content.replace(at, R::Length, r.bytes());
        return content;
    }
};

template <class R> Status readNow(const QString& path, FileNow<R>& file) {
    file.path = path;
    return store::readDataFile(path, file.bytes, true);
}

Status refusedNumber(int n, int count) {
    if (n > store::MaxRecords)
        return Status::fail(Text::tr("Er passen ten hoogste %1 records in het bestand; record %2 kan niet worden "
                                     "gemaakt. Er is niets opgeslagen.")
                                .arg(store::MaxRecords)
                                .arg(n));
    if (n < 1 || n > count + 1)
        return Status::fail(Text::tr("Deze regel heeft geen geldig volgnummer; er is niets opgeslagen."));
    return Status::ok();
}

Result failed(const Status& status) {
    Result r;
    r.status = status;
    return r;
}

Result staleResult() {
    Result r = failed(Status::fail(staleMessage()));
    r.stale = true;
    return r;
}

// Whether record n of `file` is still what the edit began from.
template <class R> bool stillUnchanged(const FileNow<R>& file, int n, const Unchanged<R>& unchanged) {
    if (n > file.count())
        return unchanged(nullptr);
    const R now = file.record(n);
    return unchanged(&now);
}

Result stored(Result r, const store::Record& record) {
    if (r)
        r.stored = record.bytes();
    return r;
}

// Nothing to write: the record already holds what the edit makes of it.
Result unchangedResult(const store::Record& record) {
    return stored(Result(), record);
}

// Record n of a file as an edit makes it, against what the file holds now.
template <class R>
struct RecordEdit {
    FileNow<R> file;
    R before;
    R after;
    bool isNew = false; // one past the last record
    bool changesNothing() const { return !isNew && after.bytes() == before.bytes(); }
};

// Reads the file and applies `edit` to record n; a refusal (no such number, the record changed
// meanwhile, the file unreadable) comes back as a failed Result, and then nothing is to be written.
template <class R>
Result editRecord(const QString& path, int n, const Unchanged<R>& unchanged, const Edit<R>& edit, RecordEdit<R>& e) {
    if (const Status s = readNow(path, e.file); !s)
        return failed(s);
    if (const Status s = refusedNumber(n, e.file.count()); !s)
        return failed(s);
    if (!stillUnchanged(e.file, n, unchanged))
        return staleResult();
    e.isNew = n > e.file.count();
    e.before = e.isNew ? R() : e.file.record(n);
    e.after = e.before;
    edit(e.after);
    return {};
}

// The change itself done; then its line in the site's log.
Result written(const QString& dataDir, const Status& status, const changelog::Change& line) {
    Result r = failed(status);
    if (status && !line.isEmpty())
        r.logged = changelog::appendLog(dataDir, line);
    return r;
}

// How each reader's key lists take one key holder, by the builder's own rules: 1 in the first,
// 2 in the second, 4 a key entry that refuses the build; 0 not at all.
std::vector<int> listings(const SleutelRecord& holder) {
    const std::vector<image::ReaderKeys> keys = image::selectKeyLists(holder.bytes(), 0, store::MaxAccessReaders);
    std::vector<int> listing(keys.size());
    for (size_t r = 0; r < keys.size(); ++r)
        listing[r] = (keys[r].first.empty() ? 0 : 1) | (keys[r].second.empty() ? 0 : 2) | (keys[r].badHolder ? 4 : 0);
    return listing;
}

// The readers whose key lists change when a key holder goes from `before` to `after`: where it
// is listed differently, or listed with another key entry.
QList<int> readersChangedBy(const SleutelRecord& before, const SleutelRecord& after) {
    const std::vector<int> was = listings(before), is = listings(after);
    const bool entryChanged = before.SleutelCode().left(4) != after.SleutelCode().left(4);
    QList<int> readers;
    for (size_t r = 0; r < was.size(); ++r)
        if (was[r] != is[r] || (entryChanged && was[r] != 0))
            readers.append(int(r) + 1);
    return readers;
}

// The key holders' file's new content with the readers `marked` (and any `more` files of the
// folder), as one change.
Status writeHolderChange(const QString& dataDir, const QByteArray& holders, const QList<int>& marked,
                         const QList<FileChange>& more = {}) {
    QList<FileChange> changes{{dataDir + store::KeyHolderFileName, holders}};
    if (!marked.isEmpty()) {
        FileNow<AutonoomRecord> readers;
        if (const Status s = readNow(dataDir + store::ReaderFileName, readers); !s)
            return s;
        const QByteArray content = store::withReadersMarked(readers.bytes, marked);
        if (content != readers.bytes)
            changes.append({readers.path, content});
    }
    changes += more;
    return store::replaceFiles(changes);
}

} // namespace

// ---- readers

Result saveReader(const QString& dataDir, int n, const Unchanged<AutonoomRecord>& unchanged,
                  const Edit<AutonoomRecord>& edit) {
    RecordEdit<AutonoomRecord> e;
    if (Result r = editRecord(dataDir + store::ReaderFileName, n, unchanged, edit, e); !r)
        return r;
    if (e.changesNothing())
        return unchangedResult(e.after);
    return stored(written(dataDir, store::replaceFile(e.file.path, e.file.with(n, e.after)),
                          changelog::readerSaved(n, e.before, e.after, e.isNew)),
                  e.after);
}

Result deleteReader(const QString& dataDir, int n, const Unchanged<AutonoomRecord>& unchanged) {
    FileNow<AutonoomRecord> readers;
    FileNow<SleutelRecord> holders;
    Status s = readNow(dataDir + store::ReaderFileName, readers);
    if (s)
        s = readNow(dataDir + store::KeyHolderFileName, holders);
    if (!s)
        return failed(s);
    if (n < 1 || n > readers.count())
        return failed(Status::fail(Text::tr("Lezer %1 bestaat niet (meer); er is niets verwijderd.").arg(n)));
    if (!stillUnchanged(readers, n, unchanged))
        return staleResult();
    if (s = automaticBackup(dataDir, QStringLiteral("voor het verwijderen van lezer %1").arg(n)); !s)
        return failed(s);
    const AutonoomRecord gone = readers.record(n);
    QList<FileChange> changes{{readers.path, store::withoutRecord(readers.bytes, AutonoomRecord::Length, n)},
                              {dataDir + TmpFileName, readers.bytes}};
    // The key holders' access bits move with the readers, in the same change: apart, every reader
    // behind n would open for its neighbour's key holders.
    if (QFileInfo::exists(holders.path))
        changes.append({holders.path, store::RecordFile::rewritten(holders.bytes, SleutelRecord::Length, [n](auto& r) {
                            SleutelRecord holder;
                            holder.setBytes(r.bytes());
                            holder.setToegang1(store::withReaderRemoved(holder.Toegang1(), n - 1));
                            holder.setToegang2(store::withReaderRemoved(holder.Toegang2(), n - 1));
                            r.setBytes(holder.bytes());
                        })});
    return written(dataDir, store::replaceFiles(changes), changelog::readerDeleted(n, gone));
}

// ---- key holders

Result saveKeyHolder(const QString& dataDir, int k, const Unchanged<SleutelRecord>& unchanged,
                     const Edit<SleutelRecord>& edit) {
    RecordEdit<SleutelRecord> e;
    if (Result r = editRecord(dataDir + store::KeyHolderFileName, k, unchanged, edit, e); !r)
        return r;
    if (e.changesNothing())
        return unchangedResult(e.after);
    const Status s = writeHolderChange(dataDir, e.file.with(k, e.after), readersChangedBy(e.before, e.after));
    return stored(written(dataDir, s, changelog::keyHolderSaved(k, e.before, e.after, e.isNew)), e.after);
}

Result setAccess(const QString& dataDir, int k, int n, int list, const Unchanged<SleutelRecord>& unchanged) {
    FileNow<SleutelRecord> file;
    if (const Status s = readNow(dataDir + store::KeyHolderFileName, file); !s)
        return failed(s);
    if (k < 1 || k > file.count())
        return failed(Status::fail(Text::tr("Sleutelhouder %1 bestaat niet (meer); er is niets opgeslagen.").arg(k)));
    if (!stillUnchanged(file, k, unchanged))
        return staleResult();
    const SleutelRecord before = file.record(k);
    SleutelRecord after = before;
    QByteArray first = after.Toegang1(), second = after.Toegang2();
    int set = 1, clear = 2;
    // The second list takes the reader from the first in the same record: never in both.
    store::BitFind(first, n - 1, list == 1 ? set : clear);
    if (list != 1)
        store::BitFind(second, n - 1, list == 2 ? set : clear);
    after.setToegang1(first);
    after.setToegang2(second);
    if (after.bytes() == before.bytes())
        return unchangedResult(after);
    return stored(written(dataDir, writeHolderChange(dataDir, file.with(k, after), {n}),
                          changelog::accessChanged(k, before, after, n, changelog::readerNameInSite(dataDir, n))),
                  after);
}

Result deleteKeyHolder(const QString& dataDir, int k, const Unchanged<SleutelRecord>& unchanged) {
    FileNow<SleutelRecord> file;
    if (const Status s = readNow(dataDir + store::KeyHolderFileName, file); !s)
        return failed(s);
    if (k < 1 || k > file.count())
        return failed(Status::fail(Text::tr("Sleutelhouder %1 bestaat niet (meer); er is niets verwijderd.").arg(k)));
    if (!stillUnchanged(file, k, unchanged))
        return staleResult();
    if (const Status s = automaticBackup(dataDir, QStringLiteral("voor het verwijderen van sleutelhouder %1").arg(k));
        !s)
        return failed(s);
    const SleutelRecord gone = file.record(k);
    return written(dataDir,
                   writeHolderChange(dataDir, store::withoutRecord(file.bytes, SleutelRecord::Length, k),
                                     readersChangedBy(gone, SleutelRecord()), {{dataDir + TmpFileName, file.bytes}}),
                   changelog::keyHolderDeleted(k, gone));
}

// ---- programming

image::ImageBuild buildImage(const QString& dataDir, int n) {
    QList<FileChange> changes;
    image::ImageBuild build = image::composeImage(dataDir, n, changes);
    if (build.status)
        build.status = store::replaceFiles(changes);
    return build;
}

Result recordProgramming(const QString& dataDir, int n, const Programming& outcome) {
    // One read of the reader file gives the log its name and the mark its record.
    FileNow<AutonoomRecord> file;
    Status s = readNow(dataDir + store::ReaderFileName, file);
    const bool there = s && n >= 1 && n <= file.count();
    AutonoomRecord reader = there ? file.record(n) : AutonoomRecord();
    const QString name = store::shownText(reader.LezerNaam());
    if (!outcome.ok)
        return written(dataDir, Status::ok(), changelog::programmingFailed(n, name, outcome.romCode, outcome.why));
    if (s && !there)
        s = Status::fail(Text::tr("Lezer %1 bestaat niet meer; er is geen markering gewist.").arg(n));
    if (s) {
        reader.setGewijzigd(QStringLiteral(" "));
        s = store::replaceFile(file.path, file.with(n, reader));
    }
    return written(dataDir, s, changelog::programmed(n, name, outcome.romCode, outcome.firstList, outcome.secondList));
}

// ---- backups

store::Status automaticBackup(const QString& dataDir, const QString& reason) {
    const Status s = backup::makeBackup(dataDir, backup::Kind::Auto, nullptr, QDateTime::currentDateTime(), reason);
    if (s)
        return s;
    return Status::fail(s.message() +
                        Text::tr("\nZonder reservekopie gaat de wijziging niet door; er is niets veranderd."));
}

Result makeBackup(const QString& dataDir, backup::Kind kind, QString* name) {
    QString made;
    const Status s = backup::makeBackup(dataDir, kind, &made);
    if (name)
        *name = made;
    return written(dataDir, s, changelog::backedUp(made));
}

Result restore(const QString& dataDir, const QString& name, backup::RestoreResult* detail) {
    const backup::RestoreResult r = backup::restoreBackup(dataDir, name);
    if (detail)
        *detail = r;
    return written(dataDir, r.status, changelog::restored(name, r.safetyBackup));
}

// ---- the site list

Result saveLocation(const QString& baseDir, int n, const Unchanged<LocatieRecord>& unchanged,
                    const Edit<LocatieRecord>& edit) {
    RecordEdit<LocatieRecord> e;
    if (Result r = editRecord(QDir(baseDir).filePath(store::LocationFileName), n, unchanged, edit, e); !r)
        return r;
    if (e.changesNothing())
        return unchangedResult(e.after);
    return stored(failed(store::replaceFile(e.file.path, e.file.with(n, e.after))), e.after);
}

Result deleteLocation(const QString& baseDir, int k, const Unchanged<LocatieRecord>& unchanged) {
    FileNow<LocatieRecord> file;
    if (const Status s = readNow(QDir(baseDir).filePath(store::LocationFileName), file); !s)
        return failed(s);
    if (k < 1 || k > file.count())
        return failed(Status::fail(Text::tr("Locatie %1 bestaat niet (meer); er is niets verwijderd.").arg(k)));
    if (!stillUnchanged(file, k, unchanged))
        return staleResult();
    return failed(store::replaceFiles({{file.path, store::withoutRecord(file.bytes, LocatieRecord::Length, k)},
                                       {QDir(baseDir).filePath(TmpFileName), file.bytes}}));
}

store::Status ensureLocationFile(const QString& baseDir) {
    const QString dir = baseDir.endsWith(u'/') ? baseDir : baseDir + u'/';
    return store::ensureDataFile(dir, store::LocationFileName, LocatieRecord());
}

Result chooseSite(const QString& dataDir, const QString& name, const QString& folder) {
    return written(dataDir, Status::ok(), changelog::siteChosen(name, folder));
}

// ---- a new site

store::Status makeSiteFiles(const QString& dataDir) {
    Status s = store::ensureDataFile(dataDir, store::ReaderFileName, store::defaultReader(QDate::currentDate()));
    return s ? ensureKeyHolderFile(dataDir) : s;
}

store::Status ensureKeyHolderFile(const QString& dataDir, const SleutelRecord& first) {
    return store::ensureDataFile(dataDir, store::KeyHolderFileName, first);
}

} // namespace site
