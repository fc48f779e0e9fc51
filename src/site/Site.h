#pragma once

#include "image/ImageBuilder.h"
#include "store/Records.h"
#include "store/Status.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace site {

// Both record files of a site, read once for a report, an export or an import.
class Site {
public:
    // Reads the readers and key holders of `dataDir` (a missing file reads as empty) and the
    // site's name from "locatie.bst" beside the folder. Fails with a Dutch message when a file
    // cannot be read.
    store::Status load(const QString& dataDir);

    const QString& dataDir() const { return m_dataDir; }
    // The site's name as the location list gives it, else its folder's name.
    const QString& name() const { return m_name; }
    const QByteArray& readerBytes() const { return m_readers; }
    const QByteArray& holderBytes() const { return m_holders; }

    int readerCount() const { return int(m_readers.size() / store::AutonoomRecord::Length); }
    int holderCount() const { return int(m_holders.size() / store::SleutelRecord::Length); }
    store::AutonoomRecord reader(int n) const; // n from 1
    store::SleutelRecord holder(int k) const;  // k from 1
    // A record's place in the file's content, for passes that read fields in place.
    const char* holderData(int k) const {
        return m_holders.constData() + qsizetype(k - 1) * store::SleutelRecord::Length;
    }

    // Every reader's key lists as the image builder selects them, selected on first use.
    const std::vector<image::ReaderKeys>& keyLists() const;

private:
    QString m_dataDir;
    QString m_name;
    QByteArray m_readers;
    QByteArray m_holders;
    mutable std::vector<image::ReaderKeys> m_keys;
    mutable bool m_keysSelected = false;
};

// "1 3 17": the readers 1..readers (at most 128) whose bit is set, ascending.
QString readerNumbers(const char* set, int readers);
// The same appended to `out`, `separator` between the numbers.
void appendReaderNumbers(QString& out, const char* set, int readers, QChar separator = u' ');

// True when the record holds nothing but zero bytes, as a new site's first key holder does.
bool isZeroRecord(const char* record, int length);


} // namespace site
