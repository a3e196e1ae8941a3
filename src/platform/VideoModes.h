// Display modes of the primary display (listing, testing, switching and
// putting the desktop's own mode back) and the geometry of the monitors and
// of the virtual desktop that spans them.
#pragma once

#include <vector>

#include "platform/Window.h"

namespace calidor::platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // bytes per pixel x 8: a 24-bit-depth true-colour mode reads 32
    int frequency = 0;     // Hz; 0 when unknown
    bool operator==(const DisplayMode&) const = default;
};

// --- Modes of the primary display ---
// The i-th mode the display offers; false past the last one (or without a display).
bool EnumDisplayMode(int index, DisplayMode& mode);
// Whether the display offers exactly this size and depth (any frequency when 0 or 1).
bool TestDisplayMode(const DisplayMode& mode);
// The mode the display shows now.
DisplayMode CurrentDisplayMode();
// Asks for a mode. Modes are held by a full-screen window: a full-screen
// output window that exists now, or is made later, switches the display into
// the mode and gives it back when it leaves full screen or is destroyed.
// False (nothing changed) for a mode the display does not offer. Asking for
// the desktop's own mode clears the request: it needs no switch.
bool SetDisplayMode(const DisplayMode& mode);
// Drops the request and puts the desktop's own mode back at once.
void RestoreDisplayMode();
// The mode asked for with SetDisplayMode, when one differs from the desktop's.
bool RequestedDisplayMode(DisplayMode& mode);
// A fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE) while the display is in
// a mode of ours puts the desktop's mode back before the process dies. This
// runs `hook` after the restore in the signal handler (tests only; it must be
// async-signal-safe). nullptr removes it.
void SetFatalSignalRestoreHook(void (*hook)(int signal));

// --- Monitors ---
// The number of monitors (1 without a display).
int MonitorCount();
// Monitor i in desktop coordinates; the primary screen's bounds for an index
// out of range.
WindowBounds MonitorBounds(int index);
// The refresh rate of monitor i's current mode in Hz; 0 when unknown.
int MonitorRefreshRate(int index);
// Every monitor's bounds, in order.
std::vector<WindowBounds> AllMonitorBounds();
// The smallest rectangle that holds every monitor.
WindowBounds VirtualDesktopBounds();
// The smallest rectangle that holds all the given ones ({} for none).
WindowBounds BoundsUnion(const std::vector<WindowBounds>& rectangles);

}  // namespace calidor::platform
