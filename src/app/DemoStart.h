#pragma once

#include "store/Status.h"

#include <QString>

namespace app {

// The simulated adapter runs only on a demo's application folder, which `torvane-tool demo`
// makes: a virtual key must never program a real reader or clear its mark.
store::Status checkSimulation(const QString& appDir);

// The user's own demo for "Proberen zonder adapter": made once in `userData`/demo, with settings
// of its own in it. `appDir` and `settingsFile` get where it lies.
store::Status ownDemo(const QString& userData, QString* appDir, QString* settingsFile);

} // namespace app
