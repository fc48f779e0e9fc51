/*
 * Drives ui::Grid the way a user and calling code do, with mouse, key and wheel events as well as
 * direct calls, and checks its texts, colours, positions and signals. The grid draws through an
 * inner QTableView named "cells", and several tests reach into that view for its model or scroll
 * bars. Positions and sizes are mostly given in twips, 15 to a pixel, while cellRect(), cellAt()
 * and the mouse helpers work in pixels of the grid widget. Tests that need painting, focus or real
 * mouse targets first call showGrid(), which waits until the window is exposed. The colour
 * conversions and the two message services are tested here as well.
 */
#include "ui/Grid.h"
#include "ui/GridModel.h"
#include "ui/MessageService.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using ui::Grid;

namespace {

// Records the grid's events with the current cell at the moment each arrives.
struct EventLog {
    // One text for each signal in order of arrival, for example "leave 1,2" with the row before
    // the column.
    QStringList events;
    // The lambdas hold the address of this object, so a log must stay where it was made for as
    // long as the grid can emit. Tests set their starting cell before making the log, so that
    // those moves are not recorded.
    explicit EventLog(Grid& g) {
        auto cell = [&g] { return QStringLiteral("%1,%2").arg(g.row()).arg(g.col()); };
        QObject::connect(&g, &Grid::LeaveCell, &g, [this, cell] { events << QStringLiteral("leave ") + cell(); });
        QObject::connect(&g, &Grid::EnterCell, &g, [this, cell] { events << QStringLiteral("enter ") + cell(); });
        QObject::connect(&g, &Grid::MouseDown, &g, [this, cell](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
            events << QStringLiteral("down %1 at %2,%3").arg(cell()).arg(x).arg(y);
        });
        QObject::connect(&g, &Grid::Click, &g, [this, cell] { events << QStringLiteral("click ") + cell(); });
        QObject::connect(&g, &Grid::DblClick, &g, [this, cell] { events << QStringLiteral("dbl ") + cell(); });
    }
};

// A shown grid of `rows` x `cols` with one fixed row and `fixedCols` fixed columns, texts "r,c".
void fill(Grid& g, int rows, int cols, int fixedCols = 1) {
    // The size is set first so that the loops below write to cells that exist.
    g.setCols(cols);
    g.setRows(rows);
    g.setFixedRows(1);
    g.setFixedCols(fixedCols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
}

// Waiting for exposure matters because layout, scroll bars and painting are only settled once the
// window is on screen. A failing QVERIFY here ends this helper but not the test that called it.
void showGrid(Grid& g, int width = 400, int height = 250) {
    g.resize(width, height);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
}

// The widget that receives a press at `p` (grid coordinates), and the point in its coordinates.
QWidget* target(Grid& g, QPoint p, QPoint* local) {
    // The grid is made up of several widgets, and childAt() finds the one on top at this point, as
    // the window system would. The point must lie over a child, because childAt() gives null
    // elsewhere.
    QWidget* w = g.childAt(p);
    *local = w->mapFrom(&g, p);
    return w;
}

// Both events go to the widget found before the press, even if the handlers move or scroll
// something in between.
void press(Grid& g, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    QPoint local;
    QWidget* w = target(g, p, &local);
    QTest::mousePress(w, button, {}, local);
    QTest::mouseRelease(w, button, {}, local);
}

// As a window system delivers it: press, release, the second press as a double click, release.
void doubleClick(Grid& g, QPoint p) {
    QPoint local;
    QWidget* w = target(g, p, &local);
    QTest::mousePress(w, Qt::LeftButton, {}, local);
    QTest::mouseRelease(w, Qt::LeftButton, {}, local);
    // The second press has its own event type, so the grid does not see it as another
    // MouseButtonPress. sendEvent() delivers at once, and the log is complete when this helper
    // returns.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton, {}, local);
}

// Renders the grid with its child widgets into an image. The point is used unchanged as an image
// position, which holds at a device pixel ratio of 1.
QColor pixel(Grid& g, QPoint p) {
    return g.grab().toImage().pixelColor(p);
}

// Skips the fixed rows, so index 0 of the result is the first scrollable row.
QStringList column(const Grid& g, int col) {
    QStringList texts;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        texts << g.textMatrix(r, col);
    return texts;
}

} // namespace

// The hidden and the shown grid are tested separately because model changes are announced
// differently in each: hidden changes are gathered into one reset, shown ones are announced as
// they happen.
class TestUi : public QObject {
    Q_OBJECT
private slots:
    void modelPassesTesterThroughEveryChange();
    void hiddenGridLoadsWithOneReset();
    void fixedCellsStayWhenScrolled();
    void positionsWhileHidden();
    void pressEventOrder_data();
    void pressEventOrder();
    void doubleClickFollowsClick();
    void pressOutsideCellsChangesNothing();
    void codeMovesEmitLeaveCell();
    void typedKeysArriveAsKeyPress_data();
    void typedKeysArriveAsKeyPress();
    void arrowsMoveAmongScrollableCells();
    void scrollEmittedWhenFirstVisibleChanges();
    void coloursRoundTripExactly_data();
    void coloursRoundTripExactly();
    void manyDistinctColoursRoundTrip();
    void wholeRowsSetAsCellByCell();
    void systemColoursFollowPalette();
    void cellLooksDrawn();
    void sortNumeric();
    void sortGeneric();
    void sortKeepsFixedRowsAndLooksWithRows();
    void savedRowsShownAgainInPart();
    void addRemoveClear();
    void shownGridFollowsChangesAtTheFixedRows();
    void rowsAndColsGrowAndShrink();
    void geometryInTwips();
    void pressPositionInTwips();
    void scrollBarsCanBeSwitchedOff();
    void scriptedMessages();
    void questionDefaultButton_data();
    void questionDefaultButton();
    void titleEdgesDragColumnWidths_data();
    void titleEdgesDragColumnWidths();
    void pressBesideAnEdgeIsAPress_data();
    void pressBesideAnEdgeIsAPress();
};

// A drag from `from` (grid coordinates) by `dx` pixels, as the mouse does it.
void dragBy(Grid& g, QPoint from, int dx) {
    QPoint local;
    // The widget is looked up once and gets the whole drag, just as the widget that was pressed
    // keeps the mouse until release. Looking it up again on the way could find another widget once
    // the column has moved.
    QWidget* w = target(g, from, &local);
    QTest::mousePress(w, Qt::LeftButton, {}, local);
    QTest::mouseMove(w, local + QPoint(dx / 2, 0));
    QTest::mouseMove(w, local + QPoint(dx, 0));
    QTest::mouseRelease(w, Qt::LeftButton, {}, local + QPoint(dx, 0));
}

// Within 3 pixels of a column's right edge in a title row, a drag sets that column's width; the
// fixed overlay and the scrolling cells follow together, and the handlers see no press.
void TestUi::titleEdgesDragColumnWidths_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("offset"); // from the edge, in pixels
    QTest::addColumn<int>("dx");
    // Negative offsets lie inside the column being resized, positive ones in its right neighbour.
    // Both sides of the edge must therefore pick the same column.
    QTest::newRow("scrollable column, wider") << 3 << -2 << 40;
    QTest::newRow("scrollable column, narrower") << 4 << 3 << -30;
    QTest::newRow("fixed column") << 0 << 1 << 25;
    QTest::newRow("last fixed column") << 1 << -3 << 20;
}

void TestUi::titleEdgesDragColumnWidths() {
    QFETCH(int, col);
    QFETCH(int, offset);
    QFETCH(int, dx);
    Grid g;
    fill(g, 8, 8, 2);
    showGrid(g, 700, 300);
    g.setRow(2);
    g.setCol(3);
    EventLog log(g);
    QSignalSpy changed(&g, &Grid::ColWidthChanged);
    const QRect title = g.cellRect(0, col);
    const int before = title.width();
    // QRect::right() is the last pixel inside the rectangle, so the edge itself is one further.
    dragBy(g, QPoint(title.right() + 1 + offset, title.center().y()), dx);
    // A column of 960 twips is 64 pixels wide. Dragged 40 pixels wider it is 104 pixels, or 1560
    // twips, and dragged 30 narrower it is 34 pixels, or 510 twips.
    QCOMPARE(g.colWidth(col), ui::toTwips(before + dx));
    // The signal may arrive more than once during a drag. The test needs at least one and looks at
    // the column number in the last.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).toInt(), col);
    QCOMPARE(log.events, QStringList());
    QCOMPARE(g.row(), 2);
    QCOMPARE(g.col(), 3);
    // Titles and cells stay lined up: every column's title above its cells.
    for (int c = 0; c < g.cols(); ++c) {
        QCOMPARE(g.cellRect(0, c).x(), g.cellRect(1, c).x());
        QCOMPARE(g.cellRect(0, c).width(), g.cellRect(1, c).width());
    }
    // cellAt() answers with the column as x and the row as y, the reverse of the "row,column"
    // order in the cell texts. Asking on both the title and the data row shows that hit testing
    // follows the new width in both.
    const QPoint nextTitle = g.cellRect(0, col + 1).center();
    QCOMPARE(g.cellAt(nextTitle), QPoint(col + 1, 0));
    QCOMPARE(g.cellAt(g.cellRect(1, col + 1).center()), QPoint(col + 1, 1));
}

// Further from the edge, or in a data row, a press is a press.
void TestUi::pressBesideAnEdgeIsAPress_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("offset");
    // Five pixels is outside the zone of 3 in which a title edge can be dragged. The other row is
    // within that zone but not in a title row.
    QTest::newRow("title, 5 pixels off") << 0 << -5;
    QTest::newRow("data row, at the edge") << 3 << -1;
}

void TestUi::pressBesideAnEdgeIsAPress() {
    QFETCH(int, row);
    QFETCH(int, offset);
    Grid g;
    fill(g, 8, 8, 1);
    showGrid(g, 700, 300);
    EventLog log(g);
    const QRect cell = g.cellRect(row, 3);
    const int width = g.colWidth(3);
    // The pointer is released 30 pixels to the right, which is already in column 4. The width must
    // stay as it was, and the press must still end in a click.
    dragBy(g, QPoint(cell.right() + 1 + offset, cell.center().y()), 30);
    QCOMPARE(g.colWidth(3), width);
    QVERIFY(log.events.join(u' ').contains(QStringLiteral("down ")));
    QVERIFY(log.events.join(u' ').contains(QStringLiteral("click ")));
}

void TestUi::modelPassesTesterThroughEveryChange() {
    Grid g;
    // The inner view is found by its object name, so renaming it would leave a null pointer here
    // and in the other tests that look for it.
    auto* model = g.findChild<QTableView*>(QStringLiteral("cells"))->model();
    // The tester listens to the model's signals and turns a broken model rule, such as a row count
    // that does not match the announced insertion, into a test failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Runs through insertion, removal, growing, shrinking, sorting and changes of the fixed rows.
    // It can run twice on one grid because fill() sets the size and the fixed cells again at the
    // start.
    auto exercise = [&g] {
        fill(g, 6, 5, 2);
        g.addItem(QStringLiteral("9\tb\t1"));
        g.addItem(QStringLiteral("0\ta"), 1);
        g.setCellBackColorAt(3, 3, ui::ColorGreen);
        g.setCol(2);
        g.sort(Grid::SortMode::Generic);
        g.removeItem(2);
        g.setRows(12);
        g.setCols(3);
        g.setCols(7);
        g.setRows(4);
        g.clear();
        g.setFixedRows(2);
        g.setBackColor(ui::ColorWhite);
    };
    exercise(); // hidden: the changes end in one reset
    showGrid(g);
    exercise(); // shown: each change announced on its own
}

void TestUi::hiddenGridLoadsWithOneReset() {
    QWidget window;
    window.resize(400, 300);
    auto* g = new Grid(&window);
    // The grid sits in a window of its own, so it can be hidden and shown while the window stays
    // open.
    g->setGeometry(0, 0, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* model = g->findChild<QTableView*>(QStringLiteral("cells"))->model();
    // The spies are attached after the first showing, so whatever was announced then is not
    // counted.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    g->hide();
    g->setCols(20);
    for (int i = 0; i < 500; ++i) {
        g->addItem(QStringLiteral(" %1\tnaam").arg(i + 1));
        for (int c = 5; c < 20; ++c)
            g->setCellBackColorAt(g->rows() - 1, c, ui::ColorGreen);
    }
    g->show();
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reset.count(), 1);
    // The 500 rows added come on top of the 2 rows the grid began with. The last row therefore has
    // index 501 and carries the number 500.
    QCOMPARE(model->rowCount(), 502);
    QCOMPARE(g->textMatrix(501, 0), QStringLiteral(" 500"));
    // Shown again, a row added is announced as one insertion.
    g->addItem(QStringLiteral(" 501"));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(reset.count(), 1);
}

void TestUi::fixedCellsStayWhenScrolled() {
    Grid g;
    fill(g, 100, 20, 2);
    g.setCellBackColorAt(0, 5, ui::ColorRed);   // in the fixed row
    g.setCellBackColorAt(60, 1, ui::ColorBlue); // in a fixed column
    g.setCellBackColorAt(60, 7, ui::ColorGreen);
    showGrid(g);
    // Taken before scrolling, as the reference for where the corner cell has to stay.
    const QRect header = g.cellRect(0, 0);
    g.setTopRow(50);
    g.setLeftCol(10);
    QCOMPARE(g.topRow(), 50);
    QCOMPARE(g.leftCol(), 10);
    // The fixed cells keep their places; the first visible scrollable cells follow them.
    QCOMPARE(g.cellRect(0, 0), header);
    // Each neighbour must start on the pixel after the previous cell ends. First visible row 50
    // lies directly under the title row, and column 10 directly beside fixed column 1.
    QCOMPARE(g.cellRect(0, 1).x(), header.right() + 1);
    QCOMPARE(g.cellRect(50, 0).y(), header.bottom() + 1);
    QCOMPARE(g.cellRect(0, 10).x(), g.cellRect(0, 1).right() + 1);
    QCOMPARE(g.cellAt(g.cellRect(50, 10).center()), QPoint(10, 50));
    QCOMPARE(g.cellAt(g.cellRect(55, 1).center()), QPoint(1, 55));
    QCOMPARE(g.cellAt(g.cellRect(0, 12).center()), QPoint(12, 0));
    QCOMPARE(g.cellAt(header.center()), QPoint(0, 0));
    // And they are drawn there: the fixed row scrolled sideways with the cells, the fixed
    // columns up and down, the corner not at all.
    g.setLeftCol(5);
    // Row 58 at the top and column 5 at the left bring the three coloured cells into view
    // together, so each can be checked by the pixel at its centre.
    g.setTopRow(58);
    QCOMPARE(pixel(g, g.cellRect(0, 5).center()), QColor(Qt::red));
    QCOMPARE(pixel(g, g.cellRect(60, 1).center()), QColor(Qt::blue));
    QCOMPARE(pixel(g, g.cellRect(60, 7).center()), QColor(Qt::green));
    QCOMPARE(pixel(g, header.center() + QPoint(0, 3)), ui::toQColor(ui::SysButtonFace));
}

// Scrolling and cell positions have to work before the grid has ever been on screen, as a form may
// place an editor over a cell while it is still loading.
void TestUi::positionsWhileHidden() {
    QWidget window;
    auto* g = new Grid(&window);
    g->setGeometry(10, 10, 400, 200);
    fill(*g, 100, 20, 2);
    g->setTopRow(50);
    g->setLeftCol(8);
    QCOMPARE(g->topRow(), 50);
    QCOMPARE(g->leftCol(), 8);
    QCOMPARE(g->cellAt(g->cellRect(52, 9).center()), QPoint(9, 52));
    // Column 8 is the first scrollable column in view, so its position is the width of the two
    // fixed columns, 2 * 960 = 1920 twips.
    QCOMPARE(g->colPos(8), 2 * 960);
    g->setRow(90);
    g->setCol(19);
    const int top = g->cellTop(); // brings the cell into view
    // The cell must fit completely within the height of 200 pixels, which is 3000 twips, and must
    // start below the top edge.
    QVERIFY(top > 0 && top + g->cellHeight() <= ui::toTwips(200));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Showing the window must not scroll the grid back or shift the cell found while hidden.
    QCOMPARE(g->cellTop(), top);
}

void TestUi::pressEventOrder_data() {
    // Fixed cells are included on purpose: a press makes them the current cell with the same
    // events as a scrollable cell, although the arrow keys do not go there.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("scrollable cell") << 3 << 4;
    QTest::newRow("fixed column") << 3 << 0;
    QTest::newRow("fixed row") << 0 << 4;
    QTest::newRow("corner") << 0 << 1;
}

void TestUi::pressEventOrder() {
    QFETCH(int, row);
    QFETCH(int, col);
    Grid g;
    fill(g, 8, 8, 2);
    showGrid(g, 700, 300);
    g.setRow(1);
    g.setCol(2);
    EventLog log(g);
    const QRect cell = g.cellRect(row, col);
    // Four pixels in is just beyond the 3 pixels around the previous column's edge. Nearer to it,
    // a press in the title row would start a width drag and send no events.
    const QPoint at = cell.topLeft() + QPoint(4, 3);
    press(g, at);
    const QPoint origin = g.cellRect(0, 0).topLeft(); // inside the border
    // Positions are counted from the corner cell and not from the widget's edge. For cell 3,4 that
    // is 4 columns of 64 pixels plus 4, so 260 pixels or 3900 twips for x.
    const int x = ui::toTwips(at.x() - origin.x()), y = ui::toTwips(at.y() - origin.y());
    const QString here = QStringLiteral("%1,%2").arg(row).arg(col);
    // The leave event still sees the old cell as current, the enter event already sees the new
    // one. The press and the click follow after the move, so their handlers can rely on the
    // current cell.
    const QStringList expected{QStringLiteral("leave 1,2"), QStringLiteral("enter ") + here,
                               QStringLiteral("down %1 at %2,%3").arg(here).arg(x).arg(y),
                               QStringLiteral("click ") + here};
    QCOMPARE(log.events, expected);
    // A press on the current cell moves nothing.
    log.events.clear();
    press(g, at);
    // Only the press and the click remain, without leave or enter.
    QCOMPARE(log.events.size(), 2);
    QVERIFY(log.events[0].startsWith(QStringLiteral("down ")));
}

void TestUi::doubleClickFollowsClick() {
    Grid g;
    fill(g, 8, 8, 2);
    showGrid(g, 700, 300);
    EventLog log(g);
    doubleClick(g, g.cellRect(4, 3).center());
    // fill() leaves 1,1 as the current cell, even though column 1 is a fixed column in this grid.
    QCOMPARE(log.events.first(), QStringLiteral("leave 1,1"));
    QCOMPARE(log.events.size(), 5); // leave, enter, down, click, then only the double click
    QCOMPARE(log.events[3], QStringLiteral("click 4,3"));
    QCOMPARE(log.events[4], QStringLiteral("dbl 4,3"));
}

void TestUi::pressOutsideCellsChangesNothing() {
    Grid g;
    fill(g, 3, 3, 1);
    showGrid(g, 500, 300);
    EventLog log(g);
    // Three columns of 64 pixels end at 192, so this point is well inside the widget but over no
    // cell.
    press(g, QPoint(480, 250)); // beyond the last row and column
    QVERIFY(log.events.isEmpty());
    QCOMPARE(g.row(), 1);
}

// The grid is never shown here, so the events must not depend on visibility. Row and column are
// set separately, and each step is a move of its own: going from 1,1 to 3,2 passes through 3,1 and
// gives two pairs of events.
void TestUi::codeMovesEmitLeaveCell() {
    Grid g;
    fill(g, 5, 5, 1);
    EventLog log(g);
    g.setRow(3);
    g.setCol(2);
    g.setRow(3);  // no change, no events
    g.setRow(99); // no such row: ignored
    g.setCol(-1);
    QCOMPARE(log.events, (QStringList{QStringLiteral("leave 1,1"), QStringLiteral("enter 3,1"),
                                      QStringLiteral("leave 3,1"), QStringLiteral("enter 3,2")}));
    // text() and setText() work on the current cell, which the ignored calls above must have left
    // at 3,2.
    QCOMPARE(g.text(), QStringLiteral("3,2"));
    g.setText(QStringLiteral("nieuw"));
    QCOMPARE(g.textMatrix(3, 2), QStringLiteral("nieuw"));
}

void TestUi::typedKeysArriveAsKeyPress_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("expected");
    QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a") << QChar(u'a');
    QTest::newRow("digit") << int(Qt::Key_7) << QStringLiteral("7") << QChar(u'7');
    QTest::newRow("space") << int(Qt::Key_Space) << QStringLiteral(" ") << QChar(u' ');
    // Return and the Enter key of the keypad both arrive as a carriage return, so a handler has
    // one character to test for.
    QTest::newRow("enter") << int(Qt::Key_Return) << QStringLiteral("\r") << QChar(u'\r');
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << QStringLiteral("\r") << QChar(u'\r');
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << QStringLiteral("\b") << QChar(u'\b');
    QTest::newRow("escape") << int(Qt::Key_Escape) << QStringLiteral("\x1b") << QChar(0x1B);
    QTest::newRow("e acute") << int(Qt::Key_Eacute) << QStringLiteral("\u00e9") << QChar(0xE9);
}

void TestUi::typedKeysArriveAsKeyPress() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QChar, expected);
    Grid g;
    fill(g, 4, 4, 1);
    showGrid(g);
    g.setFocus();
    QSignalSpy keys(&g, &Grid::KeyPress);
    QSignalSpy leave(&g, &Grid::LeaveCell);
    // The event goes to the widget that really has the focus after setFocus(), which is where
    // typed keys arrive. The text is given explicitly because the handlers receive the character
    // and not the key code.
    QTest::sendKeyEvent(QTest::KeyAction::Click, QApplication::focusWidget(), Qt::Key(key), text, {});
    // Exactly one signal: a key that is passed on between the grid and its inner view must not be
    // reported twice.
    QCOMPARE(keys.count(), 1);
    QCOMPARE(keys.first().first().value<QChar>(), expected);
    QCOMPARE(leave.count(), 0);
    // The view never starts an editor of its own.
    QVERIFY(g.findChildren<QLineEdit*>().isEmpty());
    // An editor opened by the view would be a widget placed on the cell, here the current cell
    // 1,1.
    QVERIFY(!g.findChild<QTableView*>(QStringLiteral("cells"))
                 ->indexWidget(g.findChild<QTableView*>(QStringLiteral("cells"))->model()->index(1, 1)));
}

void TestUi::arrowsMoveAmongScrollableCells() {
    Grid g;
    fill(g, 40, 6, 2);
    showGrid(g, 400, 150);
    g.setFocus();
    // Moves the current cell from fixed column 1 to the first scrollable column, so the arrow keys
    // start from an ordinary cell.
    g.setCol(2);
    EventLog log(g);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus, Qt::Key_Down);
    QCOMPARE(log.events, (QStringList{QStringLiteral("leave 1,2"), QStringLiteral("enter 2,2")}));
    QTest::keyClick(focus, Qt::Key_Left); // column 1 is fixed: stays
    QCOMPARE(g.col(), 2);
    // The first Up goes from row 2 to row 1. The second has no effect, because row 0 is fixed.
    QTest::keyClick(focus, Qt::Key_Up);
    QTest::keyClick(focus, Qt::Key_Up);
    QCOMPARE(g.row(), 1);
    QTest::keyClick(focus, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(g.row(), 39);
    QCOMPARE(g.col(), 5);
    QVERIFY(g.topRow() > 30); // scrolled to show it
    QVERIFY(g.cellRect(39, 5).bottom() < g.height());
    // From a fixed cell the keys go into the scrollable cells.
    g.setRow(0);
    g.setCol(0);
    // Right from the corner 0,0 does not lead to 0,1 but to 1,2, the first cell that is scrollable
    // in both directions.
    QTest::keyClick(focus, Qt::Key_Right);
    QCOMPARE(g.row(), 1);
    QCOMPARE(g.col(), 2);
}

void TestUi::scrollEmittedWhenFirstVisibleChanges() {
    Grid g;
    fill(g, 60, 30, 1);
    showGrid(g, 300, 200);
    QSignalSpy scroll(&g, &Grid::Scroll);
    g.setTopRow(10);
    QCOMPARE(scroll.count(), 1);
    // Setting the row that is already at the top is no change, so the count stays the same.
    g.setTopRow(10);
    QCOMPARE(scroll.count(), 1);
    g.setLeftCol(4);
    QCOMPARE(scroll.count(), 2);
    auto* bar = g.findChild<QTableView*>(QStringLiteral("cells"))->verticalScrollBar();
    // The bar counts in whole rows, so 3 steps from row 10 make row 13 the first visible one.
    // Moving the bar directly must send the same signal as setTopRow().
    bar->setValue(bar->value() + 3); // as the user's drag does
    QCOMPARE(scroll.count(), 3);
    QCOMPARE(g.topRow(), 13);
}

void TestUi::coloursRoundTripExactly_data() {
    QTest::addColumn<quint32>("color");
    // Colours are stored with red in the lowest byte, so 0x00FF00 is green while 0xFF0000 is blue
    // and 0x0000FF is red.
    QTest::newRow("green") << quint32(0x00FF00);
    QTest::newRow("blue") << quint32(0xFF0000);
    QTest::newRow("red") << quint32(0x0000FF);
    QTest::newRow("white") << quint32(0xFFFFFF);
    // Black has the value 0, which is also what a cell without a colour of its own returns.
    // Reading the colour back does not tell these two apart.
    QTest::newRow("black") << quint32(0x000000);
    QTest::newRow("odd") << quint32(0x123456);
    // A system colour must come back as the same constant and not as the RGB value it stands for
    // at the moment, or it could no longer follow the palette.
    QTest::newRow("window background") << ui::SysWindowBackground;
    QTest::newRow("button face") << ui::SysButtonFace;
}

void TestUi::coloursRoundTripExactly() {
    QFETCH(quint32, color);
    Grid g;
    fill(g, 4, 6, 1);
    QCOMPARE(g.cellBackColorAt(2, 3), 0u);
    QCOMPARE(g.cellForeColorAt(2, 3), 0u);
    g.setCellBackColorAt(2, 3, color);
    g.setCellForeColorAt(2, 4, color);
    QCOMPARE(g.cellBackColorAt(2, 3), color);
    QCOMPARE(g.cellForeColorAt(2, 4), color);
    // Text colour and background are separate: setting the text colour of 2,4 has left its
    // background unset.
    QCOMPARE(g.cellBackColorAt(2, 4), 0u);
    g.setRow(2);
    g.setCol(3);
    QCOMPARE(g.cellBackColor(), color);
    g.setCellBackColor(ui::ColorGreen);
    QCOMPARE(g.cellBackColorAt(2, 3), ui::ColorGreen);
}

void TestUi::manyDistinctColoursRoundTrip() {
    Grid g;
    g.setCols(40);
    g.setRows(20);
    // Gives the 800 cells 800 different values, running from 0x010101 up to 0x3232320. That is
    // more than the 300 which the next test uses to fill the palette, so this also covers colours
    // that find no place there.
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 40; ++c)
            g.setCellBackColorAt(r, c, quint32(r * 40 + c + 1) * 0x10101u);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 40; ++c)
            QCOMPARE(g.cellBackColorAt(r, c), quint32(r * 40 + c + 1) * 0x10101u);
}

// A row's texts and colours in one call each give what the cell-by-cell calls give, also once
// the palette is full, and a shown grid hears of the change.
void TestUi::wholeRowsSetAsCellByCell() {
    Grid rows, cells;
    for (Grid* g : {&rows, &cells}) {
        g->setCols(12);
        g->setRows(4);
        for (int i = 0; i < 300; ++i) // fills the palette
            g->setCellBackColorAt(3, 11, quint32(i + 1) * 0x10101u);
    }
    const std::vector<quint32> colours = {ui::SysWindowBackground, ui::ColorGreen, ui::ColorBlue, 0x123456, 0};
    // Each byte is an index into the list of colours above. The length 8 must be given because the
    // first byte is zero and would otherwise end the text.
    const QByteArray codes("\x00\x01\x02\x03\x04\x01\x00\x02", 8);
    rows.setRowTexts(1, {QStringLiteral(" 1"), QStringLiteral("Anna"), QString(), QStringLiteral("Zeist")});
    rows.setRowBackColors(1, 3, codes, colours);
    // Eight codes from column 6 would reach column 13, but the last column is 11. The first six
    // are used and the other two are dropped.
    rows.setRowBackColors(2, 6, codes, colours); // runs past the last column: cut there
    cells.setTextMatrix(1, 0, QStringLiteral(" 1"));
    cells.setTextMatrix(1, 1, QStringLiteral("Anna"));
    cells.setTextMatrix(1, 3, QStringLiteral("Zeist"));
    for (int i = 0; i < 8; ++i) {
        // The same result built cell by cell, as the reference. Code 4 selects the value 0, which
        // leaves that cell without a colour of its own.
        cells.setCellBackColorAt(1, 3 + i, colours[size_t(codes[i])]);
        if (6 + i < 12)
            cells.setCellBackColorAt(2, 6 + i, colours[size_t(codes[i])]);
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 12; ++c) {
            QCOMPARE(rows.textMatrix(r, c), cells.textMatrix(r, c));
            QCOMPARE(rows.cellBackColorAt(r, c), cells.cellBackColorAt(r, c));
        }
    // Column 6 gets the fourth code, 3, which selects 0x123456.
    QCOMPARE(rows.cellBackColorAt(1, 6), quint32(0x123456)); // not in the full palette
    // Shown, one row's colours are one announcement.
    Grid shown;
    shown.setCols(12);
    shown.setRows(4);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    QSignalSpy changed(shown.findChild<QTableView*>(QStringLiteral("cells"))->model(),
                       &QAbstractItemModel::dataChanged);
    shown.setRowBackColors(1, 3, codes, colours);
    // Eight cells changed in one call give one signal, where the cell-by-cell way could send one
    // for each cell.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(shown.cellBackColorAt(1, 5), ui::ColorBlue);
}

void TestUi::systemColoursFollowPalette() {
    const QPalette p = QApplication::palette();
    QCOMPARE(ui::toQColor(ui::SysWindowBackground), p.color(QPalette::Base));
    QCOMPARE(ui::toQColor(ui::SysButtonFace), p.color(QPalette::Button));
    QCOMPARE(ui::toQColor(ui::ColorRed), QColor(255, 0, 0));
    QCOMPARE(ui::toQColor(ui::ColorBlue), QColor(0, 0, 255));
    // Shows the byte order with three different values: the lowest byte 0x99 becomes red, 0x66
    // green and the highest, 0x33, blue.
    QCOMPARE(ui::toQColor(0x00336699), QColor(0x99, 0x66, 0x33));
    Grid g;
    QCOMPARE(g.backColor(), ui::SysWindowBackground);
    QCOMPARE(g.backColorFixed(), ui::SysButtonFace);
}

void TestUi::cellLooksDrawn() {
    Grid g;
    fill(g, 5, 5, 1);
    // The texts from fill() are emptied so that the pixels checked below hit backgrounds and not
    // letters.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            g.setTextMatrix(r, c, {});
    g.setBackColorFixed(ui::ColorWhite);
    g.setCellBackColorAt(0, 2, ui::SysButtonFace);
    g.setCellFontSizeAt(2, 0, 20);
    g.setCellAlignmentAt(2, 0, Qt::AlignCenter);
    g.setColAlignment(3, Qt::AlignHCenter | Qt::AlignTop);
    g.setBackColorSel(ui::ColorBlue);
    g.setBackColorBkg(ui::ColorRed);
    showGrid(g, 600, 200);
    QCOMPARE(g.cellFontSizeAt(2, 0), 20.0);
    // A size of 0 means the cell has no font size of its own. Alignment works differently: cell
    // 4,3 has none of its own and answers with that of its column.
    QCOMPARE(g.cellFontSizeAt(2, 1), 0.0);
    QCOMPARE(g.cellAlignmentAt(2, 0), Qt::AlignCenter);
    QCOMPARE(g.cellAlignmentAt(4, 3), Qt::AlignHCenter | Qt::AlignTop);
    // A point a little inside the corner of a cell, away from its border lines.
    const QPoint inside(3, 3);
    QCOMPARE(pixel(g, g.cellRect(0, 3).center()), QColor(Qt::white));               // fixed, own default
    QCOMPARE(pixel(g, g.cellRect(0, 2).center()), ui::toQColor(ui::SysButtonFace)); // its own colour
    QCOMPARE(pixel(g, g.cellRect(3, 3).topLeft() + inside), ui::toQColor(ui::SysWindowBackground));
    QCOMPARE(pixel(g, g.cellRect(1, 1).topLeft() + inside), QColor(Qt::blue)); // the current cell
    // Five columns of 64 pixels end at 320, so this point shows the colour behind the cells.
    QCOMPARE(pixel(g, QPoint(590, 190)), QColor(Qt::red));                     // outside the cells
    // A cell colour of its own shows through the current-cell colour.
    g.setCellBackColorAt(1, 1, ui::ColorGreen);
    QCOMPARE(pixel(g, g.cellRect(1, 1).topLeft() + inside), QColor(Qt::green));
}

void TestUi::sortNumeric() {
    Grid g;
    g.setCols(3);
    g.setRows(1);
    // Each row has an empty column 0, the value to sort by in column 1 and a label in column 2
    // that shows whether the row moved as a whole.
    for (const char* n : {"10", "2", "1", " 3", "x", "-4"})
        g.addItem(QStringLiteral("\t%1\tr%1").arg(QLatin1String(n)));
    // The column of the current cell is the one that is sorted by, so it has to be set before
    // sort().
    g.setCol(1);
    g.sort(Grid::SortMode::Numeric);
    // A text that is no number counts as 0, which puts "x" between "-4" and "1". The leading blank
    // in " 3" is ignored for the order but kept in the cell.
    QCOMPARE(column(g, 1), (QStringList{QStringLiteral("-4"), QStringLiteral("x"), QStringLiteral("1"),
                                        QStringLiteral("2"), QStringLiteral(" 3"), QStringLiteral("10")}));
    QCOMPARE(column(g, 2).first(), QStringLiteral("r-4")); // whole rows moved
}

void TestUi::sortGeneric() {
    Grid g;
    g.setCols(2);
    g.setRows(1);
    int i = 0;
    // The second column records the order in which the rows were added, which is needed to see
    // whether equal keys keep their order.
    for (const char* t : {"b", "10", "A", "2", " 7", "", "a", "B1"})
        g.addItem(QStringLiteral("%1\t%2").arg(QLatin1String(t)).arg(i++));
    g.setCol(0);
    g.sort(Grid::SortMode::Generic);
    // Numbers come first and are ordered by value, so 10 follows 7. Texts come after them without
    // regard to case, with the empty text in front and "b" before "B1".
    QCOMPARE(column(g, 0),
             (QStringList{QStringLiteral("2"), QStringLiteral(" 7"), QStringLiteral("10"), QString(),
                          QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B1")}));
    // Stable: "A" (added third) stays before "a" (added seventh).
    QCOMPARE(g.textMatrix(5, 1), QStringLiteral("2"));
    QCOMPARE(g.textMatrix(6, 1), QStringLiteral("6"));
}

void TestUi::sortKeepsFixedRowsAndLooksWithRows() {
    Grid g;
    g.setCols(3);
    g.setRows(1);
    g.setTextMatrix(0, 1, QStringLiteral("titel"));
    for (int n : {3, 1, 2})
        g.addItem(QStringLiteral("X\t%1").arg(n));
    // The row that holds 3 gets a colour and a font size. After sorting it is the third row, and
    // both must have moved there with it.
    g.setCellBackColorAt(1, 2, ui::ColorGreen); // row of 3
    g.setCellFontSizeAt(1, 0, 20);
    showGrid(g);
    g.setRow(1);
    g.setCol(1);
    g.sort(Grid::SortMode::Numeric);
    QCOMPARE(g.textMatrix(0, 1), QStringLiteral("titel"));
    QCOMPARE(column(g, 1), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(g.cellBackColorAt(3, 2), ui::ColorGreen);
    QCOMPARE(g.cellFontSizeAt(3, 0), 20.0);
    QCOMPARE(g.cellBackColorAt(1, 2), 0u);
    QCOMPARE(g.row(), 1); // the current cell stays where it was
}

void TestUi::addRemoveClear() {
    Grid g;
    g.setCols(4);
    g.setRows(2);
    // Without a position the row is added at the end, and with one it is inserted there. After
    // these three calls the order is the title row, "first", the empty row, "a" and the row with
    // "only c".
    g.addItem(QStringLiteral("a\tb\tc\td\te")); // a field beyond the last column is dropped
    g.addItem(QStringLiteral("first"), 1);
    g.addItem(QStringLiteral("\t\tonly c"));
    QCOMPARE(g.rows(), 5);
    QCOMPARE(g.textMatrix(1, 0), QStringLiteral("first"));
    QCOMPARE(g.textMatrix(3, 3), QStringLiteral("d"));
    QCOMPARE(g.textMatrix(4, 2), QStringLiteral("only c"));
    QCOMPARE(g.textMatrix(4, 0), QString());
    g.removeItem(2); // the empty row the grid started with
    QCOMPARE(g.rows(), 4);
    QCOMPARE(g.textMatrix(2, 0), QStringLiteral("a"));
    g.setCellBackColorAt(2, 1, ui::ColorBlue);
    g.setCellFontSizeAt(2, 1, 14);
    g.setRow(3);
    // Clearing removes texts, colours and font sizes but keeps the number of rows and columns.
    g.clear();
    QCOMPARE(g.rows(), 4);
    QCOMPARE(g.cols(), 4);
    QCOMPARE(g.textMatrix(2, 0), QString());
    QCOMPARE(g.cellBackColorAt(2, 1), 0u);
    QCOMPARE(g.cellFontSizeAt(2, 1), 0.0);
    g.removeItem(3); // the current row: the current cell moves to the last row left
    QCOMPARE(g.row(), 2);
    // There is no row 17, so the call is ignored and the count stays at 3.
    g.removeItem(17);
    QCOMPARE(g.rows(), 3);
}

void TestUi::shownGridFollowsChangesAtTheFixedRows() {
    Grid g;
    fill(g, 40, 8, 1);
    showGrid(g, 500, 200);
    const int h = ui::toPixels(g.rowHeight(0));
    // A fixed point on the screen, 3 pixels inside the cell below and to the right of the corner.
    // The test asks after each change which cell is found there.
    const QPoint firstScrollable = g.cellRect(0, 0).topLeft() + QPoint(ui::toPixels(960) + 3, h + 3);
    g.addItem(QStringLiteral("nieuw\tkop"), 0); // becomes the fixed row; the old title row scrolls
    QCOMPARE(g.cellAt(firstScrollable), QPoint(1, 1));
    QCOMPARE(g.textMatrix(1, 1), QStringLiteral("0,1"));
    g.removeItem(0);
    // The first removal takes out the row "nieuw", the second the original title row. Row 0 then
    // holds what was once row 1.
    g.removeItem(0); // the next row moves up into the fixed row
    QCOMPARE(g.textMatrix(0, 1), QStringLiteral("1,1"));
    QCOMPARE(g.cellAt(firstScrollable), QPoint(1, 1));
    QCOMPARE(g.cellRect(1, 1).y(), g.cellRect(0, 1).bottom() + 1);
    g.setFixedRows(3);
    g.setFixedCols(3);
    QCOMPARE(g.cellAt(firstScrollable), QPoint(1, 1)); // now a fixed cell
    QCOMPARE(g.cellRect(3, 3).topLeft(), g.cellRect(0, 0).topLeft() + QPoint(3 * ui::toPixels(960), 3 * h));
    g.setTopRow(10);
    // With three fixed rows, the first scrolled row has to join on directly below row 2.
    QCOMPARE(g.cellRect(10, 3).y(), g.cellRect(2, 3).bottom() + 1);
    // Reducing the fixed rows again must not lose the scroll position: row 10 stays on top and now
    // lies directly under row 0.
    g.setFixedRows(1);
    g.setFixedCols(1);
    QCOMPARE(g.topRow(), 10);
    QCOMPARE(g.cellRect(10, 1).y(), g.cellRect(0, 1).bottom() + 1);
    QCOMPARE(g.cellRect(10, g.leftCol()).x(), g.cellRect(10, 0).right() + 1);
}

void TestUi::rowsAndColsGrowAndShrink() {
    Grid g;
    fill(g, 5, 5, 1);
    // Gives cell 2,4 a colour and column 4 a width, both of which must be gone after the column
    // has been cut off and added again.
    g.setCellBackColorAt(2, 4, ui::ColorGreen);
    g.setColWidth(4, 300);
    showGrid(g);
    g.setCols(3);
    g.setRows(3);
    QCOMPARE(g.textMatrix(2, 2), QStringLiteral("2,2"));
    QCOMPARE(g.textMatrix(2, 4), QString());
    g.setCols(6);
    g.setRows(7);
    QCOMPARE(g.textMatrix(2, 2), QStringLiteral("2,2"));
    QCOMPARE(g.textMatrix(2, 4), QString()); // cells that come back are new
    QCOMPARE(g.cellBackColorAt(2, 4), 0u);
    // The width returns to the default of 960 and not to the 300 that was set before.
    QCOMPARE(g.colWidth(4), 960);
    QCOMPARE(g.textMatrix(6, 0), QString());
    QCOMPARE(g.cellRect(6, 5).height(), ui::toPixels(g.rowHeight(6)));
}

void TestUi::geometryInTwips() {
    QWidget parent;
    QWidget child(&parent);
    // At 15 twips to a pixel, 240 becomes 16, 600 becomes 40, 5655 becomes 377 and 4995 becomes
    // 333.
    ui::setGeometryTwips(&child, 240, 600, 5655, 4995);
    QCOMPARE(child.geometry(), QRect(16, 40, 377, 333));

    Grid g;
    fill(g, 30, 12, 2);
    g.setColWidth(0, 900);
    g.setColWidth(1, 900);
    g.setColWidth(2, 200);
    g.setRowHeight(3, 450);
    QCOMPARE(g.colWidth(0), 900);
    QCOMPARE(g.colWidth(2), 200); // as given, though drawn in whole pixels
    QCOMPARE(g.colWidth(5), 960);
    // The default row height is not fixed here, so only a lower bound and a whole number of pixels
    // are required.
    QVERIFY(g.rowHeight(1) >= 240);
    QCOMPARE(g.rowHeight(1) % ui::TwipsPerPixel, 0);
    QCOMPARE(g.rowHeight(3), 450);
    showGrid(g, 500, 300);
    const int rh = g.rowHeight(0);
    QCOMPARE(g.colPos(0), 0);
    QCOMPARE(g.colPos(2), 1800);
    // Positions add up the widths as drawn. 200 twips is no whole number of pixels, so column 3
    // does not start at exactly 2000.
    QCOMPARE(g.colPos(3), 1800 + ui::toTwips(ui::toPixels(200)));
    QCOMPARE(g.rowPos(2), 2 * rh);
    QCOMPARE(g.rowPos(4), 3 * rh + 450);
    g.setRow(4);
    g.setCol(3);
    QCOMPARE(g.cellLeft(), g.colPos(3));
    QCOMPARE(g.cellTop(), g.rowPos(4));
    QCOMPARE(g.cellWidth(), 960);
    QCOMPARE(g.cellHeight(), rh);
    // Scrolled: positions count from the first visible scrollable column.
    g.setLeftCol(5);
    // The two fixed columns of 900 twips stay in front, so the first scrolled column starts at
    // 1800 whichever column it is.
    QCOMPARE(g.colPos(5), 1800);
    QCOMPARE(g.colPos(6), 1800 + 960);
    // The current cell, out of view, is brought into view when its place is asked for.
    g.setCol(11);
    g.setRow(29);
    const int left = g.cellLeft(), top = g.cellTop();
    QVERIFY(left + g.cellWidth() <= ui::toTwips(g.width()));
    QVERIFY(top + g.cellHeight() <= ui::toTwips(g.height()));
    // Converts back from twips to a point of the widget: 1 pixel for the border and 3 more to land
    // inside the cell.
    QCOMPARE(g.cellAt(QPoint(ui::toPixels(left) + 1 + 3, ui::toPixels(top) + 1 + 3)), QPoint(11, 29));
}

void TestUi::pressPositionInTwips() {
    Grid g;
    fill(g, 6, 9, 2);
    g.setColWidth(0, 900);
    g.setColWidth(1, 900);
    showGrid(g, 700, 300);
    QList<QPoint> presses;
    connect(&g, &Grid::MouseDown, &g,
            [&presses](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { presses << QPoint(x, y); });
    const QPoint o = g.cellRect(0, 0).topLeft();
    const int rh = ui::toPixels(g.rowHeight(0));
    // Column 0 is 60 pixels wide, so x = 64 lies 4 pixels past its edge, just outside the zone for
    // dragging.
    press(g, o + QPoint(64, rh - 1)); // last pixel of the title row, in column 1 (nearer its edge drags)
    press(g, o + QPoint(59, rh));     // first pixel of row 1, last of column 0
    QCOMPARE(presses.size(), 2);
    // 64 pixels are 960 twips, and 59 pixels are 885 for the second press.
    QCOMPARE(presses[0], QPoint(960, ui::toTwips(rh - 1)));
    // Handlers can tell a title press by comparing y with the height of row 0. The last pixel of
    // the title row is still below that height, and the first pixel of row 1 is equal to it.
    QVERIFY(presses[0].y() < g.rowHeight(0));
    QVERIFY(presses[0].x() > g.colWidth(0));
    QCOMPARE(presses[1], QPoint(885, g.rowHeight(0)));
    QCOMPARE(g.row(), 1);
    QCOMPARE(g.col(), 0);
}

void TestUi::scrollBarsCanBeSwitchedOff() {
    Grid g;
    fill(g, 100, 30, 1);
    showGrid(g, 300, 200);
    auto* view = g.findChild<QTableView*>(QStringLiteral("cells"));
    QVERIFY(view->verticalScrollBar()->isVisible());
    g.setScrollBarsEnabled(false);
    QVERIFY(!g.scrollBarsEnabled());
    QVERIFY(!view->verticalScrollBar()->isVisible());
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    // Lets pending events run, so that the layout without scroll bars is settled before the wheel
    // is turned.
    QTest::qWait(0);
    // An angle of -120 is one notch downwards. With the scroll bars switched off the wheel must
    // not scroll either, so row 1 stays on top.
    QWheelEvent wheel(QPointF(100, 100), g.mapToGlobal(QPointF(100, 100)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    QCOMPARE(g.topRow(), 1);
    g.setScrollBarsEnabled(true);
    QVERIFY(view->verticalScrollBar()->isVisible());
}

void TestUi::scriptedMessages() {
    ui::ScriptedMessageService messages;
    // A scripted answer is used up by the next question. The second question below already falls
    // back to the default button.
    messages.setNextAnswer(ui::MessageService::Button::Yes);
    QCOMPARE(messages.askYesNo(nullptr, QStringLiteral("t"), QStringLiteral("Wissen regel  3")),
             ui::MessageService::Button::Yes);
    QCOMPARE(messages.askYesNo(nullptr, QStringLiteral("t"), QStringLiteral("nog eens")),
             ui::MessageService::Button::No); // nothing scripted: the default button
    QCOMPARE(messages.report(nullptr, QStringLiteral("Fout"), QStringLiteral("kan niet"),
                             ui::MessageService::Icon::Exclamation),
             ui::MessageService::Button::Ok);
    QCOMPARE(messages.shown().size(), 3);
    QCOMPARE(messages.shown()[0].text, QStringLiteral("Wissen regel  3"));
    QVERIFY(messages.shown()[0].question);
    // Stop is the icon of a question that was asked without naming one.
    QCOMPARE(messages.shown()[0].icon, ui::MessageService::Icon::Stop);
    QCOMPARE(messages.shown()[2].icon, ui::MessageService::Icon::Exclamation);
    QVERIFY(!messages.shown()[2].question);
    // A question whose default is Yes is answered Yes when nothing is scripted.
    QCOMPARE(messages.askYesNo(nullptr, QStringLiteral("t"), QStringLiteral("opslaan?"),
                               ui::MessageService::Button::Yes, ui::MessageService::Icon::Question),
             ui::MessageService::Button::Yes);
    QCOMPARE(messages.shown().last().icon, ui::MessageService::Icon::Question);
    QCOMPARE(messages.shown().last().preferred, ui::MessageService::Button::Yes);
}

void TestUi::questionDefaultButton_data() {
    QTest::addColumn<ui::MessageService::Button>("preferred");
    QTest::newRow("Nee") << ui::MessageService::Button::No;
    QTest::newRow("Ja") << ui::MessageService::Button::Yes;
}

// Enter in the real box presses the button asked for; a script without an answer gives the same.
void TestUi::questionDefaultButton() {
    QFETCH(ui::MessageService::Button, preferred);
    QString pressed;
    // askYesNo() blocks until the box is closed, so the key press has to be arranged beforehand.
    // The timer fires inside the event loop that the open box runs.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The label is read before Enter is sent, because the key closes the box.
        pressed = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    ui::WidgetMessageService boxes;
    QCOMPARE(boxes.askYesNo(nullptr, QStringLiteral("t"), QStringLiteral("Opslaan?"), preferred), preferred);
    // The texts on the buttons are Dutch. Comparing them shows that the default was set on the box
    // itself and not only returned as the answer.
    QCOMPARE(pressed, preferred == ui::MessageService::Button::Yes ? QStringLiteral("Ja") : QStringLiteral("Nee"));
    ui::ScriptedMessageService scripted;
    QCOMPARE(scripted.askYesNo(nullptr, QStringLiteral("t"), QStringLiteral("Opslaan?"), preferred), preferred);
    QCOMPARE(scripted.shown()[0].preferred, preferred);
}

void TestUi::savedRowsShownAgainInPart() {
    Grid g;
    g.setCols(3);
    g.setRows(1);
    g.setTextMatrix(0, 1, QStringLiteral("titel"));
    for (int n = 1; n <= 4; ++n)
        g.addItem(QStringLiteral("r%1\t%1").arg(n));
    // Row 3 of the grid is "r3", which has index 2 among the saved rows because the title row is
    // not counted.
    g.setCellBackColorAt(3, 2, ui::ColorBlue);
    g.setCellFontSizeAt(3, 0, 20);
    showGrid(g);
    const auto saved = g.saveRows();
    // The list selects saved rows by index and sets their order: {2, 0} shows "r3" and then "r1".
    // The title row stays in place, which makes 3 rows in all.
    g.showRows(*saved, {2, 0});
    QCOMPARE(g.rows(), 3);
    QCOMPARE(column(g, 0), (QStringList{QStringLiteral("r3"), QStringLiteral("r1")}));
    QCOMPARE(g.textMatrix(0, 1), QStringLiteral("titel"));
    QCOMPARE(g.cellBackColorAt(1, 2), ui::ColorBlue);
    QCOMPARE(g.cellFontSizeAt(1, 0), 20.0);
    QCOMPARE(g.cellRect(2, 0).isValid(), true);
    // A change to a shown row leaves the saved one as it was.
    g.setTextMatrix(1, 1, QStringLiteral("anders"));
    // Row "r3" must come back with its old text, although "anders" was written over it while it
    // was shown.
    g.showRows(*saved, {0, 1, 2, 3});
    QCOMPARE(column(g, 1),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    // An empty list leaves just the title row, and the current cell moves up to row 0, the last
    // row that still exists.
    g.showRows(*saved, {});
    QCOMPARE(g.rows(), 1);
    QCOMPARE(g.row(), 0);
}

// Supplies main() with a QApplication, which the widgets need. This program therefore stands alone
// and does not pass through a shared runner.
QTEST_MAIN(TestUi)
#include "TestUi.moc"
