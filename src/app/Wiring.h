#pragma once

namespace program {
class Program;
}

namespace app {

// Connects the program's window openers to the windows that exist. Runs once, after the main
// window has set program.mainWindow and before its Form_Load.
void wireWindows(program::Program& program);

} // namespace app
