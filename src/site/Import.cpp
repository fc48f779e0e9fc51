/*
 * Appends the key holders of a CSV file to a site's files. importKeyHolders loads both, has
 * planImport judge the rows, and passes an accepted plan to writeImport. The result is filled in
 * step by step, so an early return shows how far the import came.
 */
#include "site/Import.h"

#include "site/Operations.h"
#include "store/DataFiles.h"
#include "store/SafeFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(site::Import)
};
} // namespace

namespace site {

namespace {

// The key holders appended after the last whole record (a new site's lone record of zero bytes
// replaced) and their readers marked, both files as one change.
store::Status writeImport(const Site& site, const ImportPlan& plan) {
    // A partial record left at the end would shift each appended record off its boundary.
    QByteArray holders = plan.reuseFirst
                             ? QByteArray()
                             : site.holderBytes().left(qsizetype(site.holderCount()) * store::SleutelRecord::Length);
    holders.reserve(holders.size() + plan.holders.size() * store::SleutelRecord::Length);
    for (const store::SleutelRecord& h : plan.holders)
        holders += h.bytes();
    QList<store::FileChange> changes{{site.dataDir() + store::KeyHolderFileName, holders}};
    if (!plan.marked.isEmpty())
        changes.append(
            {site.dataDir() + store::ReaderFileName, store::withReadersMarked(site.readerBytes(), plan.marked)});
    return store::replaceFiles(changes);
}

store::Status notImported(const store::Status& why) {
    return store::Status::fail(why.message() + Text::tr("\nEr is niets ingelezen."));
}

} // namespace

ImportResult importKeyHolders(const QString& dataDir, const QString& csvPath, const ImportConfirmation& confirm) {
    ImportResult result;
    QByteArray csv;
    Site site;
    store::Status read = store::readInputFile(csvPath, csv);
    if (read)
        read = site.load(dataDir);
    if (!read) {
        result.status = notImported(read);
        return result;
    }
    result.plan = planImport(site, csv);
    // A refused plan, one without rows and a missing or negative confirm all leave status ok; only
    // plan and written tell them apart from an import.
    if (!result.plan.ok() || result.plan.holders.isEmpty() || !confirm || !confirm(site, result.plan))
        return result;
    // Not wrapped in notImported: this message already says that nothing has changed.
    if ((result.status = automaticBackup(dataDir, QStringLiteral("voor een import"))); !result.status)
        return result;
    if (const store::Status written = writeImport(site, result.plan); !written) {
        result.status = notImported(written);
        return result;
    }
    result.written = true;
    // site still holds the state before the write: 3 holders plus 2 new ones are logged as 4 to 5.
    result.logged = changelog::appendLog(dataDir, result.plan.logLine(site, QFileInfo(csvPath).fileName()));
    return result;
}

} // namespace site
