/*
 * Turns stored colour values and twips into what Qt widgets take, and sets the design font on a
 * window.
 */
#include "ui/Units.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace ui {

QColor toQColor(quint32 value) {
    // Red is the lowest byte, so 0xFF0000 comes out blue.
    if (!(value & 0x80000000u))
        return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    static constexpr struct {
        quint32 value;
        QPalette::ColorRole role;
    } system[] = {{SysWindowBackground, QPalette::Base}, {SysButtonFace, QPalette::Button},
                  {SysWindowText, QPalette::Text},       {SysAppWorkspace, QPalette::Mid},
                  {SysHighlight, QPalette::Highlight},   {SysHighlightText, QPalette::HighlightedText}};
    const QPalette palette = QApplication::palette();
    for (const auto& s : system)
        if (s.value == value)
            return palette.color(s.role);
    // A system colour that is not in the table gets the window colour.
    return palette.color(QPalette::Window);
}

void setGeometryTwips(QWidget* widget, int left, int top, int width, int height) {
    // A negative size becomes 0, while a negative position is kept.
    widget->setGeometry(toPixels(left), toPixels(top), std::max(toPixels(width), 0), std::max(toPixels(height), 0));
}

void useDesignFont(QWidget* window) {
    QFont small = window->font();
    small.setPointSizeF(8.25);
    small.setStretch(QFont::SemiCondensed);
    window->setFont(small);
}

} // namespace ui
