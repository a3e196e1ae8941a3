// The display-mode switch that full-screen output windows hold (VideoModes.h).
#pragma once

#include "platform/VideoModes.h"

namespace calidor::platform {

// A full-screen window takes the requested mode: the display switches into
// it. False (nothing changed) when no mode is requested or the switch fails;
// `mode` is the mode now shown.
bool HoldDisplayMode(DisplayMode& mode);
// The full-screen window lets its mode go: the desktop's mode comes back.
void ReleaseDisplayMode();
// The refresh rate in Hz of the current mode of the monitor that shows the
// point (the nearest monitor's when none does); 0 when unknown.
int RefreshRateAt(int x, int y);

}  // namespace calidor::platform
