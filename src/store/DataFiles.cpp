#include "DataFiles.h"

#include "AccessBits.h"
#include "Folders.h"
#include "RecordFile.h"
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>

namespace store {

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd-MM-yy"));
}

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
    Status found = Status::ok();
    // A folder that cannot be listed may hold the file under another letter case: nothing is made.
    if (findFileFixCase(dataDir, lowerName, &found) || !found)
        return found;
    return replaceFile(dataDir + lowerName, first.bytes());
}

Status deleteReader(const QString& dataDir, int k) {
    const QString readers = dataDir + ReaderFileName;
    const QString holders = dataDir + KeyHolderFileName;
    QByteArray oldReaders, oldHolders;
    Status s = readDataFile(holders, oldHolders, true);
    if (s)
        s = RecordFile::keepInTmp(readers, oldReaders);
    if (!s)
        return Status::fail(s.message() + QStringLiteral("\nDe lezer is niet verwijderd."));
    QList<FileChange> changes = {{readers, withoutRecord(oldReaders, AutonoomRecord::Length, k)}};
    // The key holders' access bits move with the readers, in the same change: apart, every reader
    // behind k would open for its neighbour's key holders.
    if (QFileInfo::exists(holders) || QFileInfo(holders).isSymLink())
        changes.append({holders, RecordFile::rewritten(oldHolders, SleutelRecord::Length, [k](Record& record) {
                            SleutelRecord holder;
                            holder.setBytes(record.bytes());
                            holder.setToegang1(withReaderRemoved(holder.Toegang1(), k - 1));
                            holder.setToegang2(withReaderRemoved(holder.Toegang2(), k - 1));
                            record.setBytes(holder.bytes());
                        })});
    s = replaceFiles(changes);
    // A change that has got as far as its journal is finished at the next start.
    if (s || QFileInfo::exists(dataDir + JournalFileName))
        return s;
    return Status::fail(s.message() + QStringLiteral("\nDe lezer is niet verwijderd."));
}

QByteArray withReadersMarked(const QByteArray& readers, const QList<int>& numbers) {
    QByteArray content = readers;
    const int count = int(readers.size() / AutonoomRecord::Length);
    const QString today = todayText();
    AutonoomRecord reader;
    for (const int n : numbers) {
        if (n < 1 || n > count)
            continue;
        const qsizetype at = qsizetype(n - 1) * AutonoomRecord::Length;
        reader.setBytes(content.constData() + at, AutonoomRecord::Length);
        reader.setGewijzigd(QStringLiteral("X"));
        reader.setDatum(today);
        content.replace(at, AutonoomRecord::Length, reader.bytes());
    }
    return content;
}

Status markReadersChanged(const QString& dataDir, const QList<int>& readers) {
    const QString path = dataDir + ReaderFileName;
    if (readers.isEmpty() || !(QFileInfo::exists(path) || QFileInfo(path).isSymLink()))
        return Status::ok();
    QByteArray old;
    Status s = readDataFile(path, old, false);
    if (!s)
        return s;
    // All marks in one replacement: none is set unless every one is.
    const QByteArray content = withReadersMarked(old, readers);
    return content == old ? Status::ok() : replaceFile(path, content);
}

} // namespace store
