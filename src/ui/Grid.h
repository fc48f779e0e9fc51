#pragma once

#include "ui/Units.h"

#include <QByteArrayView>
#include <QColor>
#include <QList>
#include <QWidget>
#include <memory>
#include <vector>

namespace ui {

class GridModel;
class Grid;

// The height in twips a grid gets in its window: down to 500 twips above the bottom of the
// window's outer frame, and at least its title rows and one row more.
int fittedGridHeight(const QWidget* window, const Grid* grid);

// Rows put aside by Grid::saveRows, to be shown again, all or some, by Grid::showRows.
struct SavedRows;

// A grid of text cells with fixed rows and columns that stay in place while the rest scrolls,
// a current cell, per-cell colours, font size and alignment, and the events the windows react
// to. Geometry is in twips. Cells are stored compactly: text per row, colours as a palette index
// per cell, other looks only where they were set, so a 10,000 x 133 grid needs no cell objects.
//
// Event order of a mouse press on a cell (fixed cells included): LeaveCell when the current
// cell is about to change, the pressed cell becomes current, then MouseDown; on release Click;
// a double click then DblClick. Setting row() or col() from code also emits LeaveCell first,
// as a user's move does. Keys typed while the grid has the focus arrive as KeyPress; arrow
// keys move the current cell among the scrollable cells.
//
// In a title row (a fixed row), a press within 3 pixels of a column's right edge drags that edge:
// it is no press for the handlers (no LeaveCell, MouseDown, Click or DblClick); each step of the
// drag sets the column's width and emits ColWidthChanged.
//
// Twips positions (MouseDown, colPos, rowPos, cellLeft, cellTop) count from the top-left corner
// of the cells, inside the grid's border, so a press in the title row always has
// y < rowHeight(0) and a press left of column 1 has x < colWidth(0).
//
// While the grid is hidden, changes are stored without telling the views; showing it (or asking
// for a position) brings them up to date at once. Hide the grid around a bulk load.
class Grid : public QWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // Structure. New cells are empty and unformatted.
    int rows() const;
    void setRows(int rows);
    int cols() const;
    void setCols(int cols);
    int fixedRows() const;
    void setFixedRows(int rows);
    int fixedCols() const;
    void setFixedCols(int cols);

    // The current cell.
    int row() const;
    void setRow(int row);
    int col() const;
    void setCol(int col);
    // First visible scrollable row and column.
    int topRow() const;
    void setTopRow(int row);
    int leftCol() const;
    void setLeftCol(int col);

    // Text.
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    QString text() const; // of the current cell
    void setText(const QString& text);

    // Columns and rows, in twips.
    int colWidth(int col) const;
    void setColWidth(int col, int twips); // 0 to 30,000
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // Alignment of a whole column's cells (cells with an alignment of their own keep it).
    void setColAlignment(int col, Qt::Alignment alignment);
    Qt::Alignment colAlignment(int col) const;
    // Left edge of a column in twips from the grid's left edge, as it stands now (scrolled
    // columns included: fixed widths plus the visible scrollable columns before it).
    int colPos(int col) const;
    int rowPos(int row) const;

    // The current cell's look and place. CellBackColor/ForeColor read 0 when never set; such a
    // cell is drawn with backColor() (scrollable) or backColorFixed() (fixed) and foreColor().
    quint32 cellBackColor() const;
    void setCellBackColor(quint32 color);
    quint32 cellForeColor() const;
    void setCellForeColor(quint32 color);
    double cellFontSize() const; // 0 when never set: the grid's font
    void setCellFontSize(double points);
    Qt::Alignment cellAlignment() const;
    void setCellAlignment(Qt::Alignment alignment);
    // Reading the place of the current cell scrolls it into view first, as an editor or a label
    // placed there must be visible.
    int cellLeft() const; // twips from the grid's left edge
    int cellTop() const;
    int cellWidth() const;
    int cellHeight() const;

    // The same by position, without moving the current cell (for bulk loads).
    quint32 cellBackColorAt(int row, int col) const;
    void setCellBackColorAt(int row, int col, quint32 color);
    // For a bulk load, one call a row: its texts from column 0 on, and the back colours
    // colours[codes[i]] of the cells from `firstCol` on (each code an index into `colours`).
    void setRowTexts(int row, const QList<QString>& texts);
    void setRowBackColors(int row, int firstCol, QByteArrayView codes, const std::vector<quint32>& colours);
    quint32 cellForeColorAt(int row, int col) const;
    void setCellForeColorAt(int row, int col, quint32 color);
    double cellFontSizeAt(int row, int col) const;
    void setCellFontSizeAt(int row, int col, double points);
    Qt::Alignment cellAlignmentAt(int row, int col) const;
    void setCellAlignmentAt(int row, int col, Qt::Alignment alignment);

    // Grid-wide colours.
    quint32 backColor() const; // scrollable cells, default SysWindowBackground
    void setBackColor(quint32 color);
    quint32 backColorFixed() const; // fixed cells, default SysButtonFace
    void setBackColorFixed(quint32 color);
    quint32 backColorSel() const; // the current cell without a colour of its own; default highlight
    void setBackColorSel(quint32 color);
    quint32 backColorBkg() const; // the area outside the cells
    void setBackColorBkg(quint32 color);
    quint32 foreColor() const;
    void setForeColor(quint32 color);

    // Rows.
    // Appends a row (or inserts it before `index`) with tab-separated texts for columns 0, 1, ...
    void addItem(const QString& tabText, int index = -1);
    void removeItem(int row);
    // The scrollable rows as they stand, put aside cheaply (the cells are shared, not copied);
    // valid until clear().
    std::shared_ptr<const SavedRows> saveRows() const;
    // Replaces the scrollable rows with the saved rows that `pick` names (indices from 0), in
    // that order: a quick way to show a part of a large grid again.
    void showRows(const SavedRows& saved, const std::vector<int>& pick);

    // Empties every cell's text and look; the counts stay.
    void clear();

    enum class SortMode {
        Numeric, // by the numeric value of the text
        Generic  // numbers as numbers, other text as text; numbers first
    };
    // Sorts the scrollable rows ascending by the current column; whole rows move. Stable.
    void sort(SortMode mode);

    void setScrollBarsEnabled(bool on);
    bool scrollBarsEnabled() const;

    // The pixel rectangle of a cell inside the grid, as drawn now (for tests and overlays).
    QRect cellRect(int row, int col) const;
    // The cell under a point given in pixels relative to the grid, as (column, row); (-1, -1)
    // outside the cells.
    QPoint cellAt(const QPoint& pixels) const;

signals:
    void Click();
    void DblClick();
    // A typed character (Enter is '\r', Backspace '\b', Escape 0x1B).
    void KeyPress(QChar key);
    // Position in twips from the grid's top-left corner.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void LeaveCell();
    void EnterCell();
    // The first visible scrollable row or column changed.
    void Scroll();
    // The user dragged the right edge of a column in a title row to a new width.
    void ColWidthChanged(int col);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui
