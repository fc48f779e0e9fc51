#pragma once

#include "site/Site.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace reports {

// The reports read a site through the site library's snapshot.
using site::readerNumbers;
using site::Site;

// One overview as rows and columns whose cells are made when asked for, so the access matrix
// of 10,000 key holders costs no text per cell until it is shown, printed or saved.
struct Table {
    QString title;      // "Lezer 3: Voordeur", ...
    QStringList notes;  // lines that go before the table
    QStringList header; // one name a column
    int rowCount = 0;
    std::function<QString(int row, int col)> cell;
    // CSV holds the first csvColumns columns of the first csvRows rows (the rest are remarks and
    // entries that do not reach a reader); -1 for all.
    int csvColumns = -1;
    int csvRows = -1;
    // The access matrix: columns 0..fixedColumns-1 name the key holder, the others are readers
    // by number, explained by the legend ("3 = Voordeur").
    int fixedColumns = 0;
    QStringList legend;

    int columnCount() const { return int(header.size()); }
};

// What the views show. Readers are numbered from 1, key holders too.
enum class View { Reader, Holder, Marked, Matrix };

// The first and second key list of reader n exactly as the image builder makes them (record
// order, the validity rule), the entries past the 251st and the key holders left out without a
// four-character key code named, and whether the reader is marked for programming.
// Columns: lijst;nummer;naam;sleutelcode;opmerking.
Table readerTable(const Site& site, int n);
// The readers in whose first and second list key holder k is. Columns: lijst;lezer;naam;opmerking.
Table holderTable(const Site& site, int k);
// The readers marked for programming. Columns: lezer;naam;datum.
Table markedTable(const Site& site);
// Key holders x readers: "1", "2" (blue wins, as in the access matrix) or empty.
// Columns: nummer;naam;1;2;...;M.
Table matrixTable(const Site& site);

// The table of a view; `choice` is the reader or key holder (from 1) of the first two, 0 for
// none (an empty table).
Table viewTable(const Site& site, View view, int choice);

// A column's title as shown on screen, in text and on paper; the CSV keeps `header` as it is.
QString headerText(const Table& table, int c);

// Plain aligned text: the title, the notes, a header line and the rows.
QString plainText(const Table& table);
// The CSV file of a table (its CSV rows and columns).
QByteArray csvBytes(const Table& table);

} // namespace reports
