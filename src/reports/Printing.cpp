#include "reports/Printing.h"

#include "store/RecordFile.h"

#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace reports {

namespace {

// The margin QTextDocument::print leaves around every page, and room for its page number.
constexpr double MarginPoints = 2 / 2.54 * 72;
constexpr double PageNumberPoints = 20;
constexpr double CellPadding = 2;
constexpr double TitlePoints = 14;

// The rows of one page: the table header and the rows first..last-1, columns `columns`. Each page
// holds a table of its own, as long documents lay out many small tables far faster than one that
// runs over hundreds of pages; a page break goes before every page's table but the first.
void insertPage(QTextCursor& cursor, const Table& table, const QList<int>& columns, int first, int last,
                bool pageBreak) {
    QTextTableFormat format;
    format.setHeaderRowCount(1); // should a row still spill over, the header comes with it
    format.setCellPadding(CellPadding);
    format.setCellSpacing(0);
    format.setBorder(0.5);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    if (pageBreak)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertTable(last - first + 1, int(columns.size()), format); // the cursor in its first cell
    QTextCharFormat bold, plain;
    bold.setFontWeight(QFont::Bold);
    // Cell after cell with the one cursor: looking each cell up costs more than filling it.
    for (int r = first - 1; r < last; ++r)
        for (int i = 0; i < columns.size(); ++i) {
            if (r >= first || i > 0)
                cursor.movePosition(QTextCursor::NextCell);
            const QString text = r < first ? table.header[columns[i]] : table.cell(r, columns[i]);
            if (!text.isEmpty())
                cursor.insertText(text, r < first ? bold : plain);
        }
    cursor.movePosition(QTextCursor::End);
}

// The table's rows over as many pages as they need, with the columns given.
void insertPages(QTextCursor& cursor, const Table& table, const QList<int>& columns, int firstPageRows, int pageRows,
                 bool pageBreak) {
    int first = 0;
    do {
        const int last = std::min(table.rowCount, first + (first == 0 ? firstPageRows : pageRows));
        insertPage(cursor, table, columns, first, last, pageBreak || first > 0);
        first = last;
    } while (first < table.rowCount);
}

QList<int> columnRange(int first, int last) {
    QList<int> columns;
    for (int c = first; c < last; ++c)
        columns << c;
    return columns;
}

struct PageRows {
    int first; // on the first page, below the title and the notes
    int other;
};

// Rows a page holds, from the page's height and a row's: a line of text, its padding and border,
// with room to spare for a name that takes two lines.
PageRows pageRows(const Table& table, const QPageLayout& page, double fontPoints) {
    const double height = page.fullRect(QPageLayout::Point).height() - 2 * MarginPoints - PageNumberPoints;
    const double row = fontPoints * 1.3 + 2 * CellPadding + 1;
    const int other = std::max(1, int(height / row * 0.85) - 1);
    const double head = TitlePoints * 1.5 + double(2 + table.notes.size()) * fontPoints * 1.3;
    return {std::max(1, other - int(head / row) - 1), other};
}

bool isMatrix(const Table& table) {
    return table.fixedColumns > 0;
}

double fontPoints(const Table& table) {
    return isMatrix(table) ? 7 : 9;
}

QPageLayout::Orientation orientation(const Table& table) {
    return isMatrix(table) ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

void printTable(const Table& table, const QString& siteName, const QDate& date, QPagedPaintDevice& device) {
    const bool matrix = isMatrix(table);
    device.setPageOrientation(orientation(table));
    QTextDocument doc;
    QFont font = doc.defaultFont();
    font.setPointSizeF(fontPoints(table));
    doc.setDefaultFont(font);
    const PageRows rows = pageRows(table, device.pageLayout(), fontPoints(table));

    QTextCursor cursor(&doc);
    QTextCharFormat title;
    title.setFontPointSize(TitlePoints);
    title.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("%1 — %2").arg(siteName, table.title), title);
    cursor.insertBlock();
    cursor.insertText(
        QStringLiteral("Datum: %1").arg(QLocale(QLocale::Dutch).toString(date, QStringLiteral("d MMMM yyyy"))),
        QTextCharFormat());
    for (const QString& note : table.notes) {
        cursor.insertBlock();
        cursor.insertText(note);
    }
    cursor.insertBlock();
    if (!matrix) {
        insertPages(cursor, table, columnRange(0, table.columnCount()), rows.first, rows.other, false);
    } else {
        // At most MatrixColumnsPerPage readers a page, the key holder's columns on every page.
        const QList<int> names = columnRange(0, table.fixedColumns);
        int first = table.fixedColumns;
        do {
            const int last = std::min(first + MatrixColumnsPerPage, table.columnCount());
            insertPages(cursor, table, names + columnRange(first, last), rows.first, rows.other,
                        first > table.fixedColumns);
            first = last;
        } while (first < table.columnCount());
        QTextBlockFormat legend;
        legend.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.insertBlock(legend);
        cursor.insertText(QStringLiteral("Lezers"), title);
        QTextBlockFormat plain;
        for (const QString& line : table.legend) {
            cursor.insertBlock(plain);
            cursor.insertText(line, QTextCharFormat());
        }
    }
    doc.print(&device);
}

int pageCount(const Table& table) {
    const QPageLayout a4(QPageSize(QPageSize::A4), orientation(table), QMarginsF());
    const PageRows rows = pageRows(table, a4, fontPoints(table));
    const int pagesOfRows =
        table.rowCount <= rows.first ? 1 : 1 + (table.rowCount - rows.first + rows.other - 1) / rows.other;
    if (!isMatrix(table))
        return pagesOfRows;
    const int readers = table.columnCount() - table.fixedColumns;
    return pagesOfRows * std::max(1, (readers + MatrixColumnsPerPage - 1) / MatrixColumnsPerPage) + 1; // and the legend
}

store::Status writePdf(const Table& table, const QString& siteName, const QDate& date, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return store::Status::fail(QStringLiteral("Het bestand %1 kan niet worden geschreven: %2")
                                       .arg(store::fileLabel(path), file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("%1 — %2").arg(siteName, table.title));
        writer.setCreator(QStringLiteral("Torvane"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        printTable(table, siteName, date, writer);
    }
    if (file.error() != QFileDevice::NoError)
        return store::Status::fail(QStringLiteral("Het bestand %1 kan niet worden geschreven: %2")
                                       .arg(store::fileLabel(path), file.errorString()));
    return store::Status::ok();
}

} // namespace reports
