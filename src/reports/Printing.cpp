#include "reports/Printing.h"

#include "store/RecordFile.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <vector>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(reports::Printing)
};
} // namespace

namespace reports {

namespace {

// Every length below is in points, measured from the edge of the page, whatever the device.
constexpr double MarginPoints = 22 / 25.4 * 72;
constexpr double PageNumberGap = 5; // below the table's area, in the bottom margin
constexpr double CellPadding = 2;
constexpr double BorderPoints = 0.5;
constexpr double TitlePoints = 14;
constexpr double HeadGap = 4;    // between the notes and the table
constexpr double LegendGap = 12; // between the legend's columns
constexpr double NarrowestColumn = 24;
// Texts are measured in a font this many times larger, so what fits does not hang on how a
// small font is hinted on one screen or another: a PDF and a printer draw them unhinted.
constexpr int MeasureScale = 64;

bool isMatrix(const Table& table) {
    return table.fixedColumns > 0;
}

double fontPoints(const Table& table) {
    return isMatrix(table) ? 7 : 9;
}

QPageLayout::Orientation orientation(const Table& table) {
    return isMatrix(table) ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// One font of the page: the font to draw with and its measures in points.
struct PageFont {
    QFont font;
    QFontMetricsF metrics;

    PageFont(double points, bool bold) : font(withSize(points, bold)), metrics(measured(points, bold)) {}
    double width(const QString& text) const { return metrics.horizontalAdvance(text) / MeasureScale; }
    double line() const { return metrics.lineSpacing() / MeasureScale; }
    double ascent() const { return metrics.ascent() / MeasureScale; }

    static QFont withSize(double points, bool bold) {
        QFont f;
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }
    static QFont measured(double points, bool bold) {
        QFont f = withSize(points, bold);
        f.setPixelSize(int(points * MeasureScale));
        return f;
    }
};

// A text's own lines: a key holder's texts may hold line breaks, as a CSV import lets them in.
QStringList paragraphsOf(const QString& text) {
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return {text};
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').split(u'\n');
}

double widestLine(const QString& text, const PageFont& font) {
    double widest = 0;
    for (const QString& line : paragraphsOf(text))
        widest = std::max(widest, font.width(line));
    return widest;
}

// One line of text over as many lines as `width` needs, broken between words (a word wider than
// that between its letters).
void wrapLine(const QString& text, double width, const PageFont& font, QStringList& lines) {
    if (font.width(text) <= width) {
        lines << text;
        return;
    }
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (font.width(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = word;
        while (line.size() > 1 && font.width(line) > width) {
            qsizetype n = line.size() - 1;
            while (n > 1 && font.width(line.left(n)) > width)
                --n;
            lines << line.left(n);
            line = line.mid(n);
        }
    }
    if (!line.isEmpty())
        lines << line;
}

QStringList wrapped(const QString& text, double width, const PageFont& font) {
    QStringList lines;
    for (const QString& paragraph : paragraphsOf(text))
        wrapLine(paragraph, width, font, lines);
    return lines;
}

QString titleOf(const Table& table, const QString& siteName) {
    return QStringLiteral("%1 — %2").arg(siteName, table.title);
}

// Where everything goes, worked out before anything is drawn, so that the number of pages is
// known without drawing them.
struct Layout {
    PageFont plain, bold, titleFont;
    double width = 0, height = 0; // the area of the table on a page
    std::vector<double> columnWidth;
    std::vector<QList<int>> groups; // the columns of each run of pages: the matrix's readers by 32
    std::vector<bool> wraps;        // columns whose texts may take more than a line
    std::vector<int> rowLines;      // the lines of each row; empty when every row is one line
    int headerLines = 1;
    QStringList head; // the title's lines, then the date and the notes
    int titleLines = 1;
    std::vector<int> pageStarts; // the first row of each page of rows, then rowCount
    double legendColumnWidth = 0;
    int legendColumns = 1, legendRowsFirst = 1, legendRows = 1; // rows on the legend's first and later pages

    explicit Layout(const Table& table)
        : plain(fontPoints(table), false), bold(fontPoints(table), true), titleFont(TitlePoints, true) {}

    double rowHeight(int lines) const { return lines * plain.line() + 2 * CellPadding; }
    double rowHeightOf(int row) const { return rowHeight(rowLines.empty() ? 1 : rowLines[size_t(row)]); }
    double headHeight() const {
        return titleLines * titleFont.line() + (head.size() - titleLines) * plain.line() + HeadGap;
    }
    int pagesOfRows() const { return int(pageStarts.size()) - 1; }
    int legendPages(const Table& table) const {
        const qsizetype rest = table.legend.size() - qsizetype(legendRowsFirst) * legendColumns;
        return rest <= 0 ? 1
                         : 1 + int((rest + qsizetype(legendRows) * legendColumns - 1) / (legendRows * legendColumns));
    }
    int pageCount(const Table& table) const {
        return pagesOfRows() * int(groups.size()) + (isMatrix(table) ? legendPages(table) : 0);
    }
};

// Each column as wide as its widest line; the matrix's readers all as wide as the widest of them.
// `lineBreaks` tells the columns with a text of more than one line.
std::vector<double> naturalWidths(const Table& table, const PageFont& plain, const PageFont& bold,
                                  std::vector<bool>& lineBreaks) {
    const int cols = table.columnCount();
    std::vector<double> width(static_cast<size_t>(cols));
    lineBreaks.assign(size_t(cols), false);
    for (int c = 0; c < cols; ++c)
        width[size_t(c)] = widestLine(headerText(table, c), bold);
    // The matrix repeats "1" and "2" in every column: a text like the one before is not measured again.
    std::vector<QString> last(static_cast<size_t>(cols));
    std::vector<double> lastWidth(size_t(cols), 0);
    for (int r = 0; r < table.rowCount; ++r)
        for (int c = 0; c < cols; ++c) {
            const QString text = table.cell(r, c);
            if (text.isEmpty())
                continue;
            if (text != last[size_t(c)]) {
                last[size_t(c)] = text;
                lastWidth[size_t(c)] = widestLine(text, plain);
                if (paragraphsOf(text).size() > 1)
                    lineBreaks[size_t(c)] = true;
            }
            width[size_t(c)] = std::max(width[size_t(c)], lastWidth[size_t(c)]);
        }
    for (double& w : width)
        w += 2 * CellPadding + BorderPoints;
    if (isMatrix(table) && cols > table.fixedColumns) {
        const double widest = *std::max_element(width.begin() + table.fixedColumns, width.end());
        std::fill(width.begin() + table.fixedColumns, width.end(), widest);
    }
    return width;
}

// The widest width at or under which the columns together take `available`.
double capFor(std::vector<double> widths, double available) {
    std::sort(widths.begin(), widths.end());
    size_t left = widths.size();
    for (double w : widths) {
        if (w * double(left) > available)
            break;
        available -= w;
        --left;
    }
    return std::max(NarrowestColumn, available / double(left));
}

// The columns fill the width of the page; too wide, the widest give way and their texts wrap.
// Every run of pages uses the widths of the first, the widest.
void fitColumns(const Table& table, Layout& layout) {
    std::vector<double> natural = naturalWidths(table, layout.plain, layout.bold, layout.wraps);
    std::vector<double> first;
    for (int c : layout.groups.front())
        first.push_back(natural[size_t(c)]);
    double total = 0;
    for (double w : first)
        total += w;
    layout.columnWidth = natural;
    if (total <= layout.width) {
        for (double& w : layout.columnWidth)
            w *= layout.width / total;
        return;
    }
    const double cap = capFor(first, layout.width);
    for (size_t c = 0; c < natural.size(); ++c)
        if (natural[c] > cap) {
            layout.columnWidth[c] = cap;
            layout.wraps[c] = true;
        }
}

double innerWidth(const Layout& layout, int column) {
    return layout.columnWidth[size_t(column)] - 2 * CellPadding - BorderPoints;
}

// The lines of a row: one, or more where a wrapping column's text needs them.
int linesOf(const Layout& layout, const std::function<QString(int)>& text, const PageFont& font) {
    int lines = 1;
    for (size_t c = 0; c < layout.wraps.size(); ++c)
        if (layout.wraps[c])
            lines = std::max(lines, int(wrapped(text(int(c)), innerWidth(layout, int(c)), font).size()));
    return lines;
}

void splitRows(const Table& table, Layout& layout) {
    if (std::find(layout.wraps.begin(), layout.wraps.end(), true) != layout.wraps.end()) {
        layout.headerLines = linesOf(
            layout, [&](int c) { return headerText(table, c); }, layout.bold);
        layout.rowLines.resize(size_t(table.rowCount));
        for (int r = 0; r < table.rowCount; ++r)
            layout.rowLines[size_t(r)] = linesOf(
                layout, [&](int c) { return table.cell(r, c); }, layout.plain);
    }
    // Every run of pages breaks at the same rows, so a page of readers 33-64 holds the key holders
    // of its page of readers 1-32.
    const double header = layout.rowHeight(layout.headerLines);
    int row = 0;
    do {
        layout.pageStarts.push_back(row);
        const double available = layout.height - header - (row == 0 ? layout.headHeight() : 0);
        double used = 0;
        while (row < table.rowCount && (used == 0 || used + layout.rowHeightOf(row) <= available)) {
            used += layout.rowHeightOf(row);
            ++row;
        }
    } while (row < table.rowCount);
    layout.pageStarts.push_back(row);
}

void placeLegend(const Table& table, Layout& layout) {
    for (const QString& line : table.legend)
        layout.legendColumnWidth = std::max(layout.legendColumnWidth, layout.plain.width(line));
    layout.legendColumns = std::max(1, int((layout.width + LegendGap) / (layout.legendColumnWidth + LegendGap)));
    layout.legendRows = std::max(1, int(layout.height / layout.plain.line()));
    layout.legendRowsFirst = std::max(1, int((layout.height - layout.titleFont.line()) / layout.plain.line()));
}

Layout layoutOf(const Table& table, const QString& siteName, const QDate& date, const QSizeF& pagePoints) {
    Layout layout(table);
    layout.width = pagePoints.width() - 2 * MarginPoints;
    layout.height = pagePoints.height() - 2 * MarginPoints;
    layout.head = wrapped(titleOf(table, siteName), layout.width, layout.titleFont);
    layout.titleLines = std::max(1, int(layout.head.size()));
    layout.head << Text::tr("Datum: %1").arg(QLocale(QLocale::Dutch).toString(date, QStringLiteral("d MMMM yyyy")));
    for (const QString& note : table.notes)
        layout.head << wrapped(note, layout.width, layout.plain);
    if (!isMatrix(table)) {
        QList<int> all;
        for (int c = 0; c < table.columnCount(); ++c)
            all << c;
        layout.groups.push_back(all);
    } else {
        // At most MatrixColumnsPerPage readers a page, the key holder's columns on every page.
        int first = table.fixedColumns;
        do {
            QList<int> columns;
            for (int c = 0; c < table.fixedColumns; ++c)
                columns << c;
            for (int c = first; c < std::min(first + MatrixColumnsPerPage, table.columnCount()); ++c)
                columns << c;
            layout.groups.push_back(columns);
            first += MatrixColumnsPerPage;
        } while (first < table.columnCount());
        placeLegend(table, layout);
    }
    fitColumns(table, layout);
    splitRows(table, layout);
    return layout;
}

QSizeF a4Points(const Table& table) {
    return QPageLayout(QPageSize(QPageSize::A4), orientation(table), QMarginsF()).fullRect(QPageLayout::Point).size();
}

// Draws in points from the edge of the page onto a device of its own resolution.
class PageWriter {
public:
    PageWriter(QPagedPaintDevice& device, const Layout& layout, const PageCheck& goOn, int pages)
        : m_device(device), m_layout(layout), m_goOn(goOn), m_pageTotal(pages), m_scale(device.logicalDpiY() / 72.0),
          m_origin(device.pageLayout().paintRect(QPageLayout::Point).topLeft()), m_painter(&device),
          m_gridPen(Qt::darkGray, BorderPoints * m_scale) {}
    bool isActive() const { return m_painter.isActive(); }

    // Whether the next page may be drawn.
    bool goOn() {
        m_stopped = m_stopped || (m_goOn && !m_goOn(m_pages + 1, m_pageTotal));
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }
    // A new page but for the first; returns the top of its area.
    double startPage() {
        if (m_pages++ > 0)
            m_device.newPage();
        return MarginPoints;
    }
    void endPage() {
        const QString number = QString::number(m_pages);
        text(m_layout.plain, MarginPoints + m_layout.width - m_layout.plain.width(number),
             MarginPoints + m_layout.height + PageNumberGap, number);
    }
    // A text whose line starts at the top-left corner (x, y).
    void text(const PageFont& font, double x, double y, const QString& line) {
        if (m_font != &font) {
            m_font = &font;
            m_painter.setFont(font.font);
        }
        if (m_painter.pen() != m_textPen)
            m_painter.setPen(m_textPen);
        m_painter.drawText(point(x, y + font.ascent()), line);
    }
    void lines(const QList<QLineF>& points) {
        QList<QLineF> device;
        device.reserve(points.size());
        for (const QLineF& l : points)
            device << QLineF(point(l.x1(), l.y1()), point(l.x2(), l.y2()));
        m_painter.setPen(m_gridPen);
        m_painter.drawLines(device);
    }

private:
    QPointF point(double x, double y) const { return {(x - m_origin.x()) * m_scale, (y - m_origin.y()) * m_scale}; }

    QPagedPaintDevice& m_device;
    const Layout& m_layout;
    const PageCheck& m_goOn;
    int m_pageTotal;
    bool m_stopped = false;
    double m_scale;
    QPointF m_origin;
    QPainter m_painter;
    QPen m_textPen{Qt::black}, m_gridPen;
    const PageFont* m_font = nullptr;
    int m_pages = 0;
};

// One row of the table from `top`: its texts in their cells, each over the lines it needs.
void drawRow(PageWriter& out, const Layout& layout, const QList<int>& columns, double top, const PageFont& font,
             const std::function<QString(int)>& text) {
    double x = MarginPoints;
    for (int c : columns) {
        const QString cell = text(c);
        if (!cell.isEmpty()) {
            const QStringList lines =
                layout.wraps[size_t(c)] ? wrapped(cell, innerWidth(layout, c), font) : QStringList{cell};
            for (int i = 0; i < lines.size(); ++i)
                out.text(font, x + CellPadding, top + CellPadding + i * font.line(), lines[i]);
        }
        x += layout.columnWidth[size_t(c)];
    }
}

// The rows first..last-1 under the header, and the grid around every cell.
void drawTablePage(PageWriter& out, const Table& table, const Layout& layout, const QList<int>& columns, double top,
                   int first, int last) {
    std::vector<double> bottoms{top};
    drawRow(out, layout, columns, top, layout.bold, [&](int c) { return headerText(table, c); });
    bottoms.push_back(top + layout.rowHeight(layout.headerLines));
    for (int r = first; r < last; ++r) {
        drawRow(out, layout, columns, bottoms.back(), layout.plain, [&](int c) { return table.cell(r, c); });
        bottoms.push_back(bottoms.back() + layout.rowHeightOf(r));
    }
    double right = MarginPoints;
    QList<QLineF> grid{QLineF(right, top, right, bottoms.back())};
    for (int c : columns) {
        right += layout.columnWidth[size_t(c)];
        grid << QLineF(right, top, right, bottoms.back());
    }
    for (double y : bottoms)
        grid << QLineF(MarginPoints, y, right, y);
    out.lines(grid);
}

void drawLegend(PageWriter& out, const Table& table, const Layout& layout) {
    qsizetype next = 0;
    do {
        if (!out.goOn())
            return;
        double top = out.startPage();
        int rows = layout.legendRows;
        if (next == 0) {
            out.text(layout.titleFont, MarginPoints, top, Text::tr("Lezers"));
            top += layout.titleFont.line();
            rows = layout.legendRowsFirst;
        }
        for (int col = 0; col < layout.legendColumns; ++col)
            for (int row = 0; row < rows && next < table.legend.size(); ++row)
                out.text(layout.plain, MarginPoints + col * (layout.legendColumnWidth + LegendGap),
                         top + row * layout.plain.line(), table.legend[next++]);
        out.endPage();
    } while (next < table.legend.size());
}

} // namespace

bool printTable(const Table& table, const QString& siteName, const QDate& date, QPagedPaintDevice& device,
                const PageCheck& goOn) {
    device.setPageOrientation(orientation(table));
    const Layout layout = layoutOf(table, siteName, date, device.pageLayout().fullRect(QPageLayout::Point).size());
    PageWriter out(device, layout, goOn, layout.pageCount(table));
    if (!out.isActive())
        return true;
    for (const QList<int>& columns : layout.groups)
        for (int page = 0; page < layout.pagesOfRows(); ++page) {
            if (!out.goOn())
                return false;
            double top = out.startPage();
            if (page == 0 && &columns == &layout.groups.front()) {
                for (int i = 0; i < layout.head.size(); ++i) {
                    const PageFont& font = i < layout.titleLines ? layout.titleFont : layout.plain;
                    out.text(font, MarginPoints, top, layout.head[i]);
                    top += font.line();
                }
                top += HeadGap;
            }
            drawTablePage(out, table, layout, columns, top, layout.pageStarts[size_t(page)],
                          layout.pageStarts[size_t(page) + 1]);
            out.endPage();
        }
    if (isMatrix(table))
        drawLegend(out, table, layout);
    return !out.stopped();
}

int pageCount(const Table& table, const QString& siteName) {
    return layoutOf(table, siteName, QDate(2000, 12, 31), a4Points(table)).pageCount(table);
}

store::Status writePdf(const Table& table, const QString& siteName, const QDate& date, const QString& path,
                       const PageCheck& goOn) {
    const auto failed = [&](const QFileDevice& file) {
        return store::Status::fail(
            Text::tr("Het bestand %1 kan niet worden geschreven: %2").arg(store::fileLabel(path), file.errorString()));
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file);
    bool whole = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(titleOf(table, siteName).simplified()); // a viewer shows one line
        writer.setCreator(QStringLiteral("Torvane"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        whole = printTable(table, siteName, date, writer, goOn);
    }
    if (!whole) {
        file.cancelWriting();
        return store::Status::ok();
    }
    if (file.error() != QFileDevice::NoError || !file.commit())
        return failed(file);
    return store::Status::ok();
}

} // namespace reports
