#include "DataFiles.h"

#include "AccessBits.h"
#include "Folders.h"
#include "RecordFile.h"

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
    Status s = RecordFile::deleteRecord(dataDir + ReaderFileName, AutonoomRecord::Length, k);
    if (!s || !QFileInfo::exists(dataDir + KeyHolderFileName))
        return s;
    return RecordFile::rewriteRecords(dataDir + KeyHolderFileName, SleutelRecord::Length, [k](Record& record) {
        SleutelRecord holder;
        holder.setBytes(record.bytes());
        holder.setToegang1(withReaderRemoved(holder.Toegang1(), k - 1));
        holder.setToegang2(withReaderRemoved(holder.Toegang2(), k - 1));
        record.setBytes(holder.bytes());
    });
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
