#pragma once

#include "store/Status.h"

#include <QString>

class QSettings;

namespace demo {

// The site folder name of the demo data set.
inline const QString DemoFolder = QStringLiteral("demo");

// Creates a small demo data set in the application folder `appDir`: the site "demo" in
// "locatie.bst", three readers and five key holders, two of them with the keys "Sleutel A" and
// "Sleutel B" of the simulated adapter, and selects it in `settings`. Refuses a folder that
// already has a "bestanden", so that no data are ever overwritten.
store::Status createDemoSite(const QString& appDir, QSettings& settings);

} // namespace demo
