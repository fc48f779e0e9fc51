#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace ui {

// Message boxes, behind a seam so tests can answer them.
class MessageService {
public:
    enum class Icon { Stop, Exclamation, Information, Question };
    enum class Button { Ok, Yes, No };

    virtual ~MessageService() = default;

    // Yes and No: a warning (a deletion) with the stop icon and No the default, unless told otherwise.
    virtual Button askYesNo(QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::Stop,
                            Button defaultButton = Button::No) = 0;
    // OK only.
    virtual Button report(QWidget* parent, const QString& title, const QString& text, Icon icon) = 0;
};

// Real message boxes.
class WidgetMessageService : public MessageService {
public:
    Button askYesNo(QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::Stop,
                    Button defaultButton = Button::No) override;
    Button report(QWidget* parent, const QString& title, const QString& text, Icon icon) override;
};

// Answers from a script, and a record of every box that was asked for.
class ScriptedMessageService : public MessageService {
public:
    struct Shown {
        QString title;
        QString text;
        Icon icon;
        bool question;
        Button defaultButton = Button::Ok;
    };

    void setNextAnswer(Button answer) { m_answers.append(answer); }
    const QList<Shown>& shown() const { return m_shown; }
    void clearShown() { m_shown.clear(); }
    // Called while a box is "open", for tests that look at the state behind it.
    std::function<void(const Shown&)> whileShown;

    // With no scripted answer left, a question is answered with its default button.
    Button askYesNo(QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::Stop,
                    Button defaultButton = Button::No) override;
    Button report(QWidget* parent, const QString& title, const QString& text, Icon icon) override;

private:
    QList<Button> m_answers;
    QList<Shown> m_shown;
};

} // namespace ui
