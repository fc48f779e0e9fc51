#include "MessageService.h"

#include <QMessageBox>
#include <QPushButton>

namespace ui {

MessageService::Button WidgetMessageService::askYesNo(QWidget* parent, const QString& title, const QString& text,
                                                      Button preferred) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(preferred == Button::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nee"));
    return box.exec() == QMessageBox::Yes ? Button::Yes : Button::No;
}

MessageService::Button WidgetMessageService::report(QWidget* parent, const QString& title, const QString& text,
                                                    Icon icon) {
    const auto qicon = icon == Icon::Stop          ? QMessageBox::Critical
                       : icon == Icon::Exclamation ? QMessageBox::Warning
                                                   : QMessageBox::Information;
    QMessageBox box(qicon, title, text, QMessageBox::Ok, parent);
    box.exec();
    return Button::Ok;
}

MessageService::Button ScriptedMessageService::askYesNo(QWidget*, const QString& title, const QString& text,
                                                        Button preferred) {
    const Button fallback = preferred == Button::Yes ? Button::Yes : Button::No;
    m_shown.append({title, text, Icon::Stop, true, fallback});
    if (whileShown)
        whileShown(m_shown.last());
    return m_answers.isEmpty() ? fallback : m_answers.takeFirst();
}

MessageService::Button ScriptedMessageService::report(QWidget*, const QString& title, const QString& text, Icon icon) {
    m_shown.append({title, text, icon, false});
    if (whileShown)
        whileShown(m_shown.last());
    return Button::Ok;
}

} // namespace ui
