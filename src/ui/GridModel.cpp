/*
 * Holds the cells of a grid and serves them to Qt's views as a table model. Each row keeps its
 * texts, one byte per cell for the back colour and a sorted list of the rarer looks; texts and
 * bytes may stop short of the column count, and what lies past their end reads as empty or
 * uncoloured. The bytes index a palette shared by the whole model, which grows as colours come in.
 * Changes pass through announce(), which either lets the usual model signals go out or, while the
 * model is silent, folds them into one reset that flush() ends.
 */
#include "GridModel.h"

#include "Grid.h"

#include <QBrush>
#include <QFont>
#include <algorithm>
#include <array>

namespace ui {

namespace {
constexpr quint8 OverflowIndex = 255; // the back colour is in the cell's Look
// The role lists of the two changes a load makes by the million, made once.
const QList<int> TextRoles{Qt::DisplayRole};
// A cell's back colour also decides its text colour: drawnFore() gives the highlight text colour
// only to a current cell without a back colour of its own. So both roles must be repainted
// together.
const QList<int> BackRoles{Qt::BackgroundRole, Qt::ForegroundRole};
} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cols;
}

// Cells are enabled but neither selectable nor editable, so the views keep no selection; the
// current cell is drawn from m_defaults instead.
Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, col);
    case Qt::BackgroundRole:
        return QBrush(toQColor(drawnBack(row, col)));
    case Qt::ForegroundRole:
        return QBrush(toQColor(drawnFore(row, col)));
    case Qt::TextAlignmentRole:
        return int(style(row, col).alignment);
    // Without a size of its own a cell returns an invalid variant, which leaves the view's font in
    // force.
    case Qt::FontRole: {
        const double size = style(row, col).fontSize;
        if (size <= 0)
            return {};
        QFont font;
        font.setPointSizeF(size);
        return font;
    }
    default:
        return {};
    }
}

// The views' headers lie under the fixed rows and columns, sized by the grid: their size from
// their contents, which Qt works out through the style for 200 sections after every reset, is
// never used.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return role == Qt::SizeHintRole ? QVariant(QSize(0, 0)) : QAbstractTableModel::headerData(section, orientation, role);
}

// Either condition is enough, so the corner where fixed rows and columns cross counts as fixed
// too.
bool GridModel::isFixed(int row, int col) const {
    return row < m_defaults.fixedRows || col < m_defaults.fixedCols;
}

// The cell's own colour wins over the current-cell colour, and that over the fixed or plain
// default. As 0 means "not set", a cell whose stored colour is 0 falls through to the defaults.
quint32 GridModel::drawnBack(int row, int col) const {
    if (const quint32 own = back(row, col))
        return own;
    if (row == m_defaults.currentRow && col == m_defaults.currentCol)
        return m_defaults.backSel;
    return isFixed(row, col) ? m_defaults.backFixed : m_defaults.back;
}

quint32 GridModel::drawnFore(int row, int col) const {
    if (const Look* l = findLook(row, col); l && l->fore)
        return l->fore;
    // A current cell with its own back colour is not drawn as selected, so it keeps the normal
    // text colour. The highlight text colour is used only while the selection colour is still the
    // system highlight, since it is meant to be read on that one.
    const bool selected = row == m_defaults.currentRow && col == m_defaults.currentCol && !back(row, col);
    if (selected && m_defaults.backSel == SysHighlight)
        return SysHighlightText;
    return m_defaults.fore;
}

// Tells a caller whether to emit its own signals. While silent, the first change opens a model
// reset and later ones find m_dirty set, so a load of a million cells costs one reset. A
// structural change must ask before it touches m_rows and keep the answer, so that its begin and
// end calls match.
bool GridModel::announce() {
    if (!m_silent)
        return true;
    if (!m_dirty) {
        beginResetModel();
        m_dirty = true;
    }
    return false;
}

// Ends the reset that announce() opened; without a pending change it does nothing, so it may be
// called at any time. m_dirty is cleared first because the views read the model again during
// endResetModel().
void GridModel::flush() {
    if (!m_dirty)
        return;
    m_dirty = false;
    endResetModel();
}

// Rows are changed before columns, each with its own begin and end pair, since Qt allows only one
// kind of structural change at a time. Negative counts become 0.
void GridModel::setShape(int rows, int cols) {
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    const bool loud = announce();
    const int oldRows = rowCount();
    if (rows < oldRows) {
        if (loud)
            beginRemoveRows({}, rows, oldRows - 1);
        m_rows.resize(rows);
        if (loud)
            endRemoveRows();
    } else if (rows > oldRows) {
        if (loud)
            beginInsertRows({}, oldRows, rows - 1);
        m_rows.resize(rows);
        if (loud)
            endInsertRows();
    }
    if (cols < m_cols) {
        if (loud)
            beginRemoveColumns({}, cols, m_cols - 1);
        // Cut off what lies beyond the new last column, or the old contents would show up again
        // when the grid is widened later. Widening needs no pass over the rows, because short rows
        // already read as empty.
        for (Row& row : m_rows) {
            if (row.texts.size() > cols)
                row.texts.resize(cols);
            if (row.back.size() > cols)
                row.back.truncate(cols);
            std::erase_if(row.looks, [cols](const Look& l) { return l.col >= cols; });
        }
        m_cols = cols;
        m_colAlignment.resize(cols);
        if (loud)
            endRemoveColumns();
    } else if (cols > m_cols) {
        if (loud)
            beginInsertColumns({}, m_cols, cols - 1);
        m_cols = cols;
        m_colAlignment.resize(cols);
        if (loud)
            endInsertColumns();
    }
}

QString GridModel::text(int row, int col) const {
    if (row < 0 || row >= rowCount() || col < 0)
        return {};
    const Row& r = m_rows[row];
    return col < r.texts.size() ? r.texts[col] : QString();
}

void GridModel::setText(int row, int col, const QString& text) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_cols)
        return;
    QList<QString>& texts = m_rows[row].texts;
    // An empty text past the stored end changes nothing, so the row is not lengthened and no
    // signal goes out.
    if (col >= texts.size()) {
        if (text.isEmpty())
            return;
        texts.resize(col + 1);
    }
    texts[col] = text;
    // Keep the rule that a row's last stored text is not empty. With "a", "", "b" stored, clearing
    // column 2 also drops column 1 and leaves just "a".
    while (!texts.isEmpty() && texts.constLast().isEmpty())
        texts.removeLast();
    cellChanged(row, col, TextRoles);
}

GridModel::CellStyle GridModel::style(int row, int col) const {
    CellStyle s;
    s.back = back(row, col);
    s.alignment = cellAlignment(row, col);
    if (const Look* l = findLook(row, col)) {
        s.fore = l->fore;
        s.fontSize = l->fontSize;
    }
    // Fill in each direction that neither the cell nor its column sets: a cell with only
    // AlignRight comes out as right and vertically centred.
    if (!(s.alignment & Qt::AlignHorizontal_Mask))
        s.alignment |= Qt::AlignLeft;
    if (!(s.alignment & Qt::AlignVertical_Mask))
        s.alignment |= Qt::AlignVCenter;
    return s;
}

quint32 GridModel::back(int row, int col) const {
    if (row < 0 || row >= rowCount() || col < 0)
        return 0;
    const QByteArray& b = m_rows[row].back;
    if (col >= b.size())
        return 0;
    // The byte must be read as unsigned: as a signed char, indices from 128 up would turn negative
    // and miss the palette.
    const auto index = quint8(b[col]);
    if (index == OverflowIndex) {
        const Look* l = findLook(row, col);
        return l ? l->back : 0;
    }
    return m_palette[index];
}

void GridModel::setBack(int row, int col, quint32 color) {
    if (row < 0 || size_t(row) >= m_rows.size() || col < 0 || col >= m_cols)
        return;
    // When the palette is full the byte holds only the overflow mark and the colour itself goes
    // into the cell's Look. A Look colour left from earlier does no harm, as back() reads it only
    // under that mark.
    const quint8 index = colourIndex(color);
    if (index == OverflowIndex)
        look(row, col).back = color;
    QByteArray& b = m_rows[row].back;
    if (col >= b.size()) {
        if (index == 0)
            return;
        const auto old = b.size();
        b.resize(m_cols); // once per row: a row is usually coloured left to right
        std::fill(b.begin() + old, b.end(), '\0');
    }
    b[col] = char(index);
    cellChanged(row, col, BackRoles);
}

// Returns the palette index of a colour, adding it if new; 0 stands for no colour and takes no
// slot. In the scan a match turns into -1, all bits set, so a hit at index 3 adds 3 & -1 = 3 and a
// miss adds 0. Palette colours are unique, so at most one index gets into the result.
quint8 GridModel::colourIndex(quint32 color) {
    // The few colours a grid mostly uses are found faster by a short scan than by hashing, and a
    // scan without an early exit costs the same whichever colour comes (a load's colours are random).
    const int nearCount = int(std::min<size_t>(m_palette.size(), 8));
    int near = 0;
    for (int i = 1; i < nearCount; ++i)
        near |= i & -int(m_palette[i] == color);
    if (near != 0)
        return quint8(near);
    return color != 0 ? paletteIndex(color) : 0;
}

quint8 GridModel::paletteIndex(quint32 color) {
    const auto found = m_paletteIndex.constFind(color);
    if (found != m_paletteIndex.constEnd())
        return *found;
    // Indices 0 to 254 are real slots and 255 is kept as the mark. Slots are not freed when cells
    // change colour, only by clearCells().
    if (m_palette.size() >= OverflowIndex)
        return OverflowIndex;
    const auto index = quint8(m_palette.size());
    m_palette.push_back(color);
    m_paletteIndex.insert(color, index);
    return index;
}

void GridModel::setRowTexts(int row, const QList<QString>& texts) {
    if (row < 0 || row >= rowCount())
        return;
    QList<QString>& to = m_rows[size_t(row)].texts;
    to = texts.mid(0, m_cols);
    while (!to.isEmpty() && to.constLast().isEmpty())
        to.removeLast();
    if (announce() && !texts.isEmpty() && m_cols > 0)
        emit dataChanged(index(row, 0), index(row, int(std::min<qsizetype>(texts.size(), m_cols)) - 1), TextRoles);
}

void GridModel::setRowBacks(int row, int firstCol, QByteArrayView codes, const std::vector<quint32>& colours) {
    // Clip the codes to the columns left: 10 codes from column 130 of 133 give a count of 3. A
    // start past the last column gives 0 or less and is turned away below.
    const int count = int(std::min<qsizetype>(codes.size(), m_cols - firstCol));
    if (row < 0 || row >= rowCount() || firstCol < 0 || count <= 0)
        return;
    // A code is a byte: colours past the 256th are never named.
    std::array<quint8, 256> indices{};
    // Look up each colour once, so that the loop over the cells is a plain byte translation. Every
    // colour handled here takes a palette slot, even if no code names it.
    for (size_t i = 0; i < std::min<size_t>(colours.size(), indices.size()); ++i) {
        indices[i] = colourIndex(colours[i]);
        if (indices[i] == OverflowIndex) { // rare: the cell-by-cell way keeps the colour
            for (int c = 0; c < count; ++c)
                setBack(row, firstCol + c, colours[size_t(quint8(codes[c]))]);
            return;
        }
    }
    QByteArray& b = m_rows[size_t(row)].back;
    if (b.size() < firstCol + count) {
        const auto old = b.size();
        b.resize(m_cols);
        std::fill(b.begin() + old, b.end(), '\0');
    }
    char* to = b.data() + firstCol;
    for (int c = 0; c < count; ++c)
        to[c] = indices[quint8(codes[c])];
    if (announce())
        emit dataChanged(index(row, firstCol), index(row, firstCol + count - 1), BackRoles);
}

void GridModel::setFore(int row, int col, quint32 color) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_cols)
        return;
    look(row, col).fore = color;
    cellChanged(row, col, {Qt::ForegroundRole});
}

void GridModel::setFontSize(int row, int col, double points) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_cols)
        return;
    look(row, col).fontSize = std::max(points, 0.0);
    cellChanged(row, col, {Qt::FontRole});
}

void GridModel::setAlignment(int row, int col, Qt::Alignment alignment) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_cols)
        return;
    look(row, col).alignment = alignment;
    cellChanged(row, col, {Qt::TextAlignmentRole});
}

Qt::Alignment GridModel::cellAlignment(int row, int col) const {
    const Look* l = findLook(row, col);
    // An alignment of 0 in the Look counts as not set, so a cell that has a Look only for its font
    // or text colour still follows its column.
    return l && l->alignment ? l->alignment : colAlignment(col);
}

Qt::Alignment GridModel::colAlignment(int col) const {
    return col >= 0 && col < int(m_colAlignment.size()) ? m_colAlignment[col] : Qt::Alignment();
}

void GridModel::setColAlignment(int col, Qt::Alignment alignment) {
    if (col < 0 || col >= m_cols)
        return;
    m_colAlignment[col] = alignment;
    if (announce() && rowCount() > 0)
        emit dataChanged(index(0, col), index(rowCount() - 1, col), {Qt::TextAlignmentRole});
}

int GridModel::rowHeight(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[row].height : 0;
}

// Only stores the height; no signal goes out, so the caller has to bring the views into line
// itself.
void GridModel::setRowHeight(int row, int twips) {
    if (row >= 0 && row < rowCount())
        m_rows[row].height = std::max(twips, 0);
}

// A height of 0 means none was set, so this tells whether any row differs from the default.
bool GridModel::hasRowHeights() const {
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.height != 0; });
}

void GridModel::insertRowTexts(int index, const QStringList& texts) {
    // An index out of range is pulled to the nearest end: a negative one inserts at the top, one
    // past the last row appends.
    index = std::clamp(index, 0, rowCount());
    Row row;
    row.texts = texts.mid(0, m_cols);
    while (!row.texts.isEmpty() && row.texts.constLast().isEmpty())
        row.texts.removeLast();
    const bool loud = announce();
    if (loud)
        beginInsertRows({}, index, index);
    m_rows.insert(m_rows.begin() + index, std::move(row));
    if (loud)
        endInsertRows();
}

void GridModel::removeRowAt(int row) {
    if (row < 0 || row >= rowCount())
        return;
    const bool loud = announce();
    if (loud)
        beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    if (loud)
        endRemoveRows();
}

// Empties the cells but leaves row heights, column alignments and the counts as they are.
void GridModel::clearCells() {
    for (Row& row : m_rows) {
        row.texts.clear();
        row.back.clear();
        row.looks.clear();
    }
    // Index 0 must survive, as it stands for "no colour". The other slots can go because no row of
    // the model refers to them any more; rows copied earlier by rowsFrom() still do, so they must
    // not be shown again after this.
    m_palette.resize(1);
    m_paletteIndex.clear();
    if (announce() && rowCount() > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_cols - 1));
}

// `order` names the old row for each place from `first` on, and must hold each of those rows
// exactly once, as rows are moved out of m_rows. With first = 1 and order 3, 1, 2, old row 3 lands
// in row 1, row 1 in row 2 and row 2 in row 3.
void GridModel::reorderRows(int first, const std::vector<int>& order) {
    const bool loud = announce();
    if (loud)
        emit layoutAboutToBeChanged({}, VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(order.size());
    std::vector<int> newRow(m_rows.size());
    for (int i = 0; i < first; ++i)
        newRow[i] = i;
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_rows[order[i]]));
        newRow[order[i]] = first + int(i);
    }
    std::move(sorted.begin(), sorted.end(), m_rows.begin() + first);
    if (!loud)
        return;
    // Persistent indexes held by the views must follow their rows, so each one is mapped from its
    // old row to its new one, keeping its column.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.append(index(newRow[i.row()], i.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, VerticalSortHint);
}

// Copying is cheap because the texts and colour bytes are implicitly shared by Qt and detach only
// when written; the list of looks is copied in full.
std::vector<GridModel::Row> GridModel::rowsFrom(int first) const {
    first = std::clamp(first, 0, rowCount());
    return std::vector<Row>(m_rows.begin() + first, m_rows.end());
}

// Rows before `first` stay, all later ones are replaced. Picks outside `saved` are skipped, and a
// row picked twice appears twice. A reset is used since the new rows need have no relation to the
// old ones.
void GridModel::showRows(int first, const std::vector<Row>& saved, const std::vector<int>& pick) {
    first = std::clamp(first, 0, rowCount());
    const bool loud = announce();
    if (loud)
        beginResetModel();
    m_rows.resize(first);
    m_rows.reserve(first + pick.size());
    for (int i : pick)
        if (i >= 0 && i < int(saved.size()))
            m_rows.push_back(saved[i]);
    if (loud)
        endResetModel();
}

void GridModel::cellChanged(int row, int col, const QList<int>& roles) {
    if (announce()) {
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i, roles);
    }
}

// The default colours, the fixed counts and the current cell feed into the drawn colours of any
// cell, so the whole table is reported as changed.
void GridModel::defaultsChanged() {
    if (announce() && rowCount() > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_cols - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

// Binary search, which relies on the looks being sorted by column with one entry per column;
// look() keeps them so.
const GridModel::Look* GridModel::findLook(int row, int col) const {
    if (row < 0 || row >= rowCount())
        return nullptr;
    const std::vector<Look>& looks = m_rows[row].looks;
    const auto it = std::lower_bound(looks.begin(), looks.end(), col, [](const Look& l, int c) { return l.col < c; });
    return it != looks.end() && it->col == col ? &*it : nullptr;
}

// Finds the cell's Look or inserts an empty one at its sorted place. The row is not checked here,
// so callers must do that first. The reference holds only until the row's next insertion or
// removal of a Look.
GridModel::Look& GridModel::look(int row, int col) {
    std::vector<Look>& looks = m_rows[row].looks;
    const auto it = std::lower_bound(looks.begin(), looks.end(), col, [](const Look& l, int c) { return l.col < c; });
    if (it != looks.end() && it->col == col)
        return *it;
    Look fresh;
    fresh.col = col;
    return *looks.insert(it, fresh);
}

} // namespace ui
