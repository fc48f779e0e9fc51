/*
 * Sends modal dialogs through one replaceable function, kept for the whole process, or else
 * through their own exec().
 */
#include "Modal.h"

#include <QDialog>

namespace programming {
namespace {
ModalRunner& runner() {
    static ModalRunner r;
    return r;
}
} // namespace

int runModal(QDialog& dialog) {
    return runner() ? runner()(dialog) : dialog.exec();
}

void setModalRunner(ModalRunner r) {
    runner() = std::move(r);
}

} // namespace programming
