/*
 * Reads a number as a double and cuts off decimals: "2.7" gives 2; unreadable or out-of-range text
 * gives the fallback.
 */
#include "Program.h"

int Program::intSetting(const QString& section, const QString& key, int fallback) const {
    bool ok = false;
    const double v = setting(section, key, QString::number(fallback)).trimmed().toDouble(&ok);
    return ok && v > -1e9 && v < 1e9 ? int(v) : fallback;
}
