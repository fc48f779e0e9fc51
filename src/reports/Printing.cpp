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

// The table's columns from `first` to `last` after its fixed columns, as one text table.
void insertTable(QTextCursor& cursor, const Table& table, int first, int last, bool pageBreak) {
    QList<int> columns;
    for (int c = 0; c < table.fixedColumns; ++c)
        columns << c;
    for (int c = first; c < last; ++c)
        columns << c;
    QTextTableFormat format;
    format.setHeaderRowCount(1);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(0.5);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    if (pageBreak)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextTable* t = cursor.insertTable(table.rowCount + 1, int(columns.size()), format);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int i = 0; i < columns.size(); ++i)
        t->cellAt(0, i).firstCursorPosition().insertText(table.header[columns[i]], bold);
    for (int r = 0; r < table.rowCount; ++r)
        for (int i = 0; i < columns.size(); ++i)
            t->cellAt(r + 1, i).firstCursorPosition().insertText(table.cell(r, columns[i]));
    cursor.movePosition(QTextCursor::End);
}

} // namespace

void printTable(const Table& table, const QString& siteName, const QDate& date, QPagedPaintDevice& device) {
    const bool matrix = table.fixedColumns > 0;
    device.setPageOrientation(matrix ? QPageLayout::Landscape : QPageLayout::Portrait);
    QTextDocument doc;
    QFont font = doc.defaultFont();
    font.setPointSizeF(matrix ? 7 : 9);
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    QTextCharFormat title;
    title.setFontPointSize(14);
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
        insertTable(cursor, table, 0, table.columnCount(), false);
    } else {
        for (int first = table.fixedColumns; first < table.columnCount(); first += MatrixColumnsPerPage)
            insertTable(cursor, table, first, std::min(first + MatrixColumnsPerPage, table.columnCount()),
                        first > table.fixedColumns);
        if (table.columnCount() == table.fixedColumns)
            insertTable(cursor, table, 0, 0, false);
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
