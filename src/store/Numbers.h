#pragma once

#include <QString>

namespace store {

// The numeric value of a text as the windows read record numbers and times from cells:
// leading blanks skipped, then an optional sign, digits and a decimal point; anything after
// that is ignored, and a text without a number is 0.
double textValue(const QString& text);

// textValue rounded to a whole number and kept inside the 16-bit range.
int textInt(const QString& text);

// A record number as a row shows it: the whole value, never cut to 16 bits (a number past the
// last record is refused where it is used, not silently made another record); 0 when none.
int recordNumber(const QString& text);

} // namespace store
