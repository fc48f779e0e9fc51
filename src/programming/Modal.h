#pragma once

#include <functional>

class QDialog;

namespace programming {

// Opens `dialog` modally and returns its result code once it has closed.
int runModal(QDialog& dialog);

// Replaces how runModal opens a dialog (empty: QDialog::exec), so tests can drive a modal
// window step by step instead of blocking in its event loop.
using ModalRunner = std::function<int(QDialog&)>;
void setModalRunner(ModalRunner runner);

} // namespace programming
