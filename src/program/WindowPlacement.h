#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace program {

class Program;

// The settings key of a grid column's width: "colwidth(0)", "colwidth(1)", ...
inline QString colWidthKey(int col) {
    return QStringLiteral("colwidth(%1)").arg(col);
}

// A window's place and size, kept in twips under its settings section ("startuplft",
// "startuptop", "height", "width"): the place is that of the outer frame, the size that of the
// client area. A window closed where it was put stores the very twips it was given, so whole
// pixels never make the stored values drift from one run to the next. Whatever is stored, the
// window opens wholly on a screen; with nothing stored, where it covers no button of the window
// it was opened from.
class WindowPlacement {
public:
    static constexpr QRect DefaultTwips{200, 1000, 9000, 3500};

    WindowPlacement(Program& program, const QString& section, const QRect& defaultTwips = DefaultTwips)
        : m_program(program), m_section(section), m_default(defaultTwips) {}

    // The stored place, or the default; a size of nothing takes its default.
    void restore(QWidget* window);
    // The outer frame moved and shrunk onto a screen; restore() has it done whenever the window shows.
    static void keepFrameOnScreen(QWidget* window);
    // Only in the normal state (neither minimised nor maximised); false otherwise.
    bool store(const QWidget* window);

    static bool isNormal(const QWidget* window);
    const QString& section() const { return m_section; }
    // The rectangle (pixels) moved and, where it must, shrunk so it lies wholly on one screen.
    static QRect onScreen(QRect wanted);

private:
    Program& m_program;
    QString m_section;
    QRect m_default;
    QRect m_twips;
    QRect m_pixels;
};

} // namespace program
