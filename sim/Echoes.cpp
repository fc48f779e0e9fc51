#include "Echoes.h"

namespace sim {

void EchoTiming::hold(QList<HeldEcho>& pending, HeldEcho echo, qint64 readyUs) const {
    if (tickUs <= 0) {
        echo.dueUs = readyUs + latencyUs;
        pending.append(echo);
        return;
    }
    echo.dueUs = (readyUs / tickUs + 1) * tickUs + latencyUs;
    pending.append(echo);
    // The echoes still held in the chip: a full packet goes out now.
    qsizetype first = pending.size();
    while (first > 0 && pending[first - 1].dueUs > readyUs + latencyUs)
        --first;
    if (pending.size() - first >= PacketEchoes)
        for (qsizetype i = first; i < pending.size(); ++i)
            pending[i].dueUs = readyUs + latencyUs;
}

} // namespace sim
