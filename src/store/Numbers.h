#pragma once

#include <QString>

namespace store {

// The numeric value of a text as the windows read record numbers and times from cells:
// leading blanks skipped, then an optional sign, digits and a decimal point; anything after
// that is ignored, and a text without a number is 0.
double textValue(const QString& text);

// textValue rounded to a whole number and kept inside the 16-bit range.
int textInt(const QString& text);

} // namespace store
