/*
 * Shows a scrollable cell grid with fixed rows and columns, built from four table views on one
 * GridModel: a main view, and three child views laid over its header areas for the fixed rows, the
 * fixed columns and their corner. Changes to the model go through quiet(), which either brings the
 * views up to date first or marks them stale while the grid is hidden. Whatever asks for a
 * position calls sync() first, so that the answer comes from a finished layout. The main view's
 * scroll bars hold the scroll position, and the overlays copy it. Key, mouse and wheel events
 * arrive through event filters and leave as the grid's signals.
 */
#include "Grid.h"

#include "GridModel.h"
#include "store/Numbers.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <functional>

namespace ui {

namespace {

// In twips, 1440 to the inch, like the two sizes below: 960 is two thirds of an inch. toPixels
// converts them when a view is sized.
constexpr int DefaultColWidth = 960;
constexpr int DefaultRowHeight = 240;
// Wider than any screen; a stored width beyond it would make every layout pass crawl.
constexpr int MaxColWidth = 30000;
constexpr int EdgeReach = 3; // pixels either side of a column edge that take a drag

// A table view that tells when its scroll ranges and viewport have been laid out again.
class CellView : public QTableView {
public:
    using QTableView::QTableView;
    // Runs at the end of each geometry update. It is empty until setUp or makeOverlay sets it, and
    // ~Grid clears it before the views are deleted.
    std::function<void()> laidOut;
    // Runs a pending layout now, so that positions and scroll ranges are current.
    void layoutNow() { executeDelayedItemsLayout(); }
    // Opens the protected updateGeometries() to applyFixed, which needs the scroll ranges and the
    // overlays to follow the new header sizes at once.
    void relayout() { updateGeometries(); }

protected:
    // The base class sets the margins and scroll ranges first. Only after that can the offset be
    // corrected and can laidOut place the overlays, which read the viewport's new geometry.
    void updateGeometries() override {
        QTableView::updateGeometries();
        if (alignToItems())
            viewport()->update();
        if (laidOut)
            laidOut();
    }

    // The base call moves the drawn pixels by its own offset. When the alignment then shifts a
    // header, those pixels are out of place and the whole viewport has to be drawn again.
    void scrollContentsBy(int dx, int dy) override {
        QTableView::scrollContentsBy(dx, dy);
        if (alignToItems())
            viewport()->update();
    }

private:
    // Scrolled to the end, Qt lines the last row up with the bottom edge, leaving the first row
    // partly visible. Keep the first visible row and column whole instead, as at any other
    // position; the space after the last one stays empty.
    bool alignToItems() {
        bool moved = false;
        const std::pair<QScrollBar*, QHeaderView*> axes[] = {{verticalScrollBar(), verticalHeader()},
                                                             {horizontalScrollBar(), horizontalHeader()}};
        for (const auto& [bar, header] : axes) {
            // Qt aligns to the far edge only at the end of the range, and with a maximum of 0
            // there is nothing to scroll, so the other positions are left alone.
            if (bar->maximum() <= 0 || bar->value() != bar->maximum())
                continue;
            const int before = header->offset();
            // With scrolling per item the bar's value is a number of shown sections: at value 7
            // the eighth shown row or column is put at the edge.
            header->setOffsetToSectionPosition(bar->value()); // counts the shown sections only
            moved = moved || header->offset() != before;
        }
        return moved;
    }
};

// Draws a cell from the model's storage directly: background, text, and for the current cell
// a dotted frame while the grid has the focus.
class CellDelegate : public QStyledItemDelegate {
public:
    // All four delegates get the main view as `focusOwner`: the overlays take no focus, so a fixed
    // cell that is current must ask the main view whether to draw its frame.
    CellDelegate(const GridModel* model, const QWidget* focusOwner, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_focusOwner(focusOwner) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row(), col = index.column();
        const GridModel::CellStyle style = m_model->style(row, col);
        const QRect r = option.rect;
        p->fillRect(r, toQColor(m_model->drawnBack(row, col)));
        if (m_model->isFixed(row, col)) {
            p->setPen(option.palette.color(QPalette::Light));
            p->drawLine(r.topLeft(), r.topRight());
            p->drawLine(r.topLeft(), r.bottomLeft());
        }
        const QColor fore = toQColor(m_model->drawnFore(row, col));
        const QString text = m_model->text(row, col);
        if (!text.isEmpty()) {
            QFont font = option.font;
            // A size of 0 means that the cell has none of its own and keeps the view's font.
            if (style.fontSize > 0)
                font.setPointSizeF(style.fontSize);
            p->setFont(font);
            p->setPen(fore);
            // The inset keeps the text off the cell's edges: a cell 64 pixels wide leaves 58 for
            // it.
            p->drawText(r.adjusted(3, 1, -3, -1), int(style.alignment) | Qt::TextSingleLine, text);
        }
        const auto& d = m_model->defaults();
        if (row == d.currentRow && col == d.currentCol && m_focusOwner->hasFocus()) {
            p->setPen(QPen(fore, 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so a
            // cell of 64 by 16 needs 63 by 15 to keep the frame inside it.
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

    // The same for each cell, without measuring texts. The real sizes are set on the header
    // sections by the grid.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {toPixels(DefaultColWidth), toPixels(DefaultRowHeight)};
    }

private:
    const GridModel* m_model;
    const QWidget* m_focusOwner;
};

// A text that is a number as a whole: blanks around it, a sign, digits with at most one point.
bool isNumber(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    // " -12.5 " passes, while "1.2.3" fails at its second point, "12,5" at the comma and "1e5" at
    // the letter.
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit())
            digits = true;
        else if (t[i] == u'.' && !point)
            point = true;
        else
            return false;
    }
    // An empty text, a lone sign and a lone point end here without a digit and are no numbers;
    // ".5" and "5." are.
    return digits;
}

} // namespace

// The state behind Grid and the work on its views. The sizes here are in twips unless noted
// otherwise, and `colWidth` has one entry for each column, which setCols keeps in step with the
// model.
struct Grid::Impl {
    Grid* q = nullptr;
    GridModel* model = nullptr;
    CellView* view = nullptr;   // the scrollable cells; the fixed ones are hidden in it
    CellView* top = nullptr;    // the fixed rows, over the view's horizontal header
    CellView* left = nullptr;   // the fixed columns, over its vertical header
    CellView* corner = nullptr; // where fixed rows and fixed columns meet
    std::vector<int> colWidth;  // twips
    int defaultRowHeight = DefaultRowHeight;
    quint32 bkg = SysAppWorkspace;
    bool scrollBars = true;
    // A press on a cell was reported and its release still has to give a Click. A double click
    // clears it, so that the release after it gives none.
    bool pressed = false;
    int dragCol = -1;       // the column whose right edge is being dragged
    int dragStartX = 0;     // where the drag began, in pixels of the grid
    int dragStartWidth = 0; // the column's width then, in pixels
    bool stale = false;     // the views miss changes made while the grid was hidden
    // The first visible scrollable row and column as last compared by checkScroll, which emits
    // Scroll when they differ from the current ones.
    int shownTop = 1, shownLeft = 1;
    int hiddenRowsEnd = 0, hiddenColsEnd = 0; // rows and columns before these may be hidden in a view

    QList<CellView*> views() const { return {view, top, left, corner}; }
    GridModel::Defaults& defs() { return model->defaults(); }
    int rows() const { return model->rowCount(); }
    int cols() const { return model->columnCount(); }
    // The count in effect. The stored one may be larger than the number of rows, say 2 with 1 row
    // left, and is kept as it is, so it holds again once there are enough rows.
    int fixedRows() const { return std::min(model->defaults().fixedRows, rows()); }
    int fixedCols() const { return std::min(model->defaults().fixedCols, cols()); }
    int rowPixels(int row) const {
        // A stored height of 0 stands for the default height of the grid.
        const int h = model->rowHeight(row);
        return toPixels(h ? h : defaultRowHeight);
    }
    // Adds up widths already rounded to pixels, as the header sections have them. Converting the
    // sum of the twips instead could differ by some pixels and leave the overlays out of line.
    int fixedWidth() const {
        int w = 0;
        for (int c = 0; c < fixedCols(); ++c)
            w += toPixels(colWidth[c]);
        return w;
    }
    int fixedHeight() const {
        int h = 0;
        for (int r = 0; r < fixedRows(); ++r)
            h += rowPixels(r);
        return h;
    }
    // The top-left corner of the cells, inside the frame.
    QPoint origin() const { return {view->frameWidth(), view->frameWidth()}; }

    void setUp();
    CellView* makeOverlay(const char* name);
    void configure(CellView* v);
    bool quiet();
    void catchUp();
    void fitView();
    template <typename T> void setDefault(T& field, T value);
    void setFixed(int& field, int value);
    void sync();
    void applyAll();
    void applyFixed();
    void applySizes(int firstRow, int endRow);
    void placeOverlays();
    void followScroll();
    void checkScroll();
    void repaint();
    void moveTo(int row, int col);
    void setCurrent(int row, int col);
    void ensureVisible(int row, int col);
    bool navigate(QKeyEvent* e);
    bool mouse(QWidget* viewport, QEvent* e);
    int edgeAt(const QPoint& p) const;
    bool drag(QWidget* viewport, QMouseEvent* e);
    int visibleRows() const;
};

// The order matters: the main view must exist before a delegate or an overlay is made, as both are
// given it, and the model before a view is configured.
void Grid::Impl::setUp() {
    model = new GridModel(q);
    view = new CellView(q);
    view->setObjectName(QStringLiteral("cells"));
    configure(view);
    top = makeOverlay("fixedRows");
    left = makeOverlay("fixedCols");
    corner = makeOverlay("fixedCorner");
    for (CellView* v : {top, corner})
        v->viewport()->setMouseTracking(true); // the cursor shows where a title's edge can be dragged
    // No room for fixed cells yet. applyFixed later gives the headers the size of the fixed area,
    // which makes Qt keep the viewport clear of it for the overlays.
    view->horizontalHeader()->setFixedHeight(0);
    view->verticalHeader()->setFixedWidth(0);
    // Set after the overlays are made, since placeOverlays uses all three.
    view->laidOut = [this] { placeOverlays(); };
    // Keys and focus changes come to the view itself; mouse and wheel events come to the
    // viewports, which configure() watches.
    view->installEventFilter(q);
    for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
        QObject::connect(bar, &QScrollBar::valueChanged, q, [this] {
            // The overlays move first, so that a handler of Scroll finds the titles in line with
            // the cells.
            followScroll();
            checkScroll();
        });
    q->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the grid lands on the main view, where the event filter picks up the keys.
    q->setFocusProxy(view);
}

void Grid::Impl::configure(CellView* v) {
    v->setModel(model);
    v->setItemDelegate(new CellDelegate(model, view, v));
    // Qt's own selection, editing and Tab movement are switched off here and below: the current
    // cell is kept in the model's defaults and moved by moveTo.
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setTabKeyNavigation(false);
    v->setAutoScroll(false);
    v->setWordWrap(false);
    v->setCornerButtonEnabled(false);
    // topRow, leftCol and alignToItems read the scroll value as a number of rows or columns, so
    // scrolling per pixel would break them.
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    for (QHeaderView* h : {v->horizontalHeader(), v->verticalHeader()}) {
        // Lets a column be set or dragged to a width of 0; the style's minimum would otherwise
        // hold it open.
        h->setMinimumSectionSize(0);
        // Stops the user from resizing through Qt's headers; resizeSection() called from the code
        // still works.
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setHighlightSections(false);
    }
    v->horizontalHeader()->setDefaultSectionSize(toPixels(DefaultColWidth));
    v->verticalHeader()->setDefaultSectionSize(toPixels(defaultRowHeight));
    v->viewport()->installEventFilter(q);
}

CellView* Grid::Impl::makeOverlay(const char* name) {
    // A child of the main view: it lies in that view's coordinates and is deleted with it.
    auto* v = new CellView(view);
    v->setObjectName(QLatin1String(name));
    configure(v);
    // placeOverlays fits the overlay to the pixel against the viewport, so a frame would shift its
    // cells against those of the main view.
    v->setFrameShape(QFrame::NoFrame);
    v->setFocusPolicy(Qt::NoFocus);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    // A new layout can change the overlay's scroll range and with it its position, so the main
    // view's position is copied again.
    v->laidOut = [this] { followScroll(); };
    v->raise();
    return v;
}

// Called before every change: while the grid is hidden, changes go to the model silently and
// the views catch up in one go when it is shown.
bool Grid::Impl::quiet() {
    // True tells the caller to leave the views alone; applyAll makes up for it later. A grid
    // inside a hidden window also counts as hidden.
    const bool silent = !q->isVisible();
    if (silent)
        stale = true;
    else
        catchUp();
    // Set anew at each change, because the grid may have been shown or hidden since the last one.
    model->setSilent(silent);
    return silent;
}

// A grid-wide setting that changes how cells are drawn.
template <typename T> void Grid::Impl::setDefault(T& field, T value) {
    const bool silent = quiet();
    field = value;
    model->defaultsChanged();
    // The fixed counts also come through here, from setFixed, so the hidden rows and the size of
    // the fixed area are worked out again.
    if (!silent)
        applyFixed();
}

// A new count of fixed rows or columns; the first visible scrollable cell stays where it can.
void Grid::Impl::setFixed(int& field, int value) {
    const bool shown = q->isVisible();
    // Read before the count changes, since topRow() adds the fixed rows to the scroll value. With
    // 1 fixed row and value 4 the top row is 5; with 2 fixed rows setTopRow(5) then sets value 3.
    // A hidden grid skips this, as asking would lay out its views.
    const int firstRow = shown ? q->topRow() : 0, firstCol = shown ? q->leftCol() : 0;
    setDefault(field, std::max(value, 0));
    if (shown) {
        q->setTopRow(std::max(firstRow, fixedRows()));
        q->setLeftCol(std::max(firstCol, fixedCols()));
    }
}

// The view fills the grid, also while hidden, when its positions may be asked for.
void Grid::Impl::fitView() {
    if (view->geometry() != q->rect())
        view->setGeometry(q->rect());
}

void Grid::Impl::catchUp() {
    // The views must hear of new rows and columns before applyAll can size their sections.
    model->flush();
    if (stale) {
        // Cleared before the work: applyAll can move a scroll bar, whose signal leads through
        // checkScroll and topRow back to here, and a flag still set would start it all over.
        stale = false;
        applyAll();
    }
}

// Brings the views up to date with the model, for anything that asks them for positions.
void Grid::Impl::sync() {
    // Each step builds on the one before: the view's size, then the rows and columns in it, then
    // the layout that Qt may have put off.
    fitView();
    catchUp();
    for (CellView* v : views())
        v->layoutNow();
}

void Grid::Impl::applyAll() {
    for (CellView* v : views()) {
        QHeaderView* h = v->horizontalHeader();
        for (int c = 0; c < cols(); ++c)
            if (h->sectionSize(c) != toPixels(colWidth[c]))
                h->resizeSection(c, toPixels(colWidth[c]));
        v->verticalHeader()->setDefaultSectionSize(toPixels(defaultRowHeight));
    }
    // That has put every shown row at the default height: only rows with a height of their own,
    // and the hidden ones it leaves as they were, can differ from it.
    applySizes(0, model->hasRowHeights() ? rows() : std::min(rows(), std::max(hiddenRowsEnd, fixedRows())));
    applyFixed();
    repaint();
}

// Row heights from `firstRow` up to `endRow`, where a view's differ from the grid's.
void Grid::Impl::applySizes(int firstRow, int endRow) {
    for (CellView* v : views()) {
        QHeaderView* h = v->verticalHeader();
        // Qt reports 0 as the size of a hidden section, so a hidden row with a height counts as
        // different. resizeSection then stores the height it will have when it is shown again.
        for (int r = firstRow; r < endRow; ++r)
            if (h->sectionSize(r) != rowPixels(r))
                h->resizeSection(r, rowPixels(r));
    }
}

// Hides the fixed rows and columns in the views that scroll past them, and sizes the fixed area.
void Grid::Impl::applyFixed() {
    const int fr = fixedRows(), fc = fixedCols();
    // Runs up to the larger of the old and the new end, so that rows no longer fixed come back:
    // going from 3 fixed rows to 1 hides row 0 and shows rows 1 and 2 again. Rows past both ends
    // are not hidden and need no visit.
    for (int r = 0; r < std::min(rows(), std::max(hiddenRowsEnd, fr)); ++r) {
        view->setRowHidden(r, r < fr);
        // The overlay of the fixed columns scrolls down with the main view and so hides the same
        // rows; the one of the fixed rows does this for columns. The corner hides nothing, as its
        // size already cuts off the other cells.
        left->setRowHidden(r, r < fr);
    }
    for (int c = 0; c < std::min(cols(), std::max(hiddenColsEnd, fc)); ++c) {
        view->setColumnHidden(c, c < fc);
        top->setColumnHidden(c, c < fc);
    }
    hiddenRowsEnd = fr;
    hiddenColsEnd = fc;
    const int w = fixedWidth(), h = fixedHeight();
    view->verticalHeader()->setFixedWidth(w);
    view->verticalHeader()->setVisible(w > 0);
    view->horizontalHeader()->setFixedHeight(h);
    view->horizontalHeader()->setVisible(h > 0);
    // Ends in laidOut, by which placeOverlays fits the overlays to the new sizes.
    view->relayout();
}

// Puts the overlays into the margin around the viewport. With a frame of 1 and a fixed area of 40
// by 20 the viewport starts at 41, 21 and the corner at 1, 1.
void Grid::Impl::placeOverlays() {
    const QRect vp = view->viewport()->geometry();
    const int w = fixedWidth(), h = fixedHeight();
    corner->setGeometry(vp.x() - w, vp.y() - h, w, h);
    top->setGeometry(vp.x(), vp.y() - h, vp.width(), h);
    left->setGeometry(vp.x() - w, vp.y(), w, vp.height());
    corner->setVisible(w > 0 && h > 0);
    top->setVisible(h > 0);
    left->setVisible(w > 0);
    followScroll();
}

// Equal values mean the same first row or column, because an overlay hides the same fixed ones as
// the main view in the direction it scrolls.
void Grid::Impl::followScroll() {
    left->verticalScrollBar()->setValue(view->verticalScrollBar()->value());
    top->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value());
}

void Grid::Impl::checkScroll() {
    // topRow() would flush the model from within a scroll bar's signal, so the check waits while
    // changes are pending.
    if (model->isDirty())
        return;
    const int t = q->topRow(), l = q->leftCol();
    if (t == shownTop && l == shownLeft)
        return;
    // Stored before the signal, so that a handler that scrolls the grid itself is compared with
    // the new position and not with the old one.
    shownTop = t;
    shownLeft = l;
    emit q->Scroll();
}

void Grid::Impl::repaint() {
    for (CellView* v : views()) {
        QPalette p = v->palette();
        // The base colour fills the part of a viewport that no cell covers.
        p.setColor(QPalette::Base, toQColor(bkg));
        v->setPalette(p);
        v->viewport()->update();
    }
}

void Grid::Impl::moveTo(int row, int col) {
    // Moving to the current cell gives no signals. Otherwise LeaveCell is sent while the old cell
    // is still current, and EnterCell once the new one is.
    if (row == defs().currentRow && col == defs().currentCol)
        return;
    emit q->LeaveCell();
    // The handler may have changed the grid; the move goes on inside what is left of it.
    setCurrent(std::clamp(row, 0, std::max(rows() - 1, 0)), std::clamp(col, 0, std::max(cols() - 1, 0)));
    emit q->EnterCell();
}

void Grid::Impl::setCurrent(int row, int col) {
    quiet();
    const int oldRow = defs().currentRow, oldCol = defs().currentCol;
    defs().currentRow = row;
    defs().currentCol = col;
    // Only the colours are named as changed; the texts of both cells stay the same.
    const QList<int> roles{Qt::BackgroundRole, Qt::ForegroundRole};
    // The old cell may be gone, when a LeaveCell handler took away rows or columns, and an empty
    // grid has no cell at 0, 0.
    if (oldRow < rows() && oldCol < cols())
        model->cellChanged(oldRow, oldCol, roles);
    if (row < rows() && col < cols())
        model->cellChanged(row, col, roles);
}

// Scrolls so that the cell's scrollable row and column are in view.
void Grid::Impl::ensureVisible(int row, int col) {
    sync();
    // A fixed row is in view at any scroll position. Taking the top row in its place keeps the
    // grid from scrolling down or up for it; the same goes for columns.
    const int r = row < fixedRows() ? q->topRow() : row;
    const int c = col < fixedCols() ? q->leftCol() : col;
    if (r >= fixedRows() && r < rows() && c >= fixedCols() && c < cols())
        view->scrollTo(model->index(r, c));
}

int Grid::Impl::visibleRows() const {
    // The rows that fit whole at the default height: 200 pixels with rows of 16 give 12. The outer
    // minimum lets the page keys move in a very low grid, the inner one avoids a division by 0.
    return std::max(1, view->viewport()->height() / std::max(1, toPixels(defaultRowHeight)));
}

// Works out the target cell first and limits it afterwards, so a step may pass the ends for the
// moment. True means that the key was a movement key and gives no KeyPress, even if the cell
// stayed where it was.
bool Grid::Impl::navigate(QKeyEvent* e) {
    const int firstRow = fixedRows(), lastRow = rows() - 1, firstCol = fixedCols(), lastCol = cols() - 1;
    int r = defs().currentRow, c = defs().currentCol;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Up:
        --r;
        break;
    case Qt::Key_Down:
        ++r;
        break;
    case Qt::Key_Left:
        --c;
        break;
    case Qt::Key_Right:
        ++c;
        break;
    case Qt::Key_PageUp:
        r -= visibleRows();
        break;
    case Qt::Key_PageDown:
        r += visibleRows();
        break;
    case Qt::Key_Home:
        c = firstCol;
        r = ctrl ? firstRow : r;
        break;
    case Qt::Key_End:
        c = lastCol;
        r = ctrl ? lastRow : r;
        break;
    default:
        return false;
    }
    // With fixed cells only there is nowhere to go, and std::clamp needs a lower bound that is not
    // above the upper one.
    if (firstRow > lastRow || firstCol > lastCol)
        return true;
    // A click can make a fixed cell current; the next movement key brings it back among the
    // scrollable ones. With one fixed row, Right from row 0, column 2 goes to row 1, column 3.
    r = std::clamp(r, firstRow, lastRow);
    c = std::clamp(c, firstCol, lastCol);
    moveTo(r, c);
    // Also done when the cell did not change: Down on the last row brings it back into view after
    // the grid was scrolled away.
    ensureVisible(r, c);
    return true;
}

// The column whose right edge lies within reach of a point in a title row; -1 elsewhere.
int Grid::Impl::edgeAt(const QPoint& p) const {
    const QPoint cell = q->cellAt(p);
    if (cell.y() < 0 || cell.y() >= fixedRows())
        return -1;
    // The nearest edge: the pressed column's own, or the one before it.
    for (int c : {cell.x(), cell.x() - 1}) {
        if (c < 0)
            continue;
        const QRect r = q->cellRect(cell.y(), c);
        // With column 0 from 1 to 65, a point at 66 lies in column 1, whose own edge is too far
        // off, but it is 1 pixel from the edge of column 0. Looking at the column before also lets
        // one of width 0 be pulled open from its right.
        if (std::abs(r.x() + r.width() - p.x()) <= EdgeReach)
            return c;
    }
    return -1;
}

// A drag of a column edge, and the cursor that shows where one can start. True when the event
// belongs to it.
bool Grid::Impl::drag(QWidget* viewport, QMouseEvent* e) {
    // In pixels of the grid, so that the title viewports give comparable positions.
    const QPoint p = viewport->mapTo(q, e->position().toPoint());
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (dragCol < 0 && e->button() == Qt::LeftButton)
            dragCol = edgeAt(p);
        // A press of another button during a drag also belongs to the drag, which then goes on
        // from this point.
        if (dragCol < 0)
            return false;
        dragStartX = p.x();
        dragStartWidth = toPixels(colWidth[dragCol]);
        return true;
    case QEvent::MouseMove:
        if (dragCol < 0) {
            if (edgeAt(p) >= 0)
                viewport->setCursor(Qt::SplitHCursor);
            else
                viewport->unsetCursor();
            return false;
        }
        // Counted from the start of the drag and not from the last move, so that rounding to twips
        // does not add up. A column of 64 pixels pulled from 65 to 85 becomes 84 wide; pulled far
        // to the left it stops at 0.
        q->setColWidth(dragCol, toTwips(std::max(0, dragStartWidth + p.x() - dragStartX)));
        emit q->ColWidthChanged(dragCol);
        return true;
    case QEvent::MouseButtonRelease:
        if (dragCol < 0)
            return false;
        // The release is used up here, so resizing a column gives no Click.
        dragCol = -1;
        return true;
    default:
        return false;
    }
}

bool Grid::Impl::mouse(QWidget* viewport, QEvent* e) {
    const auto type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove)
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    // The edges come first: a press that starts a drag neither moves the current cell nor gives
    // MouseDown.
    if (drag(viewport, me))
        return true;
    switch (type) {
    case QEvent::MouseButtonPress: {
        // The overlays take no focus, so a press on a fixed cell must hand it to the main view
        // here.
        view->setFocus(Qt::MouseFocusReason);
        const QPoint p = viewport->mapTo(q, me->position().toPoint());
        const QPoint cell = q->cellAt(p);
        if (cell.x() < 0)
            return true; // outside the cells: nothing to press
        moveTo(cell.y(), cell.x());
        pressed = true;
        const QPoint o = origin();
        // The position counts from the top-left corner of the cells, inside the frame, as colPos
        // and rowPos do.
        emit q->MouseDown(me->button(), me->modifiers(), toTwips(p.x() - o.x()), toTwips(p.y() - o.y()));
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (pressed) {
            pressed = false;
            emit q->Click();
        }
        return true;
    case QEvent::MouseButtonDblClick: {
        // The second press of a double click: the press before it made its cell current.
        pressed = false;
        const QPoint cell = q->cellAt(viewport->mapTo(q, me->position().toPoint()));
        if (cell.x() >= 0) {
            moveTo(cell.y(), cell.x());
            // A double click on a cell so gives MouseDown, Click and DblClick, in that order, and
            // nothing at its last release.
            emit q->DblClick();
        }
        return true;
    }
    case QEvent::MouseMove:
        // Kept from the table view, which has no handling of its own to add to a move here.
        return true;
    default:
        return false;
    }
}

Grid::Grid(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    d->q = this;
    d->setUp();
    // A large font raises the default height: the text needs its own height and the inset of 1
    // pixel that paint() leaves above and below it.
    const int fitting = toTwips(fontMetrics().height() + 3);
    d->defaultRowHeight = std::max(DefaultRowHeight, fitting);
    // setUp has already given the views the plain default height, before the font was taken into
    // account.
    for (CellView* v : d->views())
        v->verticalHeader()->setDefaultSectionSize(toPixels(d->defaultRowHeight));
    setCols(2);
    setRows(2);
    d->sync();
}

Grid::~Grid() {
    // The views go first, while the state their hooks and filters use still exists.
    for (CellView* v : d->views()) {
        v->laidOut = nullptr;
        v->viewport()->removeEventFilter(this);
    }
    d->view->removeEventFilter(this);
    // The scroll bars can still change while the view is being deleted, and their handlers use the
    // grid and its state.
    d->view->verticalScrollBar()->disconnect(this);
    d->view->horizontalScrollBar()->disconnect(this);
    // Takes the three overlays with it, as they are its children.
    delete d->view;
}

int Grid::rows() const {
    return d->rows();
}

void Grid::setRows(int rows) {
    const bool silent = d->quiet();
    d->model->setShape(std::max(rows, 0), d->cols());
    // The current row is pulled back inside without LeaveCell or EnterCell: at row 9, a cut to 5
    // rows makes it row 4. Without rows it is 0.
    if (d->defs().currentRow >= d->rows())
        d->defs().currentRow = std::max(d->rows() - 1, 0);
    if (!silent)
        d->applyFixed();
}

int Grid::cols() const {
    return d->cols();
}

void Grid::setCols(int cols) {
    cols = std::max(cols, 0);
    const bool silent = d->quiet();
    // Widths already set are kept and new columns get the default width.
    d->colWidth.resize(cols, DefaultColWidth);
    d->model->setShape(d->rows(), cols);
    if (d->defs().currentCol >= cols)
        d->defs().currentCol = std::max(cols - 1, 0);
    if (!silent)
        d->applyFixed();
}

int Grid::fixedRows() const {
    // The count as it was set, which can be more than the rows there are; the inner fixedRows()
    // limits it.
    return d->defs().fixedRows;
}

void Grid::setFixedRows(int rows) {
    d->setFixed(d->defs().fixedRows, rows);
}

int Grid::fixedCols() const {
    return d->defs().fixedCols;
}

void Grid::setFixedCols(int cols) {
    d->setFixed(d->defs().fixedCols, cols);
}

int Grid::row() const {
    return d->defs().currentRow;
}

void Grid::setRow(int row) {
    if (row >= 0 && row < rows())
        d->moveTo(row, col());
}

int Grid::col() const {
    return d->defs().currentCol;
}

void Grid::setCol(int col) {
    if (col >= 0 && col < cols())
        d->moveTo(row(), col);
}

int Grid::topRow() const {
    d->sync();
    // The fixed rows are hidden in the main view and do not count in its scroll value: with 1
    // fixed row and value 4 the top row is 5.
    return d->fixedRows() + d->view->verticalScrollBar()->value();
}

void Grid::setTopRow(int row) {
    d->sync();
    if (row >= d->fixedRows() && row < rows())
        d->view->verticalScrollBar()->setValue(row - d->fixedRows());
}

int Grid::leftCol() const {
    d->sync();
    return d->fixedCols() + d->view->horizontalScrollBar()->value();
}

void Grid::setLeftCol(int col) {
    d->sync();
    if (col >= d->fixedCols() && col < cols())
        d->view->horizontalScrollBar()->setValue(col - d->fixedCols());
}

QString Grid::textMatrix(int row, int col) const {
    return d->model->text(row, col);
}

void Grid::setTextMatrix(int row, int col, const QString& text) {
    d->quiet();
    d->model->setText(row, col, text);
}

QString Grid::text() const {
    return textMatrix(row(), col());
}

void Grid::setText(const QString& text) {
    setTextMatrix(row(), col(), text);
}

int Grid::colWidth(int col) const {
    return col >= 0 && col < cols() ? d->colWidth[col] : DefaultColWidth;
}

void Grid::setColWidth(int col, int twips) {
    if (col < 0 || col >= cols())
        return;
    const bool silent = d->quiet();
    d->colWidth[col] = std::clamp(twips, 0, MaxColWidth);
    if (silent)
        return;
    // All four views get the width, also those where the column is hidden, so that it is right
    // when the fixed count changes.
    for (CellView* v : d->views())
        v->horizontalHeader()->resizeSection(col, toPixels(d->colWidth[col]));
    // The width of a fixed column is part of the fixed area, so the margin and the overlays must
    // change with it.
    if (col < d->fixedCols())
        d->applyFixed();
}

int Grid::rowHeight(int row) const {
    const int h = d->model->rowHeight(row);
    return h ? h : d->defaultRowHeight;
}

void Grid::setRowHeight(int row, int twips) {
    if (row < 0 || row >= rows())
        return;
    const bool silent = d->quiet();
    d->model->setRowHeight(row, twips);
    if (silent)
        return;
    for (CellView* v : d->views())
        v->verticalHeader()->resizeSection(row, d->rowPixels(row));
    if (row < d->fixedRows())
        d->applyFixed();
}

void Grid::setColAlignment(int col, Qt::Alignment alignment) {
    d->quiet();
    d->model->setColAlignment(col, alignment);
}

Qt::Alignment Grid::colAlignment(int col) const {
    return d->model->colAlignment(col);
}

int Grid::colPos(int col) const {
    // Row 0 serves for the lookup, so a grid without rows gives 0 for its columns, just as a
    // column that does not exist does.
    const QRect r = cellRect(0, col);
    return r.isNull() ? 0 : toTwips(r.x() - d->origin().x());
}

int Grid::rowPos(int row) const {
    const QRect r = cellRect(row, 0);
    return r.isNull() ? 0 : toTwips(r.y() - d->origin().y());
}

// The properties from here to the alignment act on the current cell, through the methods ending in
// At.
quint32 Grid::cellBackColor() const {
    return cellBackColorAt(row(), col());
}
void Grid::setCellBackColor(quint32 color) {
    setCellBackColorAt(row(), col(), color);
}
quint32 Grid::cellForeColor() const {
    return cellForeColorAt(row(), col());
}
void Grid::setCellForeColor(quint32 color) {
    setCellForeColorAt(row(), col(), color);
}
double Grid::cellFontSize() const {
    return cellFontSizeAt(row(), col());
}
void Grid::setCellFontSize(double points) {
    setCellFontSizeAt(row(), col(), points);
}
Qt::Alignment Grid::cellAlignment() const {
    return cellAlignmentAt(row(), col());
}
void Grid::setCellAlignment(Qt::Alignment alignment) {
    setCellAlignmentAt(row(), col(), alignment);
}

int Grid::cellLeft() const {
    // Asking for the position can scroll the grid and so emit Scroll: the current cell is brought
    // into view first, and its position taken after that.
    d->ensureVisible(row(), col());
    return colPos(col());
}

int Grid::cellTop() const {
    d->ensureVisible(row(), col());
    return rowPos(row());
}

int Grid::cellWidth() const {
    // Goes through pixels and back, so the result is the width as drawn and can differ a little
    // from colWidth().
    return toTwips(toPixels(colWidth(col())));
}

int Grid::cellHeight() const {
    return toTwips(d->rowPixels(row()));
}

quint32 Grid::cellBackColorAt(int row, int col) const {
    return d->model->back(row, col);
}

void Grid::setCellBackColorAt(int row, int col, quint32 color) {
    d->quiet();
    d->model->setBack(row, col, color);
}

void Grid::setRowTexts(int row, const QList<QString>& texts) {
    d->quiet();
    d->model->setRowTexts(row, texts);
}

void Grid::setRowBackColors(int row, int firstCol, QByteArrayView codes, const std::vector<quint32>& colours) {
    d->quiet();
    d->model->setRowBacks(row, firstCol, codes, colours);
}

quint32 Grid::cellForeColorAt(int row, int col) const {
    return d->model->style(row, col).fore;
}

void Grid::setCellForeColorAt(int row, int col, quint32 color) {
    d->quiet();
    d->model->setFore(row, col, color);
}

double Grid::cellFontSizeAt(int row, int col) const {
    return d->model->style(row, col).fontSize;
}

void Grid::setCellFontSizeAt(int row, int col, double points) {
    d->quiet();
    d->model->setFontSize(row, col, points);
}

Qt::Alignment Grid::cellAlignmentAt(int row, int col) const {
    return d->model->cellAlignment(row, col);
}

void Grid::setCellAlignmentAt(int row, int col, Qt::Alignment alignment) {
    d->quiet();
    d->model->setAlignment(row, col, alignment);
}

quint32 Grid::backColor() const {
    return d->defs().back;
}

void Grid::setBackColor(quint32 color) {
    d->setDefault(d->defs().back, color);
}

quint32 Grid::backColorFixed() const {
    return d->defs().backFixed;
}

void Grid::setBackColorFixed(quint32 color) {
    d->setDefault(d->defs().backFixed, color);
}

quint32 Grid::backColorSel() const {
    return d->defs().backSel;
}

void Grid::setBackColorSel(quint32 color) {
    d->setDefault(d->defs().backSel, color);
}

quint32 Grid::backColorBkg() const {
    return d->bkg;
}

void Grid::setBackColorBkg(quint32 color) {
    // The background belongs to the views and not to the model, so it is set at once, also while
    // the grid is hidden.
    d->bkg = color;
    d->repaint();
}

quint32 Grid::foreColor() const {
    return d->defs().fore;
}

void Grid::setForeColor(quint32 color) {
    d->setDefault(d->defs().fore, color);
}

void Grid::addItem(const QString& tabText, int index) {
    const bool silent = d->quiet();
    // A negative index, or one past the end, adds the row at the end.
    const int at = index < 0 || index > rows() ? rows() : index;
    d->model->insertRowTexts(at, tabText.split(u'\t'));
    if (silent || at > d->fixedRows())
        return;
    // The views' hidden rows move down with the insertion. With row 0 hidden, a new row 0 makes it
    // row 1; the end goes from 1 to 2, so that applyFixed hides the new row and shows the old one
    // again.
    if (at < d->hiddenRowsEnd)
        ++d->hiddenRowsEnd;
    d->applyFixed();
}

void Grid::removeItem(int row) {
    if (row < 0 || row >= rows())
        return;
    const bool silent = d->quiet();
    d->model->removeRowAt(row);
    if (d->defs().currentRow >= rows())
        d->defs().currentRow = std::max(rows() - 1, 0);
    // Removing a row in or near the fixed area moves a scrollable one up into it, which must then
    // be hidden in the main view. Rows further down leave the hidden ones as they were.
    if (!silent && row < std::max(d->fixedRows(), d->hiddenRowsEnd) + 1)
        d->applyFixed();
}

// Lets a caller keep rows without knowing the model's row type, as its contents are defined only
// here.
struct SavedRows {
    std::vector<GridModel::Row> rows;
};

std::shared_ptr<const SavedRows> Grid::saveRows() const {
    auto saved = std::make_shared<SavedRows>();
    saved->rows = d->model->rowsFrom(d->fixedRows());
    return saved;
}

void Grid::showRows(const SavedRows& saved, const std::vector<int>& pick) {
    const bool silent = d->quiet();
    // Starts at the first scrollable row, as saveRows does, so the title rows are left alone.
    d->model->showRows(d->fixedRows(), saved.rows, pick);
    if (d->defs().currentRow >= d->rows())
        d->defs().currentRow = std::max(d->rows() - 1, 0);
    if (!silent)
        d->applyFixed();
}

void Grid::clear() {
    d->quiet();
    d->model->clearCells();
}

void Grid::sort(SortMode mode) {
    const bool silent = d->quiet();
    // Orders the scrollable rows by the current column; the fixed rows stay on top.
    const int first = d->fixedRows(), c = col();
    if (rows() - first < 2)
        return;
    struct Key {
        bool number;
        double value;
        QString text;
    };
    // The keys are built once for each row, so that the many comparisons neither fetch nor convert
    // a text.
    std::vector<Key> keys;
    keys.reserve(rows() - first);
    for (int r = first; r < rows(); ++r) {
        const QString t = textMatrix(r, c);
        // In numeric mode each text counts as a number; in the other modes only one that is a
        // number as a whole does.
        const bool number = mode == SortMode::Numeric || isNumber(t);
        keys.push_back({number, number ? store::textValue(t) : 0.0, number ? QString() : t});
    }
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Rows with equal keys keep their order, so sorting by one column and then by another leaves
    // the first order within equal values.
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        const Key &ka = keys[a], &kb = keys[b];
        // Numbers come before texts: "abc", "10" and "9" become 9, 10, abc.
        if (ka.number != kb.number)
            return ka.number;
        if (ka.number)
            return ka.value < kb.value;
        return ka.text.compare(kb.text, Qt::CaseInsensitive) < 0;
    });
    // The keys count from 0 but the rows from the first scrollable one: with one fixed row, 2, 0,
    // 1 becomes 3, 1, 2.
    for (int& o : order)
        o += first;
    d->model->reorderRows(first, order);
    // The views keep heights by position, so after the move they are compared with the model's
    // again, unless all rows have the default height.
    if (!silent && d->model->hasRowHeights())
        d->applySizes(first, rows());
}

void Grid::setScrollBarsEnabled(bool on) {
    d->scrollBars = on;
    // Hidden bars still hold the scroll position, so keys and setTopRow go on working; eventFilter
    // drops the wheel in that case.
    const auto policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    d->view->setHorizontalScrollBarPolicy(policy);
    d->view->setVerticalScrollBarPolicy(policy);
}

bool Grid::scrollBarsEnabled() const {
    return d->scrollBars;
}

QRect Grid::cellRect(int row, int col) const {
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return {};
    d->sync();
    const QPoint o = d->origin();
    const int w = d->fixedWidth(), h = d->fixedHeight();
    // A fixed column is placed by the corner view, another one by the main view, whose positions
    // start after the fixed area. With a frame of 1 and a fixed width of 40 the first visible
    // scrollable column is at 41.
    const int x = col < d->fixedCols() ? o.x() + d->corner->columnViewportPosition(col)
                                       : o.x() + w + d->view->columnViewportPosition(col);
    const int y = row < d->fixedRows() ? o.y() + d->corner->rowViewportPosition(row)
                                       : o.y() + h + d->view->rowViewportPosition(row);
    return {x, y, toPixels(d->colWidth[col]), d->rowPixels(row)};
}

QPoint Grid::cellAt(const QPoint& pixels) const {
    d->sync();
    const QPoint o = d->origin();
    const QRect vp = d->view->viewport()->geometry();
    const int x = pixels.x() - o.x(), y = pixels.y() - o.y();
    const int w = d->fixedWidth(), h = d->fixedHeight();
    // Points on the frame or the scroll bars are outside the cells.
    if (x < 0 || y < 0 || pixels.x() > vp.right() || pixels.y() > vp.bottom())
        return {-1, -1};
    const int col = x < w ? d->corner->columnAt(x) : d->view->columnAt(x - w);
    const int row = y < h ? d->corner->rowAt(y) : d->view->rowAt(y - h);
    if (col < 0 || row < 0)
        return {-1, -1};
    // The column comes first, as x, and the row second, as y, unlike the row and column order of
    // the other methods.
    return {col, row};
}

bool Grid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == d->view) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (d->navigate(ke))
                return true;
            // Tab goes on to Qt, which moves the focus to the next widget.
            if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)
                return false;
            QChar key;
            switch (ke->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                key = u'\r';
                break;
            case Qt::Key_Backspace:
                key = u'\b';
                break;
            case Qt::Key_Escape:
                key = QChar(0x1B);
                break;
            default:
                // Only a single printable character counts, Shift allowed; a combination with
                // Ctrl, Alt or Meta gives no KeyPress.
                if (ke->text().size() == 1 && ke->text()[0].isPrint() &&
                    !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                    key = ke->text()[0];
            }
            if (!key.isNull())
                emit KeyPress(key);
            // Used up even without a signal, so that the table view does not apply its own key
            // handling, such as searching for typed text.
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Each view draws the dotted frame by the main view's focus, so all four have to be
            // drawn again.
            d->repaint();
            return false;
        default:
            return false;
        }
    }
    for (CellView* v : d->views()) {
        if (watched != v->viewport())
            continue;
        if (event->type() == QEvent::Wheel) {
            if (!d->scrollBars)
                return true;
            if (v == d->view)
                return false;
            // A wheel over a title scrolls the main view, and the overlays follow it. Handled by
            // the overlay itself, it would move the titles out of line with the cells.
            QCoreApplication::sendEvent(d->view->viewport(), event);
            return true;
        }
        return d->mouse(v->viewport(), event);
    }
    return QWidget::eventFilter(watched, event);
}

int fittedGridHeight(const QWidget* window, const Grid* grid) {
    // The title rows and one row, the frame, and room for the horizontal scroll bar.
    int least = 0;
    // Up to and including the row after the titles: with 1 fixed row these are rows 0 and 1, or
    // row 0 alone when there is no other.
    for (int r = 0; r <= std::min(grid->fixedRows(), grid->rows() - 1); ++r)
        least += grid->rowHeight(r);
    // Found by the object name given in setUp, so the two must stay the same.
    const auto* cells = grid->findChild<const QTableView*>(QStringLiteral("cells"));
    least += toTwips(2 * cells->frameWidth() + cells->horizontalScrollBar()->sizeHint().height());
    // In twips: a window 9000 high with the grid at 1500 gives 9000 - 1500 - 500 = 7000, but not
    // less than the minimum worked out above.
    return std::max(toTwips(window->frameGeometry().height()) - toTwips(grid->y()) - 500, least);
}

void Grid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    d->fitView();
}

void Grid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Changes made while hidden reach the views here; checkScroll then reports a top row or left
    // column that moved in the meantime.
    d->sync();
    d->checkScroll();
}

} // namespace ui
