/*
 * Turns the outcome of reading a key into one message box: either why the read failed, or whether
 * the key's memory still matches the active data folder, with the check's own lines below.
 */
#include "KeyCheckReport.h"

#include "image/KeyCheck.h"
#include "program/Program.h"
#include "ui/MessageService.h"

#include <QCoreApplication>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(programming::KeyCheckReport)
};
} // namespace

namespace programming {

void reportKeyCheck(program::Program& program, QWidget* parent, const QString& serial, bool readOk,
                    const QByteArray& memory, const QString& why) {
    const QString title = Text::tr("Sleutel controleren");
    // After a failed read the memory is not looked at; only `why` is shown.
    if (!readOk) {
        program.messages().report(parent, title, Text::tr("Sleutel %1: %2").arg(serial, why),
                                  ui::MessageService::Icon::Exclamation);
        return;
    }
    const image::KeyCheck check = image::checkKey(program.DataDir(), memory);
    const QString text =
        Text::tr("Sleutel %1: %2\n\n%3")
            .arg(serial, check.current() ? Text::tr("actueel") : Text::tr("niet actueel"), check.report().join(u'\n'));
    // The icon follows the same verdict as the text, so a key that is not current stands out as a
    // warning.
    program.messages().report(parent, title, text,
                              check.current() ? ui::MessageService::Icon::Information
                                              : ui::MessageService::Icon::Exclamation);
}

} // namespace programming
