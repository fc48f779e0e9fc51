#pragma once

#include "ui/Grid.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace testsupport {

// The widget of the grid that a press on the cell reaches, and the point in it.
inline QWidget* cellTarget(ui::Grid* grid, int row, int col, QPoint* at) {
    const QPoint p = grid->cellRect(row, col).center();
    QWidget* w = grid->childAt(p);
    if (!w)
        w = grid;
    *at = w->mapFrom(grid, p);
    return w;
}

// A user's click on a cell: press and release with the mouse, as the grid sees it.
inline void clickCell(ui::Grid* grid, int row, int col) {
    QPoint at;
    QWidget* w = cellTarget(grid, row, col, &at);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

inline void doubleClickCell(ui::Grid* grid, int row, int col) {
    QPoint at;
    QWidget* w = cellTarget(grid, row, col, &at);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
}

// The visible top-level window with this object name, if one is open.
inline QWidget* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

} // namespace testsupport
