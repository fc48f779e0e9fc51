#include "program/WindowPlacement.h"

#include "program/Program.h"
#include "ui/Grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace program {

namespace {
// The screen area a window rectangle should open on: the screen it covers most, else the primary.
QRect screenArea(const QRect& wanted) {
    // When no screen overlaps the rectangle, as after a monitor is unplugged, every area is 0 and
    // the primary screen stays the choice. Without any screen the rectangle itself comes back, so
    // nothing is moved.
    QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(wanted);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best->availableGeometry() : wanted;
}

// Once a window is shown its frame is known (the window system may tell it a little later); that
// too has to fit on the screen.
class FrameKeeper : public QObject {
public:
    // As a child of the window it is deleted along with it. restore() finds an existing keeper by
    // this object name, so a second restore() adds no other.
    explicit FrameKeeper(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QStringLiteral("frameKeeper"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Waits for the event loop, so the frame is measured after the show event has been
        // handled. With the window as context, the call is dropped if the window is gone by then.
        if (watched == m_window && event->type() == QEvent::Show)
            QTimer::singleShot(0, m_window, [w = m_window] { WindowPlacement::keepFrameOnScreen(w); });
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

// The buttons in view of `opener`, in global pixels.
QList<QRect> buttonsOf(const QWidget* opener) {
    QList<QRect> rects;
    // findChildren also returns buttons in dialogs owned by the opener; comparing window() leaves
    // those out.
    for (const QAbstractButton* b : opener->findChildren<QAbstractButton*>())
        if (b->window() == opener && b->isVisibleTo(opener))
            rects << QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
    return rects;
}

bool coversAny(const QRect& frame, const QList<QRect>& rects) {
    return std::any_of(rects.cbegin(), rects.cend(), [&](const QRect& r) { return frame.intersects(r); });
}

// A window's first opening (`wanted`, its client area) lies where its frame covers no button of the
// window it came from: below those buttons, else beside or below that window; else as wanted.
QRect clearOfButtons(const QRect& wanted, const QWidget* opener) {
    const QList<QRect> buttons = buttonsOf(opener);
    const QRect openerFrame = opener->frameGeometry();
    // The frame this window will get, guessed from the opener's.
    const QMargins margins(opener->geometry().left() - openerFrame.left(), opener->geometry().top() - openerFrame.top(),
                           openerFrame.right() - opener->geometry().right(),
                           openerFrame.bottom() - opener->geometry().bottom());
    const auto frameOf = [&](const QRect& client) { return client.marginsAdded(margins); };
    if (buttons.isEmpty() || !coversAny(frameOf(wanted), buttons))
        return wanted;
    QRect all;
    for (const QRect& r : buttons)
        all |= r;
    constexpr int Gap = 4;
    // The places are client positions, so the top margin is added to keep the frame clear too:
    // with buttons ending at 299 and a margin of 30, the client starts at 333 and its frame at
    // 303.
    const int frameTop = margins.top() + Gap;
    const QPoint places[] = {{wanted.x(), all.bottom() + frameTop},
                             {openerFrame.right() + Gap + margins.left(), wanted.y()},
                             {wanted.x(), openerFrame.bottom() + frameTop},
                             {openerFrame.left() - wanted.width() - margins.right() - Gap, wanted.y()}};
    for (const QPoint& p : places) {
        // Fitting to the screen can push a place back over the buttons, so the test comes after
        // it. The first place that passes is taken.
        const QRect moved = WindowPlacement::onScreen(QRect(p, wanted.size()));
        if (!coversAny(frameOf(moved), buttons))
            return moved;
    }
    return wanted;
}

// The window a new one came from: its parent's, else the one active as it opens.
const QWidget* openerOf(const QWidget* window) {
    const QWidget* opener = window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
    return opener && opener != window && opener->isVisible() ? opener : nullptr;
}

QRect pixels(const QRect& twips) {
    return {ui::toPixels(twips.x()), ui::toPixels(twips.y()), ui::toPixels(twips.width()),
            ui::toPixels(twips.height())};
}
} // namespace

QRect WindowPlacement::onScreen(QRect wanted) {
    const QRect area = screenArea(wanted);
    // The size is cut first, or clamp's upper bound could fall below its lower one. right() is
    // left + width - 1, hence the + 1: on an area from 0 to 1919 a window 300 wide starts at 1620
    // at most.
    wanted.setSize(wanted.size().boundedTo(area.size()));
    wanted.moveLeft(std::clamp(wanted.left(), area.left(), area.right() - wanted.width() + 1));
    wanted.moveTop(std::clamp(wanted.top(), area.top(), area.bottom() - wanted.height() + 1));
    return wanted;
}

void WindowPlacement::restore(QWidget* window) {
    m_twips = settings::placement(m_program.settings(), m_window);
    const QRect wanted = pixels(m_twips);
    QRect shown = onScreen(wanted);
    if (const QWidget* opener = openerOf(window); opener && !settings::isPlaced(m_program.settings(), m_window))
        shown = clearOfButtons(shown, opener);
    if (shown != wanted)
        m_twips = QRect(ui::toTwips(shown.x()), ui::toTwips(shown.y()), ui::toTwips(shown.width()),
                        ui::toTwips(shown.height()));
    window->move(shown.topLeft());
    window->resize(shown.size());
    m_pixels = QRect(window->pos(), window->size());
    if (!window->findChild<QObject*>(QStringLiteral("frameKeeper"), Qt::FindDirectChildrenOnly))
        new FrameKeeper(window);
}

void WindowPlacement::keepFrameOnScreen(QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect fitted = onScreen(frame);
    if (fitted == frame)
        return;
    // resize() takes the client size, so the frame's share comes off: a frame of 900 x 700 round a
    // client of 884 x 661, cut to 900 x 650, leaves 884 x 611. move() does take the frame's
    // corner.
    window->resize(fitted.size() - (frame.size() - window->size()));
    window->move(fitted.topLeft());
}

bool WindowPlacement::store(const QWidget* window) {
    if (!isNormal(window))
        return false;
    const QRect now(window->pos(), window->size());
    const QRect g = now == m_pixels ? m_twips
                                    : QRect(ui::toTwips(now.x()), ui::toTwips(now.y()), ui::toTwips(now.width()),
                                            ui::toTwips(now.height()));
    settings::setPlacement(m_program.settings(), m_window, g);
    return true;
}

bool WindowPlacement::isNormal(const QWidget* window) {
    return !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

} // namespace program
