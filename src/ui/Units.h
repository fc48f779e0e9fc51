#pragma once

#include <QColor>

class QWidget;

// The measures and colours the windows were designed in: twips for places and sizes, 0x00BBGGRR
// values for colours.
namespace ui {

// Colours are 0x00BBGGRR values; the system colours (the Sys... values below) have the top bit set.
constexpr quint32 SysWindowBackground = 0x80000005;
constexpr quint32 SysButtonFace = 0x8000000F;
constexpr quint32 SysWindowText = 0x80000008;
constexpr quint32 SysAppWorkspace = 0x8000000C;
constexpr quint32 SysHighlight = 0x8000000D;
constexpr quint32 SysHighlightText = 0x8000000E;
constexpr quint32 ColorRed = 0x0000FF;
constexpr quint32 ColorGreen = 0x00FF00;
constexpr quint32 ColorBlue = 0xFF0000;
constexpr quint32 ColorWhite = 0xFFFFFF;

// The palette's colour for a value (system colours from the application palette).
QColor toQColor(quint32 value);

// Twips (1/1440 inch) and pixels, 15 twips a pixel.
constexpr int TwipsPerPixel = 15;
constexpr int toPixels(int twips) {
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}
constexpr int toTwips(int pixels) {
    return pixels * TwipsPerPixel;
}
// A widget's geometry given in twips, relative to its parent.
void setGeometryTwips(QWidget* widget, int left, int top, int width, int height);
// The windows' controls were placed in twips for an 8.25-point sans-serif; a larger desktop
// font would cut their captions off, so a window takes that size for itself and its children.
void useDesignFont(QWidget* window);

} // namespace ui
