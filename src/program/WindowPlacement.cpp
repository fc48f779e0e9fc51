#include "program/WindowPlacement.h"

#include "program/Program.h"
#include "ui/Grid.h"

#include <QWidget>

namespace {
const QString Left = QStringLiteral("startuplft");
const QString Top = QStringLiteral("startuptop");
const QString Height = QStringLiteral("height");
const QString Width = QStringLiteral("width");
} // namespace

void WindowPlacement::restore(QWidget* window) {
    const auto size = [this](const QString& key, int fallback) {
        const int twips = m_program.intSetting(m_section, key, fallback);
        return twips > 0 ? twips : fallback;
    };
    m_twips = QRect(m_program.intSetting(m_section, Left, 200), m_program.intSetting(m_section, Top, 1000),
                    size(Width, 9000), size(Height, 3500));
    ui::setGeometryTwips(window, m_twips.x(), m_twips.y(), m_twips.width(), m_twips.height());
    m_pixels = window->geometry();
}

bool WindowPlacement::store(const QWidget* window) {
    if (!isNormal(window))
        return false;
    const QRect now = window->geometry();
    const QRect g = now == m_pixels ? m_twips
                                    : QRect(ui::toTwips(now.x()), ui::toTwips(now.y()), ui::toTwips(now.width()),
                                            ui::toTwips(now.height()));
    m_program.setSetting(m_section, Left, QString::number(g.x()));
    m_program.setSetting(m_section, Top, QString::number(g.y()));
    m_program.setSetting(m_section, Height, QString::number(g.height()));
    m_program.setSetting(m_section, Width, QString::number(g.width()));
    return true;
}

bool WindowPlacement::isNormal(const QWidget* window) {
    return !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}
