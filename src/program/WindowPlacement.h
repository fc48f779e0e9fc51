#pragma once

#include <QRect>
#include <QString>

class Program;
class QWidget;

// The settings key of a grid column's width: "colwidth(0)", "colwidth(1)", ...
inline QString colWidthKey(int col) {
    return QStringLiteral("colwidth(%1)").arg(col);
}

// A window's place and size, kept in twips under its settings section ("startuplft",
// "startuptop", "height", "width"). A window closed where it was put stores the very twips it
// was given, so whole pixels never make the stored values drift from one run to the next.
class WindowPlacement {
public:
    WindowPlacement(Program& program, const QString& section) : m_program(program), m_section(section) {}

    // Left 200, top 1000, width 9000, height 3500 when not stored; a size of nothing takes its default.
    void restore(QWidget* window);
    // Only in the normal state (neither minimised nor maximised); false otherwise.
    bool store(const QWidget* window);

    static bool isNormal(const QWidget* window);
    const QString& section() const { return m_section; }

private:
    Program& m_program;
    QString m_section;
    QRect m_twips;
    QRect m_pixels;
};
