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

    // Yes and No; `preferred` (Yes or No) is the default button. A warning (a deletion) has the stop
    // icon, a question that is none the question icon.
    virtual Button askYesNo(QWidget* parent, const QString& title, const QString& text, Button preferred = Button::No,
                            Icon icon = Icon::Stop) = 0;
    // OK only.
    virtual Button report(QWidget* parent, const QString& title, const QString& text, Icon icon) = 0;
};

// Real message boxes.
class WidgetMessageService : public MessageService {
public:
    Button askYesNo(QWidget* parent, const QString& title, const QString& text, Button preferred = Button::No,
                    Icon icon = Icon::Stop) override;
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
        Button preferred = Button::Ok; // a question's default button
    };

    void setNextAnswer(Button answer) { m_answers.append(answer); }
    const QList<Shown>& shown() const { return m_shown; }
    void clearShown() { m_shown.clear(); }
    // Called while a box is "open", for tests that look at the state behind it.
    std::function<void(const Shown&)> whileShown;

    // With no scripted answer left, a question is answered with its default button.
    Button askYesNo(QWidget* parent, const QString& title, const QString& text, Button preferred = Button::No,
                    Icon icon = Icon::Stop) override;
    Button report(QWidget* parent, const QString& title, const QString& text, Icon icon) override;

private:
    QList<Button> m_answers;
    QList<Shown> m_shown;
};

} // namespace ui
