#pragma once

class QWidget;

namespace program {
class Program;
}

namespace programming {

// Builds the programming image of reader `readerNumber` of the active data set and opens the
// programming window modally; returns once it has closed. A reader that cannot be programmed
// is reported in a message box and the window is not opened; a key list too long for the key
// is warned about first.
void Sleutel_Laden(program::Program& program, int readerNumber, QWidget* parent);

// Wires program.programReader to Sleutel_Laden, over the main window.
void install(program::Program& program);

} // namespace programming
