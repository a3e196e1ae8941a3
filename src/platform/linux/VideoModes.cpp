// Display modes and monitors through SDL (see VideoModes.h). SDL switches a
// display's mode only for a full-screen window, so a mode asked for is kept
// here until the full-screen output window takes it; the desktop's mode
// comes back when that window leaves full screen or goes, on exit with SDL,
// and on a fatal signal through the handler below.
#include "platform/VideoModes.h"

#include <SDL2/SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>

#include "platform/linux/VideoModesInternal.h"

namespace calidor::platform {

namespace {

constexpr int kPrimaryDisplay = 0;

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

DisplayMode FromSdl(const SDL_DisplayMode& mode) {
    // Bytes per pixel x 8: X's 24-bit-depth true colour occupies 32 bits a
    // pixel, which is how Windows names true colour too.
    return {mode.w, mode.h, int(SDL_BYTESPERPIXEL(mode.format)) * 8, mode.refresh_rate};
}

bool SameSizeAndDepth(const DisplayMode& a, const DisplayMode& b) {
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel;
}

// The SDL mode for a size and depth: the given frequency, or the highest.
bool FindSdlMode(const DisplayMode& wanted, SDL_DisplayMode& found) {
    if (!VideoRunning()) return false;
    bool any = false;
    int count = SDL_GetNumDisplayModes(kPrimaryDisplay);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(kPrimaryDisplay, i, &mode) != 0) continue;
        DisplayMode offered = FromSdl(mode);
        if (!SameSizeAndDepth(offered, wanted)) continue;
        // 0 and 1 both mean "the display's default rate", as on Windows.
        if (wanted.frequency > 1 && offered.frequency != wanted.frequency) continue;
        if (!any || mode.refresh_rate > found.refresh_rate) found = mode;
        any = true;
    }
    return any;
}

bool DesktopSdlMode(SDL_DisplayMode& mode) {
    return VideoRunning() && SDL_GetDesktopDisplayMode(kPrimaryDisplay, &mode) == 0;
}

struct ModeState {
    bool requested = false;
    SDL_DisplayMode wanted{};
    // Read by the signal handler.
    std::atomic<SDL_Window*> holder{nullptr};
    std::atomic<void (*)(int)> hook{nullptr};
};

ModeState& State() {
    static ModeState state;
    return state;
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
struct sigaction gPrevious[std::size(kFatalSignals)];
std::atomic<bool> gHandlersInstalled{false};

void OnFatalSignal(int signal) {
    // Best effort: the process is broken, but a display left in a strange
    // mode is worse than a call that is not async-signal-safe.
    if (SDL_Window* holder = State().holder.exchange(nullptr)) SDL_SetWindowFullscreen(holder, 0);
    if (auto hook = State().hook.load()) hook(signal);
    // Hand the signal to whoever handled it before (a sanitizer's report, or
    // the default action that ends the process with a core dump).
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == signal) sigaction(signal, &gPrevious[i], nullptr);
    raise(signal);
}

void InstallFatalSignalHandlers() {
    if (gHandlersInstalled.exchange(true)) return;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = &OnFatalSignal;
        sigemptyset(&action.sa_mask);
        // Once only, and a fault inside the handler is not blocked.
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(kFatalSignals[i], &action, &gPrevious[i]);
    }
}

}  // namespace

bool EnumDisplayMode(int index, DisplayMode& mode) {
    SDL_DisplayMode sdl;
    if (!VideoRunning() || index < 0 || SDL_GetDisplayMode(kPrimaryDisplay, index, &sdl) != 0) return false;
    mode = FromSdl(sdl);
    return true;
}

bool TestDisplayMode(const DisplayMode& mode) {
    SDL_DisplayMode found;
    return FindSdlMode(mode, found);
}

DisplayMode CurrentDisplayMode() {
    SDL_DisplayMode mode;
    if (!VideoRunning() || SDL_GetCurrentDisplayMode(kPrimaryDisplay, &mode) != 0) return {};
    return FromSdl(mode);
}

bool SetDisplayMode(const DisplayMode& mode) {
    SDL_DisplayMode wanted;
    if (!FindSdlMode(mode, wanted)) return false;
    InstallFatalSignalHandlers();
    SDL_DisplayMode desktop;
    if (DesktopSdlMode(desktop) && SameSizeAndDepth(FromSdl(desktop), FromSdl(wanted))) {
        // The desktop's own mode needs no switch.
        RestoreDisplayMode();
        return true;
    }
    ModeState& state = State();
    state.requested = true;
    state.wanted = wanted;
    if (SDL_Window* holder = state.holder.load()) {
        SDL_SetWindowDisplayMode(holder, &wanted);
        SDL_SetWindowFullscreen(holder, SDL_WINDOW_FULLSCREEN);
    }
    return true;
}

void RestoreDisplayMode() {
    ModeState& state = State();
    state.requested = false;
    // Leaving full screen makes SDL set the desktop's mode again.
    if (SDL_Window* holder = state.holder.exchange(nullptr); holder && VideoRunning())
        SDL_SetWindowFullscreen(holder, 0);
}

bool RequestedDisplayMode(DisplayMode& mode) {
    SDL_DisplayMode sdl;
    if (!RequestedSdlDisplayMode(sdl)) return false;
    mode = FromSdl(sdl);
    return true;
}

bool RequestedSdlDisplayMode(SDL_DisplayMode& mode) {
    if (!State().requested) return false;
    mode = State().wanted;
    return true;
}

void NoteModeWindow(SDL_Window* window) { State().holder.store(window); }

void ForgetModeWindow(SDL_Window* window) {
    SDL_Window* expected = window;
    State().holder.compare_exchange_strong(expected, nullptr);
}

void SetFatalSignalRestoreHook(void (*hook)(int signal)) {
    State().hook.store(hook);
    if (hook) InstallFatalSignalHandlers();
}

int MonitorCount() {
    int count = VideoRunning() ? SDL_GetNumVideoDisplays() : 0;
    return std::max(count, 1);
}

WindowBounds MonitorBounds(int index) {
    SDL_Rect rect;
    if (VideoRunning() && index >= 0 && index < SDL_GetNumVideoDisplays() && SDL_GetDisplayBounds(index, &rect) == 0)
        return {rect.x, rect.y, rect.w, rect.h};
    return ScreenBounds();
}

int MonitorRefreshRate(int index) {
    SDL_DisplayMode mode;
    if (VideoRunning() && index >= 0 && index < SDL_GetNumVideoDisplays() && SDL_GetCurrentDisplayMode(index, &mode) == 0)
        return std::max(mode.refresh_rate, 0);
    return 0;
}

std::vector<WindowBounds> AllMonitorBounds() {
    std::vector<WindowBounds> monitors;
    int count = VideoRunning() ? SDL_GetNumVideoDisplays() : 0;
    for (int i = 0; i < count; ++i) monitors.push_back(MonitorBounds(i));
    if (monitors.empty()) monitors.push_back(ScreenBounds());
    return monitors;
}

WindowBounds VirtualDesktopBounds() { return BoundsUnion(AllMonitorBounds()); }

WindowBounds BoundsUnion(const std::vector<WindowBounds>& rectangles) {
    if (rectangles.empty()) return {};
    int left = rectangles[0].left, top = rectangles[0].top;
    int right = left + rectangles[0].width, bottom = top + rectangles[0].height;
    for (const WindowBounds& r : rectangles) {
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.left + r.width);
        bottom = std::max(bottom, r.top + r.height);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace calidor::platform
