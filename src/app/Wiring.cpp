#include "Wiring.h"

#include "access/SleutelFrm.h"
#include "keyholders/PersoonFrm.h"
#include "locations/Locations.h"
#include "program/Program.h"
#include "programming/SleutelLaden.h"
#include "reportwindow/ReportsWindow.h"

namespace app {

// One line per window library: program.openLocations, program.openAccessMatrix,
// program.openKeyHolderEditor (with program.leavingSite), program.programReader, program.openReports. An opener
// left empty makes the main window say that the window is not available yet.
void wireWindows(program::Program& program) {
    locations::install(program);
    accessmatrix::install(program);
    programming::install(program);
    keyholders::install(program);
    reportwindow::install(program);
}

} // namespace app
