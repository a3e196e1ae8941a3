// Display modes and monitors on Windows: EnumDisplaySettings and
// ChangeDisplaySettings on the primary display (the switch is made for a
// full-screen window and undone when it goes), EnumDisplayMonitors.
#include "platform/VideoModes.h"

#include <algorithm>
#include <optional>

#include "platform/win32/VideoModesInternal.h"
#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

namespace {

// The single mode request and whether the display is switched now, read and written by
// SetDisplayMode, HoldDisplayMode, the release paths and the crash filter. An empty `requested`
// means no switch is wanted; `hook` is called with a signal number after a crash restore.
struct ModeState {
    std::optional<DisplayMode> requested;
    bool switched = false;  // the display shows a mode of ours now
    void (*hook)(int) = nullptr;
};

// A function-local static, so there is one state per process, built on its first use.
ModeState& State() {
    static ModeState state;
    return state;
}

DisplayMode FromDevMode(const DEVMODEW& dm) {
    return {int(dm.dmPelsWidth), int(dm.dmPelsHeight), int(dm.dmBitsPerPel), int(dm.dmDisplayFrequency)};
}

// Only fields named in dmFields are applied. A frequency of 0 or 1 is left out so the system picks
// the rate: {1024, 768, 32, 60} sets four flags, while {640, 480, 16, 0} sets three.
DEVMODEW ToDevMode(const DisplayMode& mode) {
    DEVMODEW dm{};
    dm.dmSize = sizeof(dm);
    dm.dmPelsWidth = DWORD(mode.width);
    dm.dmPelsHeight = DWORD(mode.height);
    dm.dmBitsPerPel = DWORD(mode.bitsPerPixel);
    dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    if (mode.frequency > 1) {
        dm.dmDisplayFrequency = DWORD(mode.frequency);
        dm.dmFields |= DM_DISPLAYFREQUENCY;
    }
    return dm;
}

// Frequency is left out, so a mode that differs from the desktop only in refresh rate counts as
// the same.
bool SameSizeAndDepth(const DisplayMode& a, const DisplayMode& b) {
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel;
}

// ChangeDisplaySettingsW with a null mode returns to the mode stored in the registry. The early
// return makes repeated calls do nothing.
void PutDesktopModeBack() {
    if (!State().switched) return;
    ChangeDisplaySettingsW(nullptr, 0);
    State().switched = false;
}

// A crash while the display shows a mode of ours gives the desktop's back.
LONG WINAPI RestoreOnCrash(EXCEPTION_POINTERS* /*info*/) {
    // An unhandled-exception filter: returning EXCEPTION_CONTINUE_SEARCH lets the system's own
    // crash handling go on after the desktop mode is back.
    if (State().switched) {
        ChangeDisplaySettingsW(nullptr, 0);
        State().switched = false;
        if (State().hook) State().hook(11);  // as SIGSEGV on other systems
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// Callback for EnumDisplayMonitors: `data` is the vector passed by AllMonitorBounds. A monitor
// whose info cannot be read is skipped, and TRUE keeps the enumeration going.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto& list = *reinterpret_cast<std::vector<std::pair<bool, WindowBounds>>*>(data);
    const RECT& r = info.rcMonitor;
    list.emplace_back((info.dwFlags & MONITORINFOF_PRIMARY) != 0,
                      WindowBounds{r.left, r.top, r.right - r.left, r.bottom - r.top});
    return TRUE;
}

}  // namespace

bool EnumDisplayMode(int index, DisplayMode& mode) {
    DEVMODEW dm{};
    dm.dmSize = sizeof(dm);
    // A negative index is rejected before the DWORD cast would turn it into a huge one. Callers
    // count up from 0 until this returns false.
    if (index < 0 || !EnumDisplaySettingsW(nullptr, DWORD(index), &dm)) return false;
    mode = FromDevMode(dm);
    return true;
}

bool TestDisplayMode(const DisplayMode& mode) {
    DEVMODEW dm = ToDevMode(mode);
    // CDS_TEST only asks whether the mode would work; the display does not change.
    return ChangeDisplaySettingsW(&dm, CDS_TEST | CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

DisplayMode CurrentDisplayMode() {
    DEVMODEW dm{};
    dm.dmSize = sizeof(dm);
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &dm)) return FromDevMode(dm);
    // When the current settings cannot be read, the size comes from the system metrics and the
    // depth from the screen DC, with frequency 0.
    HDC screen = GetDC(nullptr);
    DisplayMode mode{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), GetDeviceCaps(screen, BITSPIXEL),
                     0};
    ReleaseDC(nullptr, screen);
    return mode;
}

// This only records the request; the switch itself happens in HoldDisplayMode. For example, with a
// 1920x1080x32 desktop, a 1920x1080x32 request at 144 Hz is dropped, because the rate is not
// compared.
bool SetDisplayMode(const DisplayMode& mode) {
    // The desktop's own mode needs no switch: the request is dropped.
    if (!State().switched && SameSizeAndDepth(mode, CurrentDisplayMode())) {
        State().requested.reset();
        return true;
    }
    // The test comes first, so a rejected mode leaves the earlier request in place.
    if (!TestDisplayMode(mode)) return false;
    State().requested = mode;
    // While a window already holds a switched mode, the new request is applied at once; the shown
    // mode it returns is not used.
    if (State().switched) {
        DisplayMode shown;
        HoldDisplayMode(shown);
    }
    return true;
}

void RestoreDisplayMode() {
    State().requested.reset();
    PutDesktopModeBack();
}

bool RequestedDisplayMode(DisplayMode& mode) {
    if (!State().requested) return false;
    mode = *State().requested;
    return true;
}

bool HoldDisplayMode(DisplayMode& mode) {
    if (!State().requested) return false;
    // The static initialiser installs the crash filter once, on the first hold that has a request.
    static bool filterInstalled = [] {
        SetUnhandledExceptionFilter(RestoreOnCrash);
        return true;
    }();
    (void)filterInstalled;
    DEVMODEW dm = ToDevMode(*State().requested);
    if (ChangeDisplaySettingsW(&dm, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
    // `switched` is set only after a successful change, so a failed hold leaves nothing to
    // restore.
    State().switched = true;
    mode = CurrentDisplayMode();
    return true;
}

void ReleaseDisplayMode() { PutDesktopModeBack(); }

void SetFatalSignalRestoreHook(void (*hook)(int signal)) { State().hook = hook; }

std::vector<WindowBounds> AllMonitorBounds() {
    std::vector<std::pair<bool, WindowBounds>> found;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
    // The primary monitor first, as the display's own numbering has it.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<WindowBounds> bounds;
    for (const auto& [primary, rect] : found) bounds.push_back(rect);
    // The list always has an element, so front() in MonitorBounds has one to return.
    if (bounds.empty()) bounds.push_back(ScreenBounds());
    return bounds;
}

int MonitorCount() { return int(AllMonitorBounds().size()); }

WindowBounds MonitorBounds(int index) {
    std::vector<WindowBounds> all = AllMonitorBounds();
    // An out-of-range index gives the first entry, the primary monitor.
    return index >= 0 && index < int(all.size()) ? all[size_t(index)] : all.front();
}

int RefreshRateAt(int x, int y) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &info)) return 0;
    DEVMODEW dm{};
    dm.dmSize = sizeof(dm);
    if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &dm)) return 0;
    // 0 and 1 stand for the hardware's default rate, which the system does not tell.
    return dm.dmDisplayFrequency > 1 ? int(dm.dmDisplayFrequency) : 0;
}

int MonitorRefreshRate(int index) {
    if (index < 0 || index >= MonitorCount()) return 0;
    WindowBounds m = MonitorBounds(index);
    // The centre point picks the monitor; for example, a monitor at left -1280 and 1280 wide gives
    // x = -640.
    return RefreshRateAt(m.left + m.width / 2, m.top + m.height / 2);
}

WindowBounds VirtualDesktopBounds() {
    // The origin is negative when monitors lie to the left of or above the primary.
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace calidor::platform
