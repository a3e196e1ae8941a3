// Power management: keeping the display or the system awake, and the
// system's power notifications as WM_POWERBROADCAST messages to one window.
#pragma once

#include <cstdint>

#include "platform/Messages.h"

namespace calidor::platform {

// Keeps the display (no screen blanking) and/or the system (no idle sleep)
// awake; each call replaces the previous request, and (false, false) lets
// both sleep again. Where the system offers no way, nothing happens.
void SetKeepAwake(bool display, bool system);

// Sends the system's power notifications to `window` as WM_POWERBROADCAST
// (0 stops them): PBT_APMSUSPEND before the system sleeps, PBT_APMRESUMESUSPEND
// after it woke. PBT_APMQUERYSUSPEND asks the window whether the system may
// suspend now: an answer of BROADCAST_QUERY_DENY keeps the system from
// suspending until the answer changes. The window is asked when it is set and
// on every RefreshSuspendQuery.
// On Linux the notifications come from systemd-logind over the system D-Bus
// (PrepareForSleep, with a delay lock so that the window hears of a suspend
// before it happens) and a refusal is a logind "sleep" block lock; without a
// reachable logind there are no notifications and nothing is refused.
void SetPowerWindow(WindowHandle window);
// Asks the power window's suspend query again (its answer may have changed).
void RefreshSuspendQuery();
// Raises a power event as the system does: sends WM_POWERBROADCAST with
// `event` to the power window and returns its answer (0 without a window).
intptr_t RaisePowerBroadcast(uintptr_t event);
// Whether the system's power notifications reach the program.
bool PowerNotificationsAvailable();
// Asks the system to suspend now; false when it cannot be asked.
bool RequestSystemSuspend();

}  // namespace calidor::platform
