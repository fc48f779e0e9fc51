/*
 * Judges whether a driver's real bit rate is close enough to the one asked for.
 */
#include "SerialChannel.h"

#include <QCoreApplication>
#include <cstdlib>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(onewire::SerialChannel)
};
} // namespace

namespace onewire {

QString bitRateProblem(int asked, int actual) {
    // An unknown rate passes; 115200 asked tolerates 2304 off, so 117504 passes, 117505 not.
    if (asked <= 0 || actual <= 0 || std::abs(actual - asked) * 50 <= asked)
        return {};
    return Text::tr("Deze adapter kan niet op %1 bit/s werken (hij werkt op %2 bit/s); "
                    "daarmee wordt de resetpuls voor de sleutel niet goed. Gebruik een andere adapter.")
        .arg(asked)
        .arg(actual);
}

} // namespace onewire
