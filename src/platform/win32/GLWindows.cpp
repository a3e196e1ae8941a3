// OpenGL output windows on Windows (see GLWindows.h): windows of a class with
// its own device context; a child of one of the program's windows or of
// another program's window, a top-most pop-up over a monitor (switching the
// display into a requested mode), or a plain window.
#include "platform/GLWindows.h"

#include "core/Error.h"
#include "platform/VideoModes.h"
#include "platform/win32/VideoModesInternal.h"
#include "platform/win32/WGLInternal.h"

namespace calidor::platform {

namespace {

// Every output window gets these styles, so OpenGL drawing stays out of sibling and child windows.
constexpr DWORD kClip = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// The result is the client area with origin 0,0. It is empty when the handle is no window or the
// query fails, and callers read that as width 0.
WindowBounds ClientBounds(HWND hwnd) {
    RECT rect{};
    if (!::IsWindow(hwnd) || !GetClientRect(hwnd, &rect)) return {};
    return {0, 0, rect.right, rect.bottom};
}

bool IsChildKind(GLWindowKind kind) { return kind == GLWindowKind::Child || kind == GLWindowKind::ForeignChild; }

}  // namespace

// The unsigned long carries an HWND value, and it is converted back through uintptr_t.
WindowBounds ForeignWindowBounds(unsigned long nativeWindow) {
    return ClientBounds(reinterpret_cast<HWND>(uintptr_t(nativeWindow)));
}

std::unique_ptr<GLSurfaceWindow> GLSurfaceWindow::Create(const GLWindowOptions& options) {
    std::unique_ptr<GLSurfaceWindow> result(new GLSurfaceWindow);
    result->kind_ = options.kind;
    WindowBounds bounds = options.bounds;
    DWORD style = kClip, exStyle = 0;
    HWND parent = nullptr;

    switch (options.kind) {
    case GLWindowKind::TopLevel:
        style |= WS_OVERLAPPEDWINDOW;
        exStyle = WS_EX_APPWINDOW;
        // The window is centred on the screen bounds. For example, 800x600 on 1920x1080 gives left
        // 560 and top 240.
        if (options.centered) {
            WindowBounds screen = ScreenBounds();
            bounds.left = (screen.width - bounds.width) / 2;
            bounds.top = (screen.height - bounds.height) / 2;
        }
        break;
    case GLWindowKind::FullScreen: {
        style |= WS_POPUP;
        exStyle = WS_EX_APPWINDOW | WS_EX_TOPMOST;
        DisplayMode mode;
        // Without a mode switch, or when HoldDisplayMode fails, the requested bounds stay as
        // given.
        if (options.takeDisplayMode && HoldDisplayMode(mode)) {
            // The switched display is the primary monitor at the new size.
            bounds = {0, 0, mode.width, mode.height};
            result->holdsDisplayMode_ = true;
        }
        break;
    }
    case GLWindowKind::Child:
        parent = ToHwnd(options.parent);
        if (!::IsWindow(parent)) throw Error("Cannot create the output window: the parent window does not exist");
        style |= WS_CHILD;
        break;
    case GLWindowKind::ForeignChild:
        parent = reinterpret_cast<HWND>(uintptr_t(options.foreignParent));
        // A foreign child always fills its parent's client area, whatever options.bounds says. A
        // zero size means no such window, so creation stops there.
        bounds = ClientBounds(parent);
        if (bounds.width <= 0 || bounds.height <= 0)
            throw Error("Cannot create the output window: no window " + std::to_string(options.foreignParent));
        result->foreignParent_ = options.foreignParent;
        style |= WS_CHILD;
        break;
    }

    HWND hwnd = CreateGLClassWindow(style, exStyle, parent, bounds, options.title);
    if (hwnd == nullptr) {
        // The held display mode is given back before throwing, so a failed creation does not leave
        // the display switched.
        if (result->holdsDisplayMode_) ReleaseDisplayMode();
        throw Error("Cannot create the output window: " + SystemErrorText(GetLastError()));
    }
    if (options.kind == GLWindowKind::ForeignChild) NoteForeignChild(hwnd, parent);
    result->handle_ = ToHandle(hwnd);
    // xwindow_ keeps the same HWND as an unsigned long, and GetDC passes that value on.
    result->xwindow_ = static_cast<unsigned long>(uintptr_t(hwnd));
    if (options.kind == GLWindowKind::FullScreen)
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (options.visible) result->Show(true);
    return result;
}

GLSurfaceWindow::~GLSurfaceWindow() { Destroy(); }

// This can be called again: handle_ and holdsDisplayMode_ are cleared, so the destructor's later
// call does nothing.
void GLSurfaceWindow::Destroy() {
    // The procedure hears WM_DESTROY (and lets the context go) while the
    // window still exists; a foreign parent may have taken it already.
    if (handle_ != 0) ForgetForeignChild(ToHwnd(handle_));
    // The IsWindow check keeps DestroyWindow from acting on a handle that has already gone.
    if (handle_ != 0 && ::IsWindow(ToHwnd(handle_))) ::DestroyWindow(ToHwnd(handle_));
    if (holdsDisplayMode_) ReleaseDisplayMode();
    holdsDisplayMode_ = false;
    handle_ = 0;
}

DeviceContext GLSurfaceWindow::GetDC() const { return GetDeviceContext(nullptr, xwindow_); }

void GLSurfaceWindow::Show(bool visible) {
    if (handle_ == 0) return;
    HWND hwnd = ToHwnd(handle_);
    if (!visible) {
        ::ShowWindow(hwnd, SW_HIDE);
        return;
    }
    // A full-screen window takes the keyboard; a child shows without taking it.
    ::ShowWindow(hwnd, kind_ == GLWindowKind::FullScreen || kind_ == GLWindowKind::TopLevel ? SW_SHOW : SW_SHOWNA);
    if (kind_ == GLWindowKind::FullScreen) SetForegroundWindow(hwnd);
}

bool GLSurfaceWindow::Visible() const { return handle_ != 0 && ::IsWindowVisible(ToHwnd(handle_)); }

void GLSurfaceWindow::SetBounds(const WindowBounds& bounds) {
    if (handle_ == 0) return;
    HWND hwnd = ToHwnd(handle_);
    // Width and height are clamped to at least 1, so a 0x0 request becomes 1x1. For top-level and
    // full-screen windows, AdjustWindowRectEx then grows the rectangle by the frame, so the bounds
    // describe the client area.
    RECT rect{bounds.left, bounds.top, bounds.left + std::max(bounds.width, 1), bounds.top + std::max(bounds.height, 1)};
    if (!IsChildKind(kind_))
        AdjustWindowRectEx(&rect, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

WindowBounds GLSurfaceWindow::Bounds() const {
    if (handle_ == 0) return {};
    HWND hwnd = ToHwnd(handle_);
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // The origin is in screen coordinates for top-level and full-screen windows. For children it
    // is in the parent's client coordinates, the same space that SetBounds takes.
    if (IsChildKind(kind_)) ScreenToClient(GetAncestor(hwnd, GA_PARENT), &origin);
    return {origin.x, origin.y, client.right, client.bottom};
}

void GLSurfaceWindow::SetTopMost(bool topMost) {
    if (handle_ != 0)
        SetWindowPos(ToHwnd(handle_), topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// It returns true only when it resized the window. It returns false for other kinds, for a parent
// with zero size, and when the sizes already match.
bool GLSurfaceWindow::FollowParentSize() {
    if (kind_ != GLWindowKind::ForeignChild || handle_ == 0) return false;
    WindowBounds parent = ForeignWindowBounds(foreignParent_);
    WindowBounds own = ClientBounds(ToHwnd(handle_));
    if (parent.width <= 0 || parent.height <= 0) return false;
    if (parent.width == own.width && parent.height == own.height) return false;
    SetBounds({0, 0, parent.width, parent.height});
    return true;
}

}  // namespace calidor::platform
