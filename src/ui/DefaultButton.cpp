/*
 * Gives a button the default look and window-wide shortcuts for both Enter keys.
 */
#include "ui/DefaultButton.h"

#include <QPushButton>
#include <QShortcut>

namespace ui {

void makeDefaultButton(QPushButton* button) {
    button->setDefault(true);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The window is looked up now, so the button must already be in it.
        auto* enter = new QShortcut(QKeySequence(key), button->window());
        enter->setContext(Qt::WindowShortcut);
        QObject::connect(enter, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible())
                button->click();
        });
    }
}

} // namespace ui
