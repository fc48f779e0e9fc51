/*
 * Helpers that bring the text fields of fixed-width records to widgets. Two functions cut a field
 * at its first zero for display, from a string or straight from record bytes. Another holds a text
 * box to the field's width and to the characters the store can represent, through a validator that
 * refuses the edit. The last shortens a label's text to the room the label has.
 */
#include "TextField.h"

#include "store/Record.h"
#include "store/TextCodec.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QValidator>
#include <cstring>

namespace ui {

namespace {

class CodePageValidator : public QValidator {
public:
    explicit CodePageValidator(QLineEdit* box) : QValidator(box), m_box(box) {}

    State validate(QString& input, int&) const override {
        for (QChar c : input)
            if (!store::isRepresentable(c)) {
                QToolTip::showText(m_box->mapToGlobal(QPoint(0, m_box->height())), UnstorableCharacter, m_box);
                return Invalid;
            }
        return Acceptable;
    }

private:
    QLineEdit* m_box;
};

} // namespace

QString shownField(const QString& field) {
    const qsizetype end = field.indexOf(QChar(0));
    return end < 0 ? field : field.left(end);
}

QString shownField(const char* bytes, int width) {
    // Without a zero in the field all `width` bytes are text.
    const void* zero = std::memchr(bytes, 0, size_t(width));
    return store::decodeText(bytes, zero ? int(static_cast<const char*>(zero) - bytes) : width);
}

void limitToField(QLineEdit* box, int width) {
    box->setMaxLength(width);
    // A second call for the same box changes only the length and keeps its validator.
    if (!dynamic_cast<const CodePageValidator*>(box->validator()))
        box->setValidator(new CodePageValidator(box));
}

void setElidedText(QLabel* label, const QString& text) {
    // indent() is negative when not set, which must not add room.
    const int room = label->contentsRect().width() - 2 * label->margin() - 2 * std::max(label->indent(), 0);
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(room, 0));
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

} // namespace ui
