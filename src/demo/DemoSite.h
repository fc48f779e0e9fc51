#pragma once

#include "store/Status.h"

#include <QString>

class QSettings;

namespace demo {

// The site folder name of the demo data set.
inline const QString DemoFolder = QStringLiteral("demo");

// The file in a demo's application folder that says it is one: the simulated adapter runs only
// there, so a virtual key never programs, nor clears the mark of, a real reader.
inline const QString DemoMarkerName = QStringLiteral("torvane-demo.txt");

// Creates a small demo data set in the application folder `appDir`: the site "demo" in
// "locatie.bst", three readers and five key holders, two of them with the keys "Sleutel A" and
// "Sleutel B" of the simulated adapter, and selects it in `settings`. Refuses a folder that
// already has a "bestanden", so that no data are ever overwritten. Marks the folder as a demo.
store::Status createDemoSite(const QString& appDir, QSettings& settings);

// Whether createDemoSite made the application folder `appDir`: its marker is a plain file (no
// link) that begins with the marker's own text.
bool isDemoFolder(const QString& appDir);

} // namespace demo
