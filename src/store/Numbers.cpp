/*
 * Turns cell text into numbers: one scan cuts out the leading numeric part, and the two
 * whole-number readers round it and differ in what they do outside their range.
 */
#include "Numbers.h"

#include <cmath>

namespace store {

double textValue(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool digits = false, point = false;
    while (i < n && (text[i].isDigit() || (text[i] == u'.' && !point))) {
        digits = digits || text[i].isDigit();
        point = point || text[i] == u'.';
        ++i;
    }
    if (!digits)
        return 0;
    // "-12.5x" gives -12.5, and "1.2.3" stops at its second point and gives 1.2.
    return text.mid(start, i - start).toDouble();
}

int textInt(const QString& text) {
    const double v = std::round(textValue(text));
    return int(std::clamp(v, -32768.0, 32767.0));
}

int recordNumber(const QString& text) {
    const double v = std::round(textValue(text));
    return v >= 1 && v <= 1e9 ? int(v) : 0;
}

} // namespace store
