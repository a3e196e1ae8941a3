// OpenGL output windows on X11 (see GLWindows.h). Every kind starts as an SDL
// window made in the wanted visual, so that SDL selects its input and turns
// its events into messages; the child kinds are then moved into their parent
// window with XReparentWindow while still unmapped, which the window manager
// never sees.
#include "platform/GLWindows.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <string>

#include "core/Error.h"
#include "platform/VideoModes.h"
#include "platform/linux/GLXInternal.h"
#include "platform/linux/VideoModesInternal.h"
#include "platform/linux/WindowRegistry.h"

namespace calidor::platform {

namespace {

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

struct XWindowInfo {
    Display* display = nullptr;
    ::Window window = 0;
};

bool NativeOf(SDL_Window* window, XWindowInfo& info) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
    info.display = wm.info.x11.display;
    info.window = wm.info.x11.window;
    return true;
}

// SDL reads the visual hint whenever it makes a window: set it for one
// window and put the previous value back.
class ScopedVisualHint {
public:
    explicit ScopedVisualHint(unsigned long visualId) {
        const char* previous = SDL_GetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
        if (previous) previous_ = previous;
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visualId ? std::to_string(visualId).c_str() : "");
    }
    ~ScopedVisualHint() { SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, previous_.c_str()); }
    ScopedVisualHint(const ScopedVisualHint&) = delete;
    ScopedVisualHint& operator=(const ScopedVisualHint&) = delete;

private:
    std::string previous_;
};

SDL_Window* MakeSdlWindow(const std::string& title, const WindowBounds& at, bool centered, Uint32 flags,
                          unsigned long visualId) {
    ScopedVisualHint hint(visualId);
    int x = centered ? int(SDL_WINDOWPOS_CENTERED) : at.left;
    int y = centered ? int(SDL_WINDOWPOS_CENTERED) : at.top;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, std::max(at.width, 1), std::max(at.height, 1),
                                          flags | SDL_WINDOW_HIDDEN);
    if (window == nullptr) throw Error(std::string("Cannot create the output window: ") + SDL_GetError());
    return window;
}

// Whether the rectangle is exactly one monitor: the window manager's own
// full-screen state then keeps panels and docks below it.
bool IsOneMonitor(const WindowBounds& b) {
    for (const WindowBounds& m : AllMonitorBounds())
        if (m.left == b.left && m.top == b.top && m.width == b.width && m.height == b.height) return true;
    return false;
}

WindowBounds NativeBounds(Display* display, ::Window window) {
    XErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || trap.Failed()) return {};
    return {attributes.x, attributes.y, attributes.width, attributes.height};
}

bool IsChildKind(GLWindowKind kind) { return kind == GLWindowKind::Child || kind == GLWindowKind::ForeignChild; }

}  // namespace

WindowBounds ForeignWindowBounds(unsigned long nativeWindow) {
    DeviceContext screen = ScreenDeviceContext();
    if (screen == nullptr || nativeWindow == 0) return {};
    return NativeBounds(screen->display, nativeWindow);
}

std::unique_ptr<GLSurfaceWindow> GLSurfaceWindow::Create(const GLWindowOptions& options) {
    if (!VideoRunning()) throw Error("Cannot create the output window: no display");
    std::unique_ptr<GLSurfaceWindow> result(new GLSurfaceWindow);
    result->kind_ = options.kind;
    WindowBounds bounds = options.bounds;
    Uint32 flags = 0;
    bool centered = false;
    ::Window parent = 0;

    switch (options.kind) {
    case GLWindowKind::TopLevel:
        centered = options.centered;
        break;
    case GLWindowKind::FullScreen: {
        // Top-most and without a border; a display mode of ours is taken
        // by SDL's exclusive full screen on the primary display.
        flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_DisplayMode mode;
        if (options.takeDisplayMode && RequestedSdlDisplayMode(mode)) {
            flags |= SDL_WINDOW_FULLSCREEN;
            bounds = MonitorBounds(0);
            bounds.width = mode.w;
            bounds.height = mode.h;
            result->holdsDisplayMode_ = true;
        } else if (IsOneMonitor(bounds)) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        break;
    }
    case GLWindowKind::Child: {
        XWindowInfo info;
        if (!NativeOf(SdlWindowOf(options.parent), info))
            throw Error("Cannot create the output window: the parent window does not exist");
        parent = info.window;
        flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
        break;
    }
    case GLWindowKind::ForeignChild: {
        WindowBounds parentBounds = ForeignWindowBounds(options.foreignParent);
        if (parentBounds.width <= 0 || parentBounds.height <= 0)
            throw Error("Cannot create the output window: no window " + std::to_string(options.foreignParent));
        parent = options.foreignParent;
        result->foreignParent_ = options.foreignParent;
        bounds = {0, 0, parentBounds.width, parentBounds.height};
        flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
        break;
    }
    }

    SDL_Window* window = MakeSdlWindow(options.title, bounds, centered, flags, options.visualId);
    result->sdl_ = window;
    XWindowInfo info;
    if (!NativeOf(window, info)) {
        SDL_DestroyWindow(window);
        result->sdl_ = nullptr;
        throw Error("Cannot create the output window: not an X window");
    }
    result->display_ = info.display;
    result->xwindow_ = info.window;
    if (parent != 0) {
        XErrorTrap trap(info.display);
        if (parent == DefaultRootWindow(info.display)) {
            // Drawing "into" the root window (XScreenSaver's -root): a window
            // manager must not frame or move it like an application's window.
            XSetWindowAttributes attributes{};
            attributes.override_redirect = True;
            XChangeWindowAttributes(info.display, info.window, CWOverrideRedirect, &attributes);
        }
        XReparentWindow(info.display, info.window, parent, bounds.left, bounds.top);
        XResizeWindow(info.display, info.window, unsigned(std::max(bounds.width, 1)),
                      unsigned(std::max(bounds.height, 1)));
        if (trap.Failed()) {
            SDL_DestroyWindow(window);
            result->sdl_ = nullptr;
            throw Error("Cannot create the output window inside window " + std::to_string(parent));
        }
    }
    if (result->holdsDisplayMode_) {
        SDL_DisplayMode mode;
        if (RequestedSdlDisplayMode(mode)) SDL_SetWindowDisplayMode(window, &mode);
        NoteModeWindow(window);
    }
    result->handle_ = AdoptSdlWindow(window, false);
    if (options.visible) result->Show(true);
    return result;
}

GLSurfaceWindow::~GLSurfaceWindow() { Destroy(); }

void GLSurfaceWindow::Destroy() {
    // The procedure hears WM_DESTROY (and lets the context go) while the
    // native window still exists.
    if (handle_ != 0 && IsWindow(handle_)) DestroyWindow(handle_);
    auto* window = static_cast<SDL_Window*>(sdl_);
    if (window != nullptr) {
        ForgetModeWindow(window);
        // The session may have ended (SDL destroyed every window), and a
        // destroyed parent takes its children with it on the server.
        if (VideoRunning() && SDL_GetWindowFromID(Uint32(handle_)) == window) {
            auto* display = static_cast<Display*>(display_);
            XErrorTrap trap(display);
            // SDL hides a window before destroying it and, when it takes the
            // window for mapped, waits for its UnmapNotify. A window that
            // went with its parent sends none, and SDL's look at a window
            // that is gone reads attributes the server never filled in: hand
            // it the event it waits for, so it cannot wait for ever.
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, Window(xwindow_), &attributes) == 0) {
                XEvent unmapped{};
                unmapped.xunmap.type = UnmapNotify;
                unmapped.xunmap.display = display;
                unmapped.xunmap.event = unmapped.xunmap.window = Window(xwindow_);
                XPutBackEvent(display, &unmapped);
            } else if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
                // SDL takes a full-screen window out of full screen before it
                // destroys it and, while the window is mapped, waits up to
                // 100 ms for a window manager to move it (without one, all of
                // them). Withdrawn first, the window has nothing to wait for.
                XWithdrawWindow(display, xwindow_, DefaultScreen(display));
                XSync(display, False);
            }
            SDL_DestroyWindow(window);
        }
    }
    sdl_ = nullptr;
    handle_ = 0;
}

DeviceContext GLSurfaceWindow::GetDC() const { return GetDeviceContext(display_, xwindow_); }

void GLSurfaceWindow::Show(bool visible) {
    auto* window = static_cast<SDL_Window*>(sdl_);
    if (window == nullptr) return;
    // Without a window manager SDL gives a shown window the focus, which X
    // refuses for a child of an unmapped parent: trap that.
    XErrorTrap trap(static_cast<Display*>(display_));
    visible ? SDL_ShowWindow(window) : SDL_HideWindow(window);
}

bool GLSurfaceWindow::Visible() const {
    auto* window = static_cast<SDL_Window*>(sdl_);
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
}

void GLSurfaceWindow::SetBounds(const WindowBounds& bounds) {
    auto* window = static_cast<SDL_Window*>(sdl_);
    if (window == nullptr) return;
    if (IsChildKind(kind_)) {
        // SDL would place it in root coordinates; a child moves in its parent's.
        auto* display = static_cast<Display*>(display_);
        XErrorTrap trap(display);
        XMoveResizeWindow(display, xwindow_, bounds.left, bounds.top, unsigned(std::max(bounds.width, 1)),
                          unsigned(std::max(bounds.height, 1)));
        return;
    }
    SDL_SetWindowPosition(window, bounds.left, bounds.top);
    SDL_SetWindowSize(window, bounds.width, bounds.height);
}

WindowBounds GLSurfaceWindow::Bounds() const {
    if (sdl_ == nullptr) return {};
    if (IsChildKind(kind_)) return NativeBounds(static_cast<Display*>(display_), xwindow_);
    WindowBounds bounds;
    SDL_GetWindowPosition(static_cast<SDL_Window*>(sdl_), &bounds.left, &bounds.top);
    SDL_GetWindowSize(static_cast<SDL_Window*>(sdl_), &bounds.width, &bounds.height);
    return bounds;
}

void GLSurfaceWindow::SetTopMost(bool topMost) {
    if (auto* window = static_cast<SDL_Window*>(sdl_)) SDL_SetWindowAlwaysOnTop(window, topMost ? SDL_TRUE : SDL_FALSE);
}

bool GLSurfaceWindow::FollowParentSize() {
    if (kind_ != GLWindowKind::ForeignChild || sdl_ == nullptr) return false;
    // Two server round trips: a few times a second is often enough.
    constexpr uint32_t kIntervalMs = 200;
    uint32_t now = SDL_GetTicks();
    if (lastFollow_ != 0 && now - lastFollow_ < kIntervalMs) return false;
    lastFollow_ = now;
    auto* display = static_cast<Display*>(display_);
    WindowBounds parent = NativeBounds(display, foreignParent_);
    WindowBounds own = NativeBounds(display, xwindow_);
    if (parent.width <= 0 || parent.height <= 0) return false;
    if (parent.width == own.width && parent.height == own.height) return false;
    SetBounds({0, 0, parent.width, parent.height});
    return true;
}

}  // namespace calidor::platform
