#pragma once

class QDialog;
class QEvent;

namespace ui {

// A dialog of the window it belongs to, with neither a minimise nor a maximise button.
void withoutMinimise(QDialog& dialog);

// For a dialog's changeEvent: minimised anyway while it is modal (by the window manager, which
// takes the window it belongs to along), it would leave the program without a window to use.
// It comes back, and brings that window back with it.
void comeBackWhenMinimised(QDialog& dialog, const QEvent* event);

} // namespace ui
