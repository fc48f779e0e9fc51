#pragma once

#include "onewire/CommApi.h"

#include <windows.h>

namespace onewire {

// The line settings into and out of a DCB (the rest of the DCB is left as it was).
void toDcb(const CommState& state, DCB& dcb);
CommState fromDcb(const DCB& dcb);

} // namespace onewire
