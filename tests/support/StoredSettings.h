#pragma once

#include "settings/Settings.h"

#include <QSettings>

// A setting as the text stored, at the place its row gives: tests store bad values and check what
// was written, byte for byte.
namespace testsupport {

inline void storeText(QSettings& s, const settings::Key& key, const QString& text, int n = settings::Single) {
    s.setValue(settings::path(key, n), text);
}
inline QString storedText(const QSettings& s, const settings::Key& key, int n = settings::Single,
                          const QString& missing = {}) {
    return s.value(settings::path(key, n), missing).toString();
}

// One part of a window's placement (settings::WindowLeft, …).
inline void storeText(QSettings& s, const settings::Window& window, const settings::Number& part, const QString& text) {
    s.setValue(settings::path(part.place, settings::Single, window.section), text);
}
inline QString storedText(const QSettings& s, const settings::Window& window, const settings::Number& part,
                          const QString& missing = {}) {
    return s.value(settings::path(part.place, settings::Single, window.section), missing).toString();
}

// The rows as data rows name them: by key or section as stored; nullptr for none.
inline const settings::Number* windowPart(const QString& key) {
    for (const settings::Number* part :
         {&settings::WindowLeft, &settings::WindowTop, &settings::WindowWidth, &settings::WindowHeight})
        if (key == QLatin1StringView(part->place.key))
            return part;
    return nullptr;
}
inline const settings::Window* window(const QString& section) {
    for (const settings::Window* w :
         {&settings::MainWindow, &settings::LocationWindow, &settings::MatrixWindow, &settings::KeyHolderWindow,
          &settings::RestoreWindow, &settings::LogWindow, &settings::ReportsWindow})
        if (section == QLatin1StringView(w->section))
            return w;
    return nullptr;
}
inline const settings::Number* gridColumns(const QString& section) {
    for (const settings::Number* grid :
         {&settings::ReaderGridColumn, &settings::LocationGridColumn, &settings::MatrixGridColumn})
        if (section == QLatin1StringView(grid->place.section))
            return grid;
    return nullptr;
}

} // namespace testsupport
