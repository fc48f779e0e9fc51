#pragma once

#include "settings/Settings.h"

#include <QRect>
#include <QString>

class QWidget;

namespace program {

class Program;

// A window's place and size, kept in twips under its settings section (settings::Window): the
// place is that of the outer frame, the size that of the client area. A window closed where it was put stores the very
// twips it was given, so whole pixels never make the stored values drift from one run to the next. Whatever is stored,
// the window opens wholly on a screen; with nothing stored, where it covers no button of the window it was opened from.
class WindowPlacement {
public:
    WindowPlacement(Program& program, const settings::Window& window) : m_program(program), m_window(window) {}

    // The stored place, or the default; a size of nothing takes its default.
    void restore(QWidget* window);
    // The outer frame moved and shrunk onto a screen; restore() has it done whenever the window shows.
    static void keepFrameOnScreen(QWidget* window);
    // Only in the normal state (neither minimised nor maximised); false otherwise.
    bool store(const QWidget* window);

    static bool isNormal(const QWidget* window);
    // The rectangle (pixels) moved and, where it must, shrunk so it lies wholly on one screen.
    static QRect onScreen(QRect wanted);

private:
    Program& m_program;
    const settings::Window& m_window;
    QRect m_twips;
    QRect m_pixels;
};

} // namespace program
