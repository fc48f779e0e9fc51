/*
 * Sets which title bar buttons a dialog has, and undoes the minimising of a modal dialog from the
 * event loop.
 */
#include "ui/OwnedDialog.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace ui {

void withoutMinimise(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void comeBackWhenMinimised(QDialog& dialog, const QEvent* event) {
    if (event->type() != QEvent::WindowStateChange || !dialog.isModal() ||
        !(dialog.windowState() & Qt::WindowMinimized))
        return;
    // Deferred until the state change has been handled. With the dialog as context, the call is
    // dropped if the dialog is destroyed first, so the captured reference stays valid.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (QPointer<QWidget> owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
            owner && (owner->windowState() & Qt::WindowMinimized))
            owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
        dialog.setWindowState(dialog.windowState() & ~Qt::WindowMinimized);
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
    });
}

} // namespace ui
