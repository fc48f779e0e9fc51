#include "DataFiles.h"

#include "AccessBits.h"
#include "Folders.h"
#include "RecordFile.h"

#include <QFile>
#include <QFileInfo>

namespace store {

QString dateText(const QDate& date) { return date.toString(QStringLiteral("dd-MM-yy")); }

AutonoomRecord defaultReader(const QDate& today) {
    AutonoomRecord r;
    r.setLezerNaam(QStringLiteral("nieuwe lezer"));
    r.setLezerKode(QStringLiteral("000000"));
    r.setGewijzigd(QStringLiteral(" "));
    r.setWerking(0);
    r.setDatum(dateText(today));
    return r;
}

Status ensureDataFile(const QString& dataDir, const QString& lowerName, const Record& first) {
    Status renamed = Status::ok();
    if (findFileFixCase(dataDir, lowerName, &renamed))
        return renamed;
    RecordFile file(dataDir + lowerName, first.length());
    Status s = file.open();
    if (s)
        s = file.write(1, first);
    return s;
}

Status deleteReader(const QString& dataDir, int k) {
    const QString readers = dataDir + ReaderFileName;
    Status s = RecordFile::deleteRecord(readers, AutonoomRecord::Length, k);
    if (!s || !QFileInfo::exists(dataDir + KeyHolderFileName))
        return s;
    s = RecordFile::rewriteRecords(dataDir + KeyHolderFileName, SleutelRecord::Length, [k](Record& record) {
        SleutelRecord holder;
        holder.setBytes(record.bytes());
        holder.setToegang1(withReaderRemoved(holder.Toegang1(), k - 1));
        holder.setToegang2(withReaderRemoved(holder.Toegang2(), k - 1));
        record.setBytes(holder.bytes());
    });
    if (s)
        return s;
    // Without the moved access bits every reader behind k would open for its neighbour's key
    // holders, so the reader file goes back to what "tmp.bst" kept of it.
    QFile old(dataDir + QStringLiteral("tmp.bst"));
    const bool restored = old.open(QIODevice::ReadOnly) && RecordFile::replaceFile(readers, old.readAll());
    return Status::fail(
        s.message() +
        (restored ? QStringLiteral("\nDe lezer is niet verwijderd.")
                  : QStringLiteral("\nOok %1 kan niet worden hersteld uit \"tmp.bst\".").arg(fileLabel(readers))));
}

Status markReadersChanged(const QString& dataDir, const QList<int>& readers) {
    if (readers.isEmpty() || !QFileInfo::exists(dataDir + ReaderFileName))
        return Status::ok();
    RecordFile file(dataDir + ReaderFileName, AutonoomRecord::Length);
    Status s = file.open();
    AutonoomRecord reader;
    for (const int n : readers) {
        if (!s)
            break;
        if (n < 1 || n > file.count())
            continue;
        s = file.read(n, reader);
        if (s) {
            reader.setGewijzigd(QStringLiteral("X"));
            reader.setDatum(todayText());
            s = file.write(n, reader);
        }
    }
    return s;
}

} // namespace store
