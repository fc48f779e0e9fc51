#pragma once

#include "ui/FlexGrid.h"

#include <QWidget>

namespace programming {

// A control's place and size in twips.
inline void placeTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(ui::toPixels(left), ui::toPixels(top), ui::toPixels(width), ui::toPixels(height));
}

} // namespace programming
