// The desktop's screen-saver services: the password that guards the end of a
// run, the "a screen saver runs" flag, switching the monitors off, and the
// screen-saver daemon of the desktop (XScreenSaver on X11) that the program
// installs itself into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Messages.h"

namespace calidor::platform {

// --- Password ---
enum class PasswordAnswer {
    Accepted,
    Refused,
    NoService,  // the desktop has no screen-saver password check: count it as accepted
};
// Whether the desktop offers a screen-saver password check (not on X11).
bool ScreenSaverPasswordAvailable();
// Lets the user type the desktop's screen-saver password in the desktop's
// dialog over `foreground`. On X11 there is none (XScreenSaver locks the
// screen itself): NoService.
PasswordAnswer VerifyScreenSaverPassword(WindowHandle foreground);
// Opens the desktop's dialog that changes the screen-saver password; false,
// and nothing happens, where the desktop has none (X11).
bool ChangeScreenSaverPassword(WindowHandle host);

// --- System state ---
// Tells the system whether a screen saver runs now (on Windows it then keeps
// task-switching keys away). X11 has no such notion: nothing happens.
void SetScreenSaverRunning(bool running);
// The display's power-management settings (DPMS on X11).
struct MonitorPowerSettings {
    bool enabled = false;
    // Seconds without input before each power level; 0: never.
    uint16_t standby = 0, suspend = 0, off = 0;
    bool operator==(const MonitorPowerSettings&) const = default;
};
// Switches the monitors off now through the display's power management
// (DPMS on X11; moving the mouse or pressing a key wakes them). Only switched
// on power management can do that, so it may be switched on here: the
// settings as they were before are returned, for SetMonitorPower when the
// run ends. Nothing when the display offers no power management.
std::optional<MonitorPowerSettings> SwitchMonitorsOff();
// Gives the display's power management these settings; nothing where the
// display offers none.
void SetMonitorPower(const MonitorPowerSettings& settings);
// The window that covers the whole screen (X's root window); 0 without a display.
uint32_t DesktopRootWindow();
// Whether a native (X) window of that id exists now.
bool NativeWindowExists(uint32_t nativeWindow);

// A preview inside another program's window loses that window whenever the
// other program closes it, also in the middle of a frame. From this call on,
// X errors that only say that a window or drawable is gone are noted instead
// of ending the program (X's default); every other error is handled as before.
void TolerateVanishedWindows();
// Whether such an error was noted since the last call.
bool TakeVanishedWindowNote();

// --- The desktop's screen-saver daemon ---
// The file a program of that name runs from when started by name ($PATH);
// "" when there is none.
std::string FindProgramOnPath(std::string_view name);
// The user's XScreenSaver settings file (~/.xscreensaver, the link's target
// when it is a link); "" when the home folder is unknown.
std::string XScreenSaverUserFile();
// XScreenSaver's system-wide defaults (its app-defaults file); "" when there is none.
std::string XScreenSaverDefaultsFile();

}  // namespace calidor::platform
