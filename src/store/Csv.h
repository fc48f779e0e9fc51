#pragma once

#include "store/Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

namespace store {

// CSV as a Dutch spreadsheet opens and saves it: UTF-8 with a byte-order mark, ";" between
// fields, CRLF between records, fields holding ";", '"' or a line break quoted with '"' doubled.
// A field beginning with "=", "+", "-" or "@" gets a leading "'" so that a spreadsheet runs no
// formula from our data, as does a text of "'"s before such a character; reading takes one "'"
// off again, so every text reads back as it was written.
namespace csv {

QString field(const QString& text);                        // one field, guarded and quoted where needed
QString line(const QStringList& fields);                   // the fields joined by ";", ending in CRLF
void appendLine(QString& text, const QStringList& fields); // the same onto `text`, for long files
void appendLine(QString& text, std::span<const QStringView> fields);
QByteArray bom();                                          // the UTF-8 byte-order mark
QByteArray document(const QStringList& header, const QList<QStringList>& rows); // BOM, header, rows

// One record of a file that was read, numbered as a spreadsheet numbers its rows: the header is
// row 1, a line break inside a quoted field starts no row, and a skipped blank row counts.
struct Row {
    int number = 0;
    QStringList fields;
    bool validText = true; // false when a line of it is not UTF-8 in a file that is
};

// Decodes `bytes` and splits them into records with quoting as above; the formula guard is taken
// off, a byte-order mark is never part of the first field. The encoding: UTF-16 (LE or BE) after
// its BOM, with ";" or, as spreadsheets write "Unicode text", a TAB between fields (whichever
// the first row uses); UTF-8 after its BOM or when the bytes hold at least one valid multi-byte
// UTF-8 sequence (a line that is not valid UTF-8 then marks its row); otherwise Windows-1252.
// Rows of nothing but separators and blanks are skipped. An unterminated quote is refused with
// its row.
Status parse(const QByteArray& bytes, QList<Row>& rows);
// The same, handing each row to `each` as it is read; up to a refused quote the rows it has read
// have been handed. The row's texts keep their room for the next row: a pass that keeps no copy
// of them makes no text per field.
Status parse(const QByteArray& bytes, const std::function<void(const Row&)>& each);

// The field as it was before field() guarded it.
QString unguard(const QString& text);

} // namespace csv
} // namespace store
