// The desktop's screen-saver services on X11 (see ScreenSaver.h): no password
// service and no "saver runs" flag, DPMS for the monitors, and the files of
// XScreenSaver.
#include "platform/ScreenSaver.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/Process.h"
#include "platform/linux/GLXInternal.h"

namespace calidor::platform {

namespace {

// One connection of its own for the calls here, opened at the first and kept
// for the process: opening and closing connections in quick succession is
// refused by the server now and then.
Display* ServiceDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// The service connection when its display has DPMS, else null.
Display* DpmsDisplay() {
    Display* display = ServiceDisplay();
    int eventBase = 0, errorBase = 0;
    if (display == nullptr || !DPMSQueryExtension(display, &eventBase, &errorBase) || !DPMSCapable(display))
        return nullptr;
    return display;
}

// Set while a request that may name a missing window is answered.
bool gBadWindow = false;
int NoteBadWindow(Display*, XErrorEvent*) {
    gBadWindow = true;
    return 0;
}

// Errors of X and of GLX that only say that a window or drawable is gone.
bool gTolerating = false;
XErrorHandler gPreviousHandler = nullptr;
int gGlxErrorBase = -1;
bool gVanished = false;
constexpr int kGlxBadDrawable = 2, kGlxBadCurrentWindow = 5, kGlxBadCurrentDrawable = 11, kGlxBadWindow = 12;

bool SaysWindowIsGone(int code) {
    if (code == BadWindow || code == BadDrawable) return true;
    if (gGlxErrorBase < 0 || code < gGlxErrorBase) return false;
    int glx = code - gGlxErrorBase;
    return glx == kGlxBadDrawable || glx == kGlxBadCurrentWindow || glx == kGlxBadCurrentDrawable ||
           glx == kGlxBadWindow;
}

int NoteVanishedWindow(Display* display, XErrorEvent* event) {
    if (SaysWindowIsGone(event->error_code)) {
        gVanished = true;
        return 0;
    }
    return gPreviousHandler != nullptr ? gPreviousHandler(display, event) : 0;
}

bool FileExists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
    return {};
}

}  // namespace

bool ScreenSaverPasswordAvailable() { return false; }

PasswordAnswer VerifyScreenSaverPassword(WindowHandle /*foreground*/) { return PasswordAnswer::NoService; }

bool ChangeScreenSaverPassword(WindowHandle /*host*/) { return false; }

void SetScreenSaverRunning(bool /*running*/) {}

std::optional<MonitorPowerSettings> SwitchMonitorsOff() {
    Display* display = DpmsDisplay();
    if (display == nullptr) return std::nullopt;
    MonitorPowerSettings before;
    CARD16 level = 0;
    BOOL enabled = False;
    if (!DPMSInfo(display, &level, &enabled) ||
        !DPMSGetTimeouts(display, &before.standby, &before.suspend, &before.off))
        return std::nullopt;
    before.enabled = enabled != False;
    XErrorTrap trap(display);
    if (!before.enabled) DPMSEnable(display);
    DPMSForceLevel(display, DPMSModeOff);
    trap.Failed();
    return before;
}

void SetMonitorPower(const MonitorPowerSettings& settings) {
    Display* display = DpmsDisplay();
    if (display == nullptr) return;
    // Settings the server once had are valid; anything it refuses now is
    // noted, not fatal.
    XErrorTrap trap(display);
    DPMSSetTimeouts(display, settings.standby, settings.suspend, settings.off);
    if (settings.enabled) DPMSEnable(display);
    else DPMSDisable(display);
    trap.Failed();
}

uint32_t DesktopRootWindow() {
    Display* display = ServiceDisplay();
    return display != nullptr ? uint32_t(DefaultRootWindow(display)) : 0;
}

bool NativeWindowExists(uint32_t nativeWindow) {
    if (nativeWindow == 0) return false;
    Display* display = ServiceDisplay();
    if (display == nullptr) return false;
    XSync(display, False);
    gBadWindow = false;
    auto previous = XSetErrorHandler(NoteBadWindow);
    XWindowAttributes attributes{};
    Status ok = XGetWindowAttributes(display, ::Window(nativeWindow), &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    return ok != 0 && !gBadWindow;
}

void TolerateVanishedWindows() {
    Display* display = ServiceDisplay();
    if (gTolerating || display == nullptr) return;
    gTolerating = true;
    int opcode = 0, event = 0, error = 0;
    // The error codes of an extension are the server's, the same on every connection.
    if (XQueryExtension(display, "GLX", &opcode, &event, &error)) gGlxErrorBase = error;
    gPreviousHandler = XSetErrorHandler(NoteVanishedWindow);
}

bool TakeVanishedWindowNote() { return std::exchange(gVanished, false); }

std::string FindProgramOnPath(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = folders.find(':');
        std::string folder(folders.substr(0, colon));
        if (folder.empty()) folder = ".";
        std::string candidate = folder + "/" + std::string(name);
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) return {};
        folders.remove_prefix(colon + 1);
    }
}

std::string XScreenSaverUserFile() {
    std::string home = HomeFolder();
    if (home.empty()) return {};
    std::string file = home + "/.xscreensaver";
    // A settings file kept elsewhere and linked here is changed where it lives.
    char resolved[PATH_MAX];
    if (realpath(file.c_str(), resolved) != nullptr) return resolved;
    return file;
}

std::string XScreenSaverDefaultsFile() {
    static constexpr const char* kCandidates[] = {
        "/etc/X11/app-defaults/XScreenSaver",
        "/usr/share/X11/app-defaults/XScreenSaver",
        "/usr/lib/X11/app-defaults/XScreenSaver",
    };
    for (const char* candidate : kCandidates)
        if (FileExists(candidate)) return candidate;
    return {};
}

}  // namespace calidor::platform
