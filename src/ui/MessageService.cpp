/*
 * Shows modal message boxes through Qt or, in the scripted variant, answers them from a queue
 * without opening one. Both variants hand back a Button, so a caller works with either. The
 * scripted one records a box, then runs whileShown, and only then picks its answer, so that hook
 * can still queue the answer to the box it is looking at.
 */
#include "MessageService.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(ui::MessageService)
};
} // namespace

namespace ui {

namespace {

QMessageBox::Icon boxIcon(MessageService::Icon icon) {
    switch (icon) {
    case MessageService::Icon::Stop:
        return QMessageBox::Critical;
    case MessageService::Icon::Exclamation:
        return QMessageBox::Warning;
    case MessageService::Icon::Information:
        return QMessageBox::Information;
    case MessageService::Icon::Question:
        break;
    }
    return QMessageBox::Question;
}

} // namespace

MessageService::Button WidgetMessageService::askYesNo(QWidget* parent, const QString& title, const QString& text,
                                                      Button preferred, Icon icon) {
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(preferred == Button::Yes ? QMessageBox::Yes : QMessageBox::No);
    // Escape and the title bar's close button count as No, so a box that is dismissed never
    // confirms, even when Yes is the default.
    box.setEscapeButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(Text::tr("Ja"));
    box.button(QMessageBox::No)->setText(Text::tr("Nee"));
    return box.exec() == QMessageBox::Yes ? Button::Yes : Button::No;
}

MessageService::Button WidgetMessageService::report(QWidget* parent, const QString& title, const QString& text,
                                                    Icon icon) {
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
    return Button::Ok;
}

MessageService::Button ScriptedMessageService::askYesNo(QWidget*, const QString& title, const QString& text,
                                                        Button preferred, Icon icon) {
    // A preferred value of Ok also becomes No, as in the real box.
    const Button fallback = preferred == Button::Yes ? Button::Yes : Button::No;
    m_shown.append({title, text, icon, true, fallback});
    if (whileShown)
        whileShown(m_shown.last());
    // Each question uses up one queued answer, oldest first; report takes none.
    return m_answers.isEmpty() ? fallback : m_answers.takeFirst();
}

MessageService::Button ScriptedMessageService::report(QWidget*, const QString& title, const QString& text, Icon icon) {
    m_shown.append({title, text, icon, false});
    if (whileShown)
        whileShown(m_shown.last());
    return Button::Ok;
}

} // namespace ui
