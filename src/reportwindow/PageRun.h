#pragma once

#include "reports/Printing.h"

#include <QString>
#include <functional>

class QWidget;

namespace reportwindow {

// Runs `draw` on a worker thread while a progress dialog above `parent` counts the pages
// ("Bladzijde N van M", "Annuleren") and every window goes on answering; returns once `draw`
// has returned. `draw` hands the page check it gets to printTable or writePdf: it answers false
// once the user has cancelled. Returns false when the user cancelled.
bool drawPagesInBackground(QWidget* parent, const QString& caption,
                           const std::function<void(const reports::PageCheck&)>& draw);

} // namespace reportwindow
