#pragma once

#include "changelog/Logboek.h"
#include "site/Site.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace site {

// The columns of a key-holder CSV file, in the order export writes them.
const QStringList& keyHolderColumns();

// Every key holder as a CSV row: texts without their padding, toegang1/toegang2 the reader
// numbers (up to the last reader) ascending, one blank between them.
QByteArray exportKeyHolders(const Site& site);

// What an import would do: the new key holders and the readers to mark, or the reasons it is
// refused, each beginning with the spreadsheet row it is about ("rij 3: ...").
struct ImportPlan {
    QStringList refusals;
    QList<store::SleutelRecord> holders; // the records to append, in the file's order
    bool reuseFirst = false;             // record 1 is a new site's lone record of zero bytes
    QList<int> marked;                   // readers (record numbers, ascending) that get the mark
    bool ok() const { return refusals.isEmpty(); }
    // "3 sleutelhouder(s), 2 lezer(s) gemarkeerd"
    QString summary() const;
    // The change log's line of this import from the file `fileName` into `site`, written before it.
    changelog::Change logLine(const Site& site, const QString& fileName) const;
};

// Reads a key-holder CSV (see store::csv::parse for the encodings) against the site.
ImportPlan planImport(const Site& site, const QByteArray& csv);

} // namespace site
