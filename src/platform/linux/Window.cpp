// Windows on Linux: SDL windows for the screen, records without a picture
// for message-only windows, and the registry of both (see Window.h).
#include "platform/Window.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <set>
#include <vector>

#include "core/Convert.h"
#include "core/Error.h"
#include "platform/linux/WindowRegistry.h"

namespace calidor::platform {

namespace {

// Message-only windows take handles above every SDL window id.
constexpr WindowHandle kFirstMessageWindow = 0x40000001;
// CreateMessageWindow post-increments this, so message-only handles are handed out in rising order
// and none is given out twice in a run.
WindowHandle gNextMessageWindow = kFirstMessageWindow;

// RegisterWindowClass, UnregisterWindowClass and CreateMessageWindow all check this set, so a
// class must be registered before a message-only window of it can be made.
std::set<std::string>& Classes() {
    static std::set<std::string> classes;  // upper-cased: class names ignore case
    return classes;
}

// True only once SDL's video subsystem is initialised; the SDL calls below are skipped without it.
bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Adds or removes _NET_WM_STATE_SKIP_TASKBAR the way the window manager
// expects: a request to the root window once the window is mapped, the
// property itself before.
void SetSkipTaskbar(SDL_Window* window, bool skip) {
    // SDL_GetWindowWMInfo needs info.version filled in by SDL_VERSION first.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Only X11 has these atoms, so under any other SDL video back end this does nothing.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    ::Window xwindow = info.info.x11.window;
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom skipTaskbar = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = xwindow;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
        event.xclient.data.l[1] = long(skipTaskbar);
        event.xclient.data.l[3] = 1;  // a normal application
        // The window manager listens on the root window with these masks, so the request is sent
        // there and not to the window itself.
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else if (skip) {
        // Appending keeps any other states already listed in _NET_WM_STATE.
        XChangeProperty(display, xwindow, state, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<unsigned char*>(&skipTaskbar), 1);
    } else {
        XDeleteProperty(display, xwindow, state);
    }
    // Xlib buffers requests; flushing sends the change now rather than at the next call that
    // flushes.
    XFlush(display);
}

}  // namespace

WindowRegistry& WindowRegistry::Instance() {
    static WindowRegistry registry;
    return registry;
}

WindowRecord* WindowRegistry::Find(WindowHandle hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

// operator[] returns the existing record unchanged for a handle already present, otherwise a
// default-constructed one.
WindowRecord& WindowRegistry::Add(WindowHandle hwnd) { return windows_[hwnd]; }

void WindowRegistry::Remove(WindowHandle hwnd) { windows_.erase(hwnd); }

// SDL window ids act as handles; SDL_GetWindowID gives 0 on failure, so 0 means no window.
WindowHandle AdoptSdlWindow(SDL_Window* window, bool owned) {
    WindowHandle hwnd = SDL_GetWindowID(window);
    if (hwnd == 0) return 0;
    // Adopting an already registered window reuses its record and keeps its procedure, replacing
    // only the SDL pointer and ownership.
    WindowRecord& record = WindowRegistry::Instance().Add(hwnd);
    record.sdl = window;
    record.ownsSdl = owned;
    return hwnd;
}

SDL_Window* SdlWindowOf(WindowHandle hwnd) {
    WindowRecord* record = WindowRegistry::Instance().Find(hwnd);
    return record ? record->sdl : nullptr;
}

// Handles are collected first because DestroyWindow erases from the map being walked; records
// without an SDL window are skipped.
void DestroyAllWindows() {
    std::vector<WindowHandle> windows;
    for (auto& [hwnd, record] : WindowRegistry::Instance().All())
        if (record.sdl != nullptr) windows.push_back(hwnd);
    for (WindowHandle hwnd : windows) DestroyWindow(hwnd);
}

// insert reports false for a duplicate, and names are compared upper-cased, so "Foo" after "FOO"
// fails.
bool RegisterWindowClass(std::string_view className) { return Classes().insert(UpperCase(className)).second; }

// Refused while any record still carries the class; only message-only windows set className here.
bool UnregisterWindowClass(std::string_view className) {
    std::string name = UpperCase(className);
    for (auto& [hwnd, record] : WindowRegistry::Instance().All())
        if (record.className == name) return false;
    return Classes().erase(name) > 0;
}

WindowHandle CreateMessageWindow(std::string_view className, std::string_view /*title*/) {
    std::string name = UpperCase(className);
    // An unregistered class yields handle 0 and no record.
    if (!Classes().contains(name)) return 0;
    WindowHandle hwnd = gNextMessageWindow++;
    WindowRegistry::Instance().Add(hwnd).className = name;
    return hwnd;
}

WindowHandle CreateTopLevelWindow(const WindowOptions& options) {
    // Unlike most functions here, this throws rather than returning 0.
    if (!VideoRunning()) throw Error("Cannot create window: no display");
    Uint32 flags = options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (!options.taskbarButton) flags |= SDL_WINDOW_SKIP_TASKBAR;
    if (options.topMost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // Centring ignores bounds.left and bounds.top but still uses the width and height.
    int x = options.centered ? int(SDL_WINDOWPOS_CENTERED) : options.bounds.left;
    int y = options.centered ? int(SDL_WINDOWPOS_CENTERED) : options.bounds.top;
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), x, y, options.bounds.width, options.bounds.height, flags);
    if (window == nullptr) throw Error(std::string("Cannot create window: ") + SDL_GetError());
    // An unknown or message-only owner has no SDL window, so the new window is then not made
    // modal.
    if (SDL_Window* owner = SdlWindowOf(options.owner)) SDL_SetWindowModalFor(window, owner);
    return AdoptSdlWindow(window, true);
}

bool DestroyWindow(WindowHandle hwnd) {
    WindowRecord* record = WindowRegistry::Instance().Find(hwnd);
    // The destroying flag makes a second call, such as one from the WM_DESTROY handler, return
    // false instead of recursing.
    if (record == nullptr || record->destroying) return false;
    record->destroying = true;
    SendMessage(hwnd, WM_DESTROY);
    // The lookup is repeated because the procedure run by SendMessage may have changed the
    // registry.
    record = WindowRegistry::Instance().Find(hwnd);
    // Adopted windows that are not owned stay alive for whoever made them; only the record goes.
    if (record && record->sdl && record->ownsSdl) SDL_DestroyWindow(record->sdl);
    WindowRegistry::Instance().Remove(hwnd);
    return true;
}

bool IsWindow(WindowHandle hwnd) {
    WindowRecord* record = WindowRegistry::Instance().Find(hwnd);
    // A window inside its own WM_DESTROY already counts as gone.
    return record != nullptr && !record->destroying;
}

void ShowWindow(WindowHandle hwnd, bool visible) {
    WindowRecord* record = WindowRegistry::Instance().Find(hwnd);
    if (record == nullptr) return;
    record->visible = visible;
    if (record->sdl) visible ? SDL_ShowWindow(record->sdl) : SDL_HideWindow(record->sdl);
}

bool IsWindowVisible(WindowHandle hwnd) {
    WindowRecord* record = WindowRegistry::Instance().Find(hwnd);
    if (record == nullptr) return false;
    // For SDL windows SDL's flag decides: a window created visible never sets record->visible,
    // which stays false.
    if (record->sdl) return (SDL_GetWindowFlags(record->sdl) & SDL_WINDOW_SHOWN) != 0;
    return record->visible;
}

void EnableWindow(WindowHandle hwnd, bool enabled) {
    // Only a flag: nothing in this file acts on it besides IsWindowEnabled.
    if (WindowRecord* record = WindowRegistry::Instance().Find(hwnd)) record->enabled = enabled;
}

bool IsWindowEnabled(WindowHandle hwnd) {
    WindowRecord* record = WindowRegistry::Instance().Find(hwnd);
    return record != nullptr && record->enabled;
}

void SetWindowTitle(WindowHandle hwnd, std::string_view title) {
    // The copy supplies the terminating null that string_view lacks.
    if (SDL_Window* window = SdlWindowOf(hwnd)) SDL_SetWindowTitle(window, std::string(title).c_str());
}

WindowBounds GetWindowBounds(WindowHandle hwnd) {
    // Message-only and unknown handles return a default-constructed WindowBounds.
    WindowBounds bounds;
    if (SDL_Window* window = SdlWindowOf(hwnd)) {
        SDL_GetWindowPosition(window, &bounds.left, &bounds.top);
        SDL_GetWindowSize(window, &bounds.width, &bounds.height);
    }
    return bounds;
}

void SetWindowBounds(WindowHandle hwnd, const WindowBounds& bounds) {
    if (SDL_Window* window = SdlWindowOf(hwnd)) {
        SDL_SetWindowPosition(window, bounds.left, bounds.top);
        SDL_SetWindowSize(window, bounds.width, bounds.height);
    }
}

void SetTaskbarButton(WindowHandle hwnd, bool visible) {
    if (SDL_Window* window = SdlWindowOf(hwnd)) SetSkipTaskbar(window, !visible);
}

void FillWindow(WindowHandle hwnd, uint32_t rgb) {
    SDL_Window* window = SdlWindowOf(hwnd);
    if (window == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    // rgb is packed as 0xRRGGBB: 0x336699 gives red 0x33, green 0x66, blue 0x99, mapped to the
    // surface's own pixel format.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    // Filling the surface shows nothing until it is copied to the window.
    SDL_UpdateWindowSurface(window);
}

WindowBounds ScreenBounds() {
    // 640x480 at the origin is returned when there is no video or display 0's bounds cannot be
    // read.
    SDL_Rect rect{0, 0, 640, 480};
    if (SDL_Rect found; VideoRunning() && SDL_GetDisplayBounds(0, &found) == 0) rect = found;
    return {rect.x, rect.y, rect.w, rect.h};
}

void ShowCursor(bool visible) {
    if (VideoRunning()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

WaitCursor::WaitCursor() {
    if (!VideoRunning()) return;
    // cursor_ stays null when there is no video or creation fails, which makes the destructor do
    // nothing.
    cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    if (cursor_ != nullptr) SDL_SetCursor(static_cast<SDL_Cursor*>(cursor_));
}

WaitCursor::~WaitCursor() {
    if (cursor_ == nullptr) return;
    // The default cursor is put back before freeing so SDL is not left with a freed cursor as
    // current.
    if (VideoRunning()) SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
}

// True while any cursor other than the default is set, not only one made by a WaitCursor.
bool WaitCursor::Shown() { return VideoRunning() && SDL_GetCursor() != SDL_GetDefaultCursor(); }

}  // namespace calidor::platform
