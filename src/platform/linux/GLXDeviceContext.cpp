// X11 device contexts: wrapping windows, the screen's own context, window
// sizes, the X error trap, and a plain window for tests.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/VideoModes.h"
#include "platform/linux/GLXInternal.h"

namespace calidor::platform {

namespace {
bool trapFailed = false;  // set by the trap's handler; one trap runs at a time on the UI thread
}

// Syncs first so that errors from requests sent before the trap still reach the previous handler.
// Then it saves the flag of any enclosing trap and clears it, so a nested trap reports only its
// own errors.
XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    if (!display_) return;
    XSync(display_, False);
    outerFailed_ = trapFailed;
    trapFailed = false;
    previous_ = XSetErrorHandler(&XErrorTrap::Handler);
}

// Syncs again so that errors from this scope's requests arrive while the handler is still
// installed, then restores the enclosing handler and that trap's flag.
XErrorTrap::~XErrorTrap() {
    if (!display_) return;
    XSync(display_, False);
    XSetErrorHandler(previous_);
    trapFailed = outerFailed_;
}

bool XErrorTrap::Failed() {
    if (display_) XSync(display_, False);
    return trapFailed;
}

// Only records the error. Xlib ignores the handler's return value, so returning 0 lets the program
// go on.
int XErrorTrap::Handler(Display*, XErrorEvent*) {
    trapFailed = true;
    return 0;
}

// The caller owns the returned record and frees it with ReleaseDeviceContext. The display stays
// the caller's, since deleting the record does not close it. If the window's attributes cannot be
// read, the record falls back to the display's default screen.
DeviceContext GetDeviceContext(void* display, unsigned long window) {
    if (!display || !window) return nullptr;
    auto* dc = new GLDeviceContext;
    dc->display = static_cast<Display*>(display);
    dc->window = window;
    XWindowAttributes attributes{};
    {
        XErrorTrap trap(dc->display);
        if (XGetWindowAttributes(dc->display, window, &attributes) && !trap.Failed() && attributes.screen)
            dc->screen = XScreenNumberOfScreen(attributes.screen);
        else
            dc->screen = DefaultScreen(dc->display);
    }
    return dc;
}

void ReleaseDeviceContext(DeviceContext dc) { delete dc; }

DeviceContext ScreenDeviceContext() {
    // One connection for the whole process, opened on first use and kept
    // until exit, like the screen device context it stands for.
    static DeviceContext screen = [] () -> DeviceContext {
        Display* display = XOpenDisplay(nullptr);
        // A failure to open the display is kept as well, so later calls return null without trying
        // again.
        if (!display) return nullptr;
        return GetDeviceContext(display, RootWindow(display, DefaultScreen(display)));
    }();
    return screen;
}

// Reports 0 x 0 for a null context or when the window's attributes cannot be read.
void GetClientSize(DeviceContext dc, int& width, int& height) {
    width = height = 0;
    if (!dc) return;
    XErrorTrap trap(dc->display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(dc->display, dc->window, &attributes) && !trap.Failed()) {
        width = attributes.width;
        height = attributes.height;
    }
}

int RefreshRate(DeviceContext dc) {
    if (!dc) return 0;
    int x = 0, y = 0;
    XWindowAttributes attributes{};
    {
        XErrorTrap trap(dc->display);
        ::Window child = 0;
        if (!XGetWindowAttributes(dc->display, dc->window, &attributes) || trap.Failed()) return 0;
        if (!XTranslateCoordinates(dc->display, dc->window, attributes.root, 0, 0, &x, &y, &child) || trap.Failed())
            return 0;
    }
    // The window's origin has been translated to root coordinates; the monitor that holds the
    // window's centre is chosen, with half-open bounds. For a window at (1930, 100) of 800 x 600,
    // the centre is (2330, 400), which lies in a monitor with left 1920 and width 1920, so that
    // monitor's index goes to MonitorRefreshRate.
    const int middleX = x + attributes.width / 2, middleY = y + attributes.height / 2;
    const std::vector<WindowBounds> monitors = AllMonitorBounds();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const WindowBounds& m = monitors[i];
        if (middleX >= m.left && middleX < m.left + m.width && middleY >= m.top && middleY < m.top + m.height)
            return MonitorRefreshRate(int(i));
    }
    // A window whose centre lies on no monitor gets the rate of monitor 0.
    return MonitorRefreshRate(0);
}

// A visualId of 0 means the screen's default visual. Null is returned when no display can be
// opened or no visual matches the id on the default screen.
std::unique_ptr<NativeGLWindow> NativeGLWindow::Create(int width, int height, unsigned long visualId) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    int screen = DefaultScreen(display);
    XVisualInfo wanted{};
    wanted.visualid = visualId ? visualId : XVisualIDFromVisual(DefaultVisual(display, screen));
    wanted.screen = screen;
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &count);
    if (!info || count == 0) {
        if (info) XFree(info);
        XCloseDisplay(display);
        return nullptr;
    }
    std::unique_ptr<NativeGLWindow> result(new NativeGLWindow);
    result->display_ = display;
    ::Window root = RootWindow(display, screen);
    // A visual other than the default needs its own colour map (and a border
    // pixel), or the server refuses the window.
    result->colormap_ = XCreateColormap(display, root, info->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = result->colormap_;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;
    // StructureNotifyMask is what lets the loop below receive MapNotify; without it XWindowEvent
    // would wait forever.
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    result->window_ = XCreateWindow(display, root, 0, 0, width, height, 0, info->depth, InputOutput, info->visual,
                                    CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
    XFree(info);
    XMapWindow(display, result->window_);
    // Wait until the window is on screen so that its size is final.
    XEvent event;
    // XWindowEvent blocks. Other structure events taken off the queue while waiting for MapNotify
    // are dropped.
    do {
        XWindowEvent(display, result->window_, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    // The device context shares this window's connection and does not own it.
    result->dc_ = GetDeviceContext(display, result->window_);
    return result;
}

// The window and colour map are freed over the connection, so the connection is closed last.
NativeGLWindow::~NativeGLWindow() {
    ReleaseDeviceContext(dc_);
    auto* display = static_cast<Display*>(display_);
    if (!display) return;
    if (window_) XDestroyWindow(display, window_);
    if (colormap_) XFreeColormap(display, colormap_);
    XCloseDisplay(display);
}

void NativeGLWindow::Resize(int width, int height) {
    auto* display = static_cast<Display*>(display_);
    // XSync sends the resize and waits for the server to process it before this returns.
    XResizeWindow(display, window_, width, height);
    XSync(display, False);
}

}  // namespace calidor::platform
