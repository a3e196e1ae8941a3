// What the message queue tells the power service on Linux.
#pragma once

#include <cstdint>

namespace calidor::platform {

// A WM_POWERBROADCAST message has been dispatched to its window: a suspend
// that waited for the window to hear of it may go on.
void PowerBroadcastDispatched(uintptr_t event);

}  // namespace calidor::platform
