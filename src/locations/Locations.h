#pragma once

class QWidget;

namespace program {
class Program;
}

namespace locations {

class Locatiefrm;

// Shows the location window, modal or not, and returns at once: a modal one keeps the other
// windows out of use until it closes, without a nested event loop. An open one is brought to
// the front instead of a second one being made.
Locatiefrm* openLocationWindow(program::Program& program, bool modal, QWidget* parent = nullptr);

// Sets program.openLocations; the window then opens over the main window.
void install(program::Program& program);

} // namespace locations
