#pragma once

#include "reports/Tables.h"

#include <QDate>

class QPagedPaintDevice;

namespace reports {

// A table on paper: the title with the site's name and the date, the notes, the table with its
// header repeated on every page, page numbers. The access matrix goes landscape with at most
// MatrixColumnsPerPage reader columns a page, the name columns repeated, and the legend of the
// reader numbers after it. Works for a printer as for a PDF file. Paper takes its time: about a
// tenth of a millisecond a cell (the whole matrix of 10,000 key holders and 128 readers, some
// 1,500 pages, takes minutes), so the window asks first for a long one.
constexpr int MatrixColumnsPerPage = 32;
void printTable(const Table& table, const QString& siteName, const QDate& date, QPagedPaintDevice& device);

// How many A4 pages printTable makes of the table.
int pageCount(const Table& table);

// The same into a PDF file; fails with a Dutch message when the file cannot be written.
store::Status writePdf(const Table& table, const QString& siteName, const QDate& date, const QString& path);

} // namespace reports
