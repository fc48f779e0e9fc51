#pragma once

class QPushButton;

namespace ui {

// Makes `button` its window's default: drawn as such, and pressed by Enter anywhere in the window
// while it is enabled, also in a window that is no dialog (where Qt itself would not).
void makeDefaultButton(QPushButton* button);

} // namespace ui
