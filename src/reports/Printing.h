#pragma once

#include "reports/Tables.h"

#include <QDate>

class QPagedPaintDevice;

namespace reports {

// A table on paper: the title with the site's name and the date, the notes, the table with its
// header repeated on every page, page numbers. The access matrix goes landscape with at most
// MatrixColumnsPerPage reader columns a page, the name columns repeated, and the legend of the
// reader numbers after it. Works for a printer as for a PDF file: the pages are drawn straight
// onto the device, so even the whole matrix of 10,000 key holders and 128 readers (some 1,500
// pages) takes seconds.
constexpr int MatrixColumnsPerPage = 32;
void printTable(const Table& table, const QString& siteName, const QDate& date, QPagedPaintDevice& device);

// How many A4 pages printTable makes of the table; the site's name counts only when the title
// needs more than a line.
int pageCount(const Table& table, const QString& siteName = QString());

// The same into a PDF file; fails with a Dutch message when the file cannot be written.
store::Status writePdf(const Table& table, const QString& siteName, const QDate& date, const QString& path);

} // namespace reports
