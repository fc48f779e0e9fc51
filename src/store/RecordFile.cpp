/*
 * Keeps numbered fixed-length records in a plain file in two ways. An open RecordFile seeks to one
 * record and reads or writes it in place, syncing each write. The static functions load the whole
 * file, build the new content in memory and hand it to store::replaceFile, so they need no open
 * object. Record n starts at byte (n - 1) times the record length in both.
 */
#include "RecordFile.h"

#include "FileFaults.h"
#include "SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace store {

QString fileLabel(const QString& path) {
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path));
}

RecordFile::RecordFile(const QString& path, int recordLength) : m_file(path), m_length(recordLength) {}

Status RecordFile::open() {
    if (m_file.isOpen())
        return Status::ok();
    // Read-only, a file can still be read; checkWriteTarget names every other refusal.
    const bool readOnly = !readOnlyReason().isEmpty();
    // Reading checks only the folder here, so the tests below for a link, a missing file and a
    // special file belong to read-only mode.
    if (Status s = readOnly ? checkFolderOf(path()) : checkWriteTarget(path()); !s)
        return s;
    QFileInfo info(path());
    if (readOnly && info.isSymLink())
        return Status::fail(QStringLiteral("Het bestand %1 is een symbolische koppeling; Torvane leest er niet in.")
                                .arg(fileLabel(path())));
    if (info.size() > MaxDataFileBytes)
        return Status::fail(QStringLiteral("Het bestand %1 kan niet worden geopend: %2")
                                .arg(fileLabel(path()), tooLarge(info.size())));
    // A read-only open cannot create the file, so a missing one is refused with the reason why
    // writing is off.
    if (readOnly && !info.exists())
        return Status::fail(readOnlyReason());
    if (readOnly && !info.isFile())
        return Status::fail(
            QStringLiteral("Het bestand %1 kan niet worden geopend: het is geen gewoon bestand.").arg(fileLabel(path())));
    if (!faults::step() || !m_file.open(readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite))
        return Status::fail(
            QStringLiteral("Het bestand %1 kan niet worden geopend: %2").arg(fileLabel(path()), m_file.errorString()));
    return Status::ok();
}

void RecordFile::close() {
    if (m_file.isOpen())
        m_file.close();
}

int RecordFile::count() const {
    // The division drops a partial tail: 300 bytes of 128-byte records count as 2.
    return int(m_file.size() / m_length);
}

int RecordFile::count(const QString& path, int recordLength) {
    return int(QFileInfo(path).size() / recordLength);
}

Status RecordFile::read(int n, Record& record) {
    // Cleared before any check, so a failed read leaves zeros and not the record read before.
    record.clear();
    if (n < 1)
        return Status::fail(QStringLiteral("Ongeldig recordnummer %1 in %2").arg(n).arg(fileLabel(path())));
    if (n > count())
        return Status::ok();
    // Widened to 64 bits before multiplying, so the offset is not computed in int.
    if (!m_file.seek(qint64(n - 1) * m_length))
        return Status::fail(QStringLiteral("Record %1 van %2 kan niet worden gelezen").arg(n).arg(fileLabel(path())));
    const QByteArray data = m_file.read(m_length);
    if (data.size() != m_length)
        return Status::fail(QStringLiteral("Record %1 van %2 kan niet worden gelezen: %3")
                                .arg(n)
                                .arg(fileLabel(path()), m_file.errorString()));
    record.setBytes(data);
    return Status::ok();
}

Status RecordFile::write(int n, const Record& record) {
    if (!readOnlyReason().isEmpty())
        return Status::fail(readOnlyReason());
    if (n < 1)
        return Status::fail(QStringLiteral("Ongeldig recordnummer %1 in %2").arg(n).arg(fileLabel(path())));
    // Kept to undo growth when a later step fails.
    const qint64 oldSize = m_file.size();
    // Record 4 of 128 bytes starts at 384, so a file of 256 bytes first grows to 384. An append
    // after a partial tail starts on that tail and overwrites it.
    const qint64 start = qint64(n - 1) * m_length;
    // A gap up to the new record is made of zero records.
    // Synced, so that a disk that is full shows here and not later.
    bool ok = (start <= oldSize || m_file.resize(start)) && m_file.seek(start) && faults::step() &&
              m_file.write(record.bytes().left(m_length)) == m_length && m_file.flush() && faults::step() &&
              ::fsync(m_file.handle()) == 0;
    if (!ok) {
        // Taken before the resize below, which could change the file's error text.
        const QString why = m_file.errorString();
        // Cuts off what a failed append or gap added, so that the record count does not grow.
        if (m_file.size() > oldSize)
            (void)m_file.resize(oldSize);
        return Status::fail(
            QStringLiteral("Record %1 van %2 kan niet worden geschreven: %3").arg(n).arg(fileLabel(path()), why));
    }
    return Status::ok();
}

Status RecordFile::replaceFile(const QString& path, const QByteArray& content) {
    return store::replaceFile(path, content);
}

// The file's content without record k; the later records move down by one.
QByteArray withoutRecord(const QByteArray& old, int recordLength, int k) {
    const int n = int(old.size() / recordLength);
    QByteArray content;
    content.reserve(qsizetype(std::max(0, n - 1)) * recordLength);
    // With k = 2 of 3, records 1 and 3 become 1 and 2. A k outside 1 to n removes no record.
    for (int i = 1; i <= n; ++i)
        if (i != k)
            content.append(old.mid(qsizetype(i - 1) * recordLength, recordLength));
    return content;
}

Status RecordFile::keepInTmp(const QString& path, QByteArray& old) {
    Status s = readDataFile(path, old, false);
    // Each folder has one "tmp.bst", shared by its data files: a later call for another file there
    // replaces the copy.
    if (s)
        s = store::replaceFile(QFileInfo(path).absolutePath() + QStringLiteral("/tmp.bst"), old);
    return s;
}

Status RecordFile::deleteRecord(const QString& path, int recordLength, int k) {
    QByteArray old;
    Status s = keepInTmp(path, old);
    // When the copy fails, the data file is not touched.
    return s ? store::replaceFile(path, withoutRecord(old, recordLength, k)) : s;
}

QByteArray RecordFile::rewritten(const QByteArray& old, int recordLength, const std::function<void(Record&)>& change) {
    QByteArray content = old;
    // One record serves the whole loop; setBytes overwrites all its bytes, so nothing carries over
    // to the next.
    Record record(recordLength);
    const int n = int(old.size() / recordLength);
    for (int i = 0; i < n; ++i) {
        record.setBytes(old.mid(qsizetype(i) * recordLength, recordLength));
        change(record);
        // `change` must keep the record's length: an equal-sized replacement leaves the offsets of
        // the later records and the tail in place.
        content.replace(qsizetype(i) * recordLength, recordLength, record.bytes());
    }
    return content;
}

Status RecordFile::rewriteRecords(const QString& path, int recordLength, const std::function<void(Record&)>& change) {
    QByteArray old;
    Status s = readDataFile(path, old, false);
    // `change` has run on every whole record before the replacement starts, so it never sees a
    // half-written file.
    return s ? store::replaceFile(path, rewritten(old, recordLength, change)) : s;
}

} // namespace store
