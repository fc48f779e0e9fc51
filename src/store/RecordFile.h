#pragma once

#include "Record.h"
#include "Status.h"

#include <QFile>
#include <functional>

namespace store {

// A headerless file of fixed-length records numbered from 1. Opened for one user action and
// closed again; every failure comes back as a Status with a Dutch message.
class RecordFile {
public:
    RecordFile(const QString& path, int recordLength);
    ~RecordFile() { close(); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens for reading and writing; a missing file is created empty.
    Status open();
    void close();
    bool isOpen() const { return m_file.isOpen(); }

    // Whole records; a trailing partial record does not count.
    int count() const;
    // Record n (from 1); past the end the record is all zero bytes.
    Status read(int n, Record& record);
    // Record n; past the end the gap is filled with zero records.
    Status write(int n, const Record& record);
    Status append(const Record& record) { return write(count() + 1, record); }

    QString path() const { return m_file.fileName(); }
    static int count(const QString& path, int recordLength);

    // Removes record k, moving the later ones down by one. "tmp.bst" beside the file is left
    // holding the old content; the file itself is replaced only once the new content is complete.
    static Status deleteRecord(const QString& path, int recordLength, int k);
    // Reads the whole file into `old` and leaves a copy of it in "tmp.bst" beside it.
    static Status keepInTmp(const QString& path, QByteArray& old);

    // Replaces the whole file with `content` (see store::replaceFile).
    static Status replaceFile(const QString& path, const QByteArray& content);

    // Rewrites every record through `change` and replaces the file atomically.
    static Status rewriteRecords(const QString& path, int recordLength, const std::function<void(Record&)>& change);
    // `old` with every whole record passed through `change`; a partial tail stays as it is.
    static QByteArray rewritten(const QByteArray& old, int recordLength, const std::function<void(Record&)>& change);

private:
    QFile m_file;
    int m_length;
};

// `old` without record k (from 1), the later records moved down by one; a partial tail goes.
QByteArray withoutRecord(const QByteArray& old, int recordLength, int k);

// Dutch text naming a file in messages.
QString fileLabel(const QString& path);

} // namespace store
