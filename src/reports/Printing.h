#pragma once

#include "reports/Tables.h"

#include <QDate>
#include <functional>

class QPagedPaintDevice;

namespace reports {

// A table on paper: the title with the site's name and the date, the notes, the table with its
// header repeated on every page, page numbers. The access matrix goes landscape with at most
// MatrixColumnsPerPage reader columns a page, the name columns repeated, and the legend of the
// reader numbers after it. Works for a printer as for a PDF file: the pages are drawn straight
// onto the device, without widgets, so a window can draw them on a worker thread.
// `goOn` is asked before each page with its number (from 1) and the number of pages; when it
// answers false nothing more is drawn and printTable returns false.
constexpr int MatrixColumnsPerPage = 32;
using PageCheck = std::function<bool(int page, int pages)>;
bool printTable(const Table& table, const QString& siteName, const QDate& date, QPagedPaintDevice& device,
                const PageCheck& goOn = {});

// How many A4 pages printTable makes of the table; the site's name counts only when the title
// needs more than a line.
int pageCount(const Table& table, const QString& siteName = QString());

// The same into a PDF file; fails with a Dutch message when the file cannot be written. The file
// is replaced only by a whole PDF: when `goOn` stops it, or it fails, what was there stays.
store::Status writePdf(const Table& table, const QString& siteName, const QDate& date, const QString& path,
                       const PageCheck& goOn = {});

} // namespace reports
