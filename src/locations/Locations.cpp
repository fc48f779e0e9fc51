#include "Locations.h"

#include "Locatiefrm.h"
#include "program/Program.h"

#include <QApplication>

namespace locations {

namespace {

Locatiefrm* openWindow(program::Program& program) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Locatiefrm*>(w);
            window && &window->program() == &program && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

Locatiefrm* openLocationWindow(program::Program& program, bool modal, QWidget* parent) {
    Locatiefrm* window = openWindow(program);
    if (!window) {
        window = new Locatiefrm(program, parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    const Qt::WindowModality modality = modal ? Qt::ApplicationModal : Qt::NonModal;
    if (window->windowModality() != modality) {
        // Modality takes effect when a window is shown.
        window->hide();
        window->setWindowModality(modality);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void install(program::Program& program) {
    program.openLocations = [&program](bool modal) {
        openLocationWindow(program, modal, program.mainWindow ? program.mainWindow->widget() : nullptr);
    };
}

} // namespace locations
