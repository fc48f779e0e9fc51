#include "onewire/EchoAllowance.h"

namespace onewire {

void EchoAllowance::inTime(qint64 tookUs) {
    const qint64 wanted = qBound(LeastUs, qMax(tookUs * 3 / 2, tookUs + MarginUs), MostUs);
    if (m_us < 0 || wanted >= m_us)
        m_us = wanted;
    else
        m_us -= (m_us - wanted) / 32; // a thirty-second of the way per batch
}

void EchoAllowance::gaveUp() {
    m_us = qMin(MostUs, qMax(us(), LeastUs) * 2);
}

} // namespace onewire
