#pragma once

#include "store/Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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
QByteArray bom();                                          // the UTF-8 byte-order mark
QByteArray document(const QStringList& header, const QList<QStringList>& rows); // BOM, header, rows

// One record of a file that was read, with the line it starts on (the header is line 1).
struct Row {
    int line = 0;
    QStringList fields;
};

// Decodes `bytes` (UTF-8 with or without a BOM; Windows-1252 when they are not valid UTF-8) and
// splits them into records at ";" with quoting as above; the formula guard is taken off. An
// unterminated quote is refused with its line. Empty lines are skipped.
Status parse(const QByteArray& bytes, QList<Row>& rows);

// The field as it was before field() guarded it.
QString unguard(const QString& text);

} // namespace csv
} // namespace store
