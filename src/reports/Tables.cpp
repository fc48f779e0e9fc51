/*
 * Turns a loaded site into report tables and writes a table out as aligned text or CSV. A builder
 * fills in the texts and counts and supplies a function that makes a cell's text on request. For
 * the reader and matrix tables that function refers to the site, which must outlive them and keep
 * the same data; the holder and marked tables carry finished rows. Headers are stored
 * untranslated: headerText translates them for display, csvBytes writes them unchanged.
 */
#include "reports/Tables.h"

#include "store/AccessBits.h"
#include "store/Csv.h"
#include "store/TextCodec.h"

#include <QCoreApplication>
#include <algorithm>
#include <bit>

namespace {
// Lends tr() to free functions, under the same context that headerText looks titles up in.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(reports::Tables)
};
} // namespace

namespace reports {

namespace {

using store::SleutelRecord;

using store::shownText;

// A key holder's text field as shown, read in place from the site's file content.
QString holderText(const Site& site, int k, const store::FieldDescription& field) {
    // Points straight into the key holder bytes without a range check here, so k must run from 1
    // to holderCount().
    return shownText(site.holderData(k) + field.offset, field.width);
}

QString holderName(const Site& site, int k) {
    return holderText(site, k, SleutelRecord::field("Naam"));
}

QString readerName(const Site& site, int n) {
    return shownText(site.reader(n).LezerNaam());
}

// Rows made once, for the short tables.
void setRows(Table& table, QList<QStringList> rows) {
    table.rowCount = int(rows.size());
    // value() gives an empty string past a row's end, so a row may leave out its last columns, as
    // rows without a remark do in holderTable.
    table.cell = [rows = std::move(rows)](int row, int col) { return rows[row].value(col); };
}

QString notReaching() {
    return Text::tr("komt niet in de lezer: na de %1e sleutel").arg(image::MaxImageKeys);
}
QString leftOut() {
    return Text::tr("geen sleutelcode van vier tekens: blijft buiten de lezer");
}

} // namespace

// Rows run through the first list, the second list and then the holders without a usable key code.
// With a limit of 251, lists of 200 and 100 and 5 such holders give 305 rows: CSV takes rows 0 to
// 250, rows 251 to 299 are marked as not reaching the reader, and 300 to 304 as left out.
Table readerTable(const Site& site, int n) {
    Table t;
    const store::AutonoomRecord reader = site.reader(n);
    // The name is filled in last, so a "%1" inside it is not taken for a placeholder.
    t.title = Text::tr("Lezer %1: %2").arg(n).arg(shownText(reader.LezerNaam()));
    t.header = QStringList{QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "lijst")),
                           QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "nummer")),
                           QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "naam")),
                           QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "sleutelcode")),
                           QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "opmerking"))};
    t.csvColumns = 4;
    t.notes << Text::tr("Lezerkode: %1").arg(shownText(reader.LezerKode()));
    t.notes << (reader.Gewijzigd() == QStringLiteral("X")
                    ? Text::tr("Gemarkeerd voor programmeren (%1)").arg(shownText(reader.Datum()))
                    : Text::tr("Niet gemarkeerd voor programmeren"));
    // Returns before the key lists are selected, so only readers 1 to MaxAccessReaders get that
    // far; the table still has a callable cell function, with no rows.
    if (n > store::MaxAccessReaders || n < 1) {
        t.notes << Text::tr("Alleen de lezers 1 tot en met %1 hebben toegangsrechten.").arg(store::MaxAccessReaders);
        setRows(t, {});
        t.csvRows = 0;
        return t;
    }
    // This reader's lists alone: one byte of every record looked at, not all sixteen.
    image::ReaderKeys keys = image::selectKeyLists(site.holderBytes(), n - 1, n).front();
    t.notes << Text::tr("Eerste lijst: %1 sleutel(s); tweede lijst: %2 sleutel(s)")
                   .arg(keys.first.size())
                   .arg(keys.second.size());
    if (keys.count() > image::MaxImageKeys)
        t.notes << Text::tr("%1 sleutels, maar een Programmeersleutel bevat er ten hoogste %2.")
                       .arg(keys.count())
                       .arg(image::MaxImageKeys);
    if (keys.badHolder)
        t.notes << Text::tr("Sleutelhouder %1 heeft een ongeldige sleutelcode: de lezer kan zo niet worden "
                            "geprogrammeerd. De lijsten stoppen voor deze sleutelhouder.")
                       .arg(keys.badHolder);
    // Counted before keys is moved into the cell function below, which then owns the lists.
    const int listed = keys.count();
    if (listed == 0)
        t.notes << Text::tr("Geen sleutelhouders met toegang tot deze lezer.");
    t.rowCount = listed + int(keys.withoutKey.size());
    t.csvRows = std::min(listed, image::MaxImageKeys);
    t.cell = [&site, keys = std::move(keys), listed](int row, int col) -> QString {
        const bool inLists = row < listed;
        const bool first = row < int(keys.first.size());
        // The second list starts where the first ends: with 200 keys in the first, row 230 is
        // entry 30 of the second.
        const int k = first     ? keys.first[size_t(row)]
                      : inLists ? keys.second[size_t(row) - keys.first.size()]
                                : keys.withoutKey[size_t(row - listed)];
        switch (col) {
        case 0:
            return inLists ? QString::number(first ? 1 : 2) : QStringLiteral("-");
        case 1:
            return QString::number(k);
        case 2:
            return holderName(site, k);
        case 3:
            return holderText(site, k, SleutelRecord::field("SleutelCode"));
        default:
            return !inLists ? leftOut() : row >= image::MaxImageKeys ? notReaching() : QString();
        }
    };
    return t;
}

// A reader can add a row for each list and one for a missing key code. Rows that reach a reader go
// ahead of the others, so that CSV can take them as a leading block.
Table holderTable(const Site& site, int k) {
    Table t;
    const SleutelRecord holder = site.holder(k);
    t.title = Text::tr("Sleutelhouder %1: %2").arg(k).arg(shownText(holder.Naam()));
    t.header = QStringList{QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "lijst")),
                           QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "lezer")),
                           QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "naam")),
                           QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "opmerking"))};
    t.csvColumns = 3;
    t.notes << Text::tr("Sleutelcode: %1").arg(shownText(holder.SleutelCode()));
    if (!holder.isValid())
        t.notes << Text::tr("Niet geldig: staat in geen enkele eerste lijst.");
    QList<QStringList> reaching[2], others;
    // Its places found in one counting pass: the lists themselves are not needed.
    const std::vector<image::HolderPlace> found = image::holderPlaces(site.holderBytes(), k, site.readerCount());
    for (int r = 0; r < int(found.size()); ++r) {
        const image::HolderPlace& at = found[size_t(r)];
        const QString lezer = QString::number(r + 1), naam = readerName(site, r + 1);
        const int places[2] = {at.first, at.second};
        for (int l = 0; l < 2; ++l) {
            if (places[l] < 0)
                continue;
            // Places count from 0 within a list, and the second list follows the first. With 240
            // keys in the first list and a limit of 251, place 10 of the second becomes 250 and
            // fits, while place 11 becomes 251 and does not.
            const int place = places[l] + (l == 1 ? at.firstLength : 0);
            if (place < image::MaxImageKeys)
                reaching[l] << QStringList{QString::number(l + 1), lezer, naam};
            else
                others << QStringList{QString::number(l + 1), lezer, naam, notReaching()};
        }
        if (at.withoutKey)
            others << QStringList{QStringLiteral("-"), lezer, naam, leftOut()};
    }
    t.csvRows = int(reaching[0].size() + reaching[1].size());
    setRows(t, reaching[0] + reaching[1] + others);
    if (t.rowCount == 0)
        t.notes << Text::tr("Geen lezers waartoe deze sleutelhouder toegang heeft.");
    return t;
}

Table markedTable(const Site& site) {
    Table t;
    t.title = Text::tr("Lezers gemarkeerd voor programmeren");
    t.header = QStringList{QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "lezer")),
                           QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "naam")),
                           QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "datum"))};
    QList<QStringList> rows;
    for (int n = 1; n <= site.readerCount(); ++n) {
        const store::AutonoomRecord r = site.reader(n);
        if (r.Gewijzigd() == QStringLiteral("X"))
            rows << QStringList{QString::number(n), shownText(r.LezerNaam()), shownText(r.Datum())};
    }
    setRows(t, rows);
    if (t.rowCount == 0)
        t.notes << Text::tr("Geen lezers gemarkeerd voor programmeren.");
    return t;
}

// Reader n sits in column n + 1, behind the number and name: 3 readers make 5 columns, with reader
// 3 in column 4. Holder names and access bits are read only when a cell is asked for.
Table matrixTable(const Site& site) {
    Table t;
    t.title = Text::tr("Toegangsmatrix");
    t.header = QStringList{QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "nummer")),
                           QStringLiteral(QT_TRANSLATE_NOOP("reports::Tables", "naam"))};
    const int m = site.readerCount();
    for (int n = 1; n <= m; ++n) {
        t.header << QString::number(n);
        t.legend << QStringLiteral("%1 = %2").arg(n).arg(readerName(site, n));
    }
    t.fixedColumns = 2;
    t.rowCount = site.holderCount();
    t.notes << Text::tr("1: eerste lijst, 2: tweede lijst");
    if (t.rowCount == 0)
        t.notes << Text::tr("Geen sleutelhouders op deze locatie.");
    static const QString one = QStringLiteral("1"), two = QStringLiteral("2");
    t.cell = [&site](int row, int col) -> QString {
        if (col == 0)
            return QString::number(row + 1);
        if (col == 1)
            return holderName(site, row + 1);
        const char* h = site.holderData(row + 1);
        // Access bits count from 0, so column 2 is reader 1 and bit 0.
        const int r = col - 2;
        const QByteArrayView t1(h + SleutelRecord::Toegang1Offset, SleutelRecord::AccessSetLength);
        const QByteArrayView t2(h + SleutelRecord::Toegang2Offset, SleutelRecord::AccessSetLength);
        return store::hasBit(t2, r) ? two : store::hasBit(t1, r) ? one : QString();
    };
    return t;
}

// Without a choice the empty table has no columns, no rows and no cell function, so cell must not
// be called on it. plainText and csvBytes keep to that through the row count.
Table viewTable(const Site& site, View view, int choice) {
    switch (view) {
    case View::Reader:
        return choice > 0 ? readerTable(site, choice) : Table();
    case View::Holder:
        return choice > 0 ? holderTable(site, choice) : Table();
    case View::Marked:
        return markedTable(site);
    case View::Matrix:
        break;
    }
    return matrixTable(site);
}

QString headerText(const Table& table, int c) {
    // translate() returns its source text when it finds no translation, so the reader numbers in
    // the matrix header come out unchanged.
    return QCoreApplication::translate("reports::Tables", table.header[c].toUtf8().constData());
}

// Asks for every cell twice, once to find the column widths and once to write, so the cell
// function must give the same text both times for the columns to line up.
QString plainText(const Table& table) {
    const int cols = table.columnCount();
    std::vector<qsizetype> width(size_t(cols), 0);
    for (int c = 0; c < cols; ++c)
        width[size_t(c)] = headerText(table, c).size();
    for (int r = 0; r < table.rowCount; ++r)
        for (int c = 0; c < cols; ++c)
            width[size_t(c)] = std::max(width[size_t(c)], table.cell(r, c).size());
    const auto line = [&](const std::function<QString(int)>& cell) {
        QString out;
        for (int c = 0; c < cols; ++c) {
            const QString text = cell(c);
            // Pads to the widest text plus two spaces: a column of width 6 takes 8. The last
            // column stays unpadded.
            out += c + 1 < cols ? text.leftJustified(width[size_t(c)] + 2, u' ') : text;
        }
        // Empty cells at the end of a row leave padding behind, which goes here.
        while (out.endsWith(u' '))
            out.chop(1);
        return out + u'\n';
    };
    QString out = table.title + u'\n';
    for (const QString& note : table.notes)
        out += note + u'\n';
    out += u'\n' + line([&](int c) { return headerText(table, c); });
    for (int r = 0; r < table.rowCount; ++r)
        out += line([&](int c) { return table.cell(r, c); });
    if (!table.legend.isEmpty())
        out += u'\n' + table.legend.join(u'\n') + u'\n';
    return out;
}

// Header and rows are cut to the same number of columns, so the lines have equally many fields.
// For a reader table that drops the remarks together with the rows that need them.
QByteArray csvBytes(const Table& table) {
    const int cols = table.csvColumns < 0 ? table.columnCount() : table.csvColumns;
    const int rows = table.csvRows < 0 ? table.rowCount : table.csvRows;
    QString text;
    store::csv::appendLine(text, table.header.mid(0, cols));
    QStringList fields(cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            fields[c] = table.cell(r, c);
        store::csv::appendLine(text, fields);
    }
    return store::csv::bom() + text.toUtf8();
}

} // namespace reports
