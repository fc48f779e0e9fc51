/*
 * Reads the steady clock in whole microseconds and sleeps for pauses, taking a negative pause as
 * zero.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

namespace onewire {

qint64 SteadyClock::nowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::pauseUs(qint64 us) {
    std::this_thread::sleep_for(std::chrono::microseconds(us > 0 ? us : 0));
}

} // namespace onewire
