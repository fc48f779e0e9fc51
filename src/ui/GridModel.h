#pragma once

#include "Grid.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace ui {

// The cells of a Grid. Nothing is stored per cell but a palette index for the back colour;
// texts are kept per row up to the last column that has one, and the rarer looks (fore colour,
// font size, alignment, back colours beyond the palette) in a short list per row. Rows move
// whole when sorted or removed.
//
// While `silent` is set (the grid is hidden) changes are made without notifications and
// `flush` resets the model once; otherwise every change is announced as it happens.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Look {
        int col = 0;
        quint32 fore = 0;
        quint32 back = 0; // only when the palette is full
        double fontSize = 0;
        Qt::Alignment alignment;
    };
    // What a cell is drawn with; colours as stored (0 = not set).
    struct CellStyle {
        quint32 back = 0;
        quint32 fore = 0;
        double fontSize = 0;
        Qt::Alignment alignment;
    };

    // One row's cells: texts, palette indices and the looks set on them.
    struct Row {
        QList<QString> texts;    // up to the last column with a text
        QByteArray back;         // palette index per column, 0 = not set; up to the last coloured one
        std::vector<Look> looks; // sorted by column
        int height = 0;          // twips, 0 = the grid's default
    };

    explicit GridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Grid-wide looks the views need to resolve a cell's colours.
    struct Defaults {
        int fixedRows = 1;
        int fixedCols = 1;
        quint32 back = SysWindowBackground;
        quint32 backFixed = SysButtonFace;
        quint32 backSel = SysHighlight;
        quint32 fore = SysWindowText;
        int currentRow = 1;
        int currentCol = 1;
    };
    Defaults& defaults() { return m_defaults; }
    const Defaults& defaults() const { return m_defaults; }
    // The colour value a cell is drawn with, every default applied.
    quint32 drawnBack(int row, int col) const;
    quint32 drawnFore(int row, int col) const;

    void setSilent(bool silent) { m_silent = silent; }
    bool isSilent() const { return m_silent; }
    bool isDirty() const { return m_dirty; }
    // Announces the changes made while silent, with one reset.
    void flush();

    void setShape(int rows, int cols);
    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    CellStyle style(int row, int col) const;
    quint32 back(int row, int col) const;
    void setBack(int row, int col, quint32 color);
    void setFore(int row, int col, quint32 color);
    // A bulk load's one call a row: all the row's texts from column 0 on, and the back colours
    // colours[codes[i]] of the cells from `firstCol` on.
    void setRowTexts(int row, const QList<QString>& texts);
    void setRowBacks(int row, int firstCol, QByteArrayView codes, const std::vector<quint32>& colours);
    void setFontSize(int row, int col, double points);
    void setAlignment(int row, int col, Qt::Alignment alignment);
    // The cell's own alignment, else its column's (0 when neither is set).
    Qt::Alignment cellAlignment(int row, int col) const;
    Qt::Alignment colAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);
    int rowHeight(int row) const; // twips, 0 for the grid's default
    void setRowHeight(int row, int twips);
    bool hasRowHeights() const;
    bool isFixed(int row, int col) const;

    void insertRowTexts(int index, const QStringList& texts);
    void removeRowAt(int row);
    void clearCells();
    // Puts the rows from `first` on in a new order: order[i] is the old index of new row first + i.
    void reorderRows(int first, const std::vector<int>& order);
    // The rows from `first` on, sharing their cells with the grid. Valid until the cells are
    // cleared (their colours are palette indices).
    std::vector<Row> rowsFrom(int first) const;
    // The rows from `first` on replaced by the rows of `saved` that `pick` names, in its order.
    void showRows(int first, const std::vector<Row>& saved, const std::vector<int>& pick);
    // Announces a cell's new look or text.
    void cellChanged(int row, int col, const QList<int>& roles);
    // Announces that every cell may be drawn differently (a grid-wide colour or fixed count changed).
    void defaultsChanged();

private:
    // False while silent: the change is then part of the reset that flush() ends.
    bool announce();
    const Look* findLook(int row, int col) const;
    // The palette index of a colour, added when new; OverflowIndex when the palette is full.
    quint8 paletteIndex(quint32 color);
    // The same, 0 for 0 (not set).
    quint8 colourIndex(quint32 color);
    Look& look(int row, int col);

    std::vector<Row> m_rows;
    int m_cols = 0;
    std::vector<quint32> m_palette{0}; // index 0 = not set
    QHash<quint32, quint8> m_paletteIndex;
    std::vector<Qt::Alignment> m_colAlignment;
    Defaults m_defaults;
    bool m_silent = false;
    bool m_dirty = false;
};

} // namespace ui
