#pragma once

#include <QLabel>
#include <QString>

namespace testsupport {

// Whether every line of the label's text is drawn whole within its width.
inline bool textFits(const QLabel* label) {
    const int room = label->contentsRect().width() - 2 * label->margin();
    for (const QString& line : label->text().split(u'\n'))
        if (label->fontMetrics().horizontalAdvance(line) > room)
            return false;
    return true;
}

} // namespace testsupport
