// The output window (see GLWindow.h): its placement, its handle and device
// context, and its messages.
#include "app/GLWindow.h"

#include <algorithm>

#include "platform/GLWindows.h"
#include "platform/VideoModes.h"

namespace calidor {

using namespace platform;

// The sign test comes before the unsigned cast, so a negative index never wraps into a valid one.
// With two monitors, 1 picks the second monitor, while 2 or -1 fall through to the union.
WindowBounds FullScreenBounds(int32_t monitor, const std::vector<WindowBounds>& monitors) {
    if (monitors.empty()) return {0, 0, 640, 480};
    if (monitor >= 0 && size_t(monitor) < monitors.size()) return monitors[size_t(monitor)];
    return BoundsUnion(monitors);
}

TCustomGLWindow::TCustomGLWindow() = default;

TCustomGLWindow::~TCustomGLWindow() {
    // The application still hears of the handle going (it stops OpenGL
    // while the native window exists), then forgets the window.
    OnResize = nullptr;
    // OnResize is already cleared, so while the handle goes only the application's callbacks, such
    // as WindowDestroyed, still hear its messages.
    DestroyHandle();
    if (OnFreeNotify) OnFreeNotify();
    ClearCallbacks();
}

// OnFreeNotify and OnResize belong to the window's owner and are left as they are.
void TCustomGLWindow::ClearCallbacks() {
    IsFullScreen = nullptr;
    IsContextActive = nullptr;
    RenderFrame = nullptr;
    DeviceContextCreated = nullptr;
    WindowClosing = nullptr;
    WindowDestroyed = nullptr;
    Resized = nullptr;
}

// The order of the tests decides: full screen wins even when a parent is set. A missing
// IsFullScreen callback counts as false.
TGLWindowPlacement TCustomGLWindow::Placement() const {
    if (IsFullScreen && IsFullScreen()) return TGLWindowPlacement::wpFullScreen;
    if (FParentWindow != 0) return TGLWindowPlacement::wpForeignChild;
    if (FParent != 0) return TGLWindowPlacement::wpChild;
    return TGLWindowPlacement::wpTopLevel;
}

// A foreign child starts at the parent's origin with the parent's current size. A child or
// top-level window uses the stored FBounds.
WindowBounds TCustomGLWindow::CreationBounds(TGLWindowPlacement placement) const {
    switch (placement) {
    case TGLWindowPlacement::wpFullScreen:
        return FullScreenBounds(Monitor, AllMonitorBounds());
    case TGLWindowPlacement::wpForeignChild: {
        WindowBounds parent = ForeignWindowBounds(FParentWindow);
        return {0, 0, parent.width, parent.height};
    }
    default:
        return FBounds;
    }
}

// The bounds are always stored, but only a child or top-level surface moves now. Full-screen and
// foreign-child windows keep their computed bounds until they are created again.
void TCustomGLWindow::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    FBounds = {left, top, width, height};
    if (!FSurface) return;
    TGLWindowPlacement placement = Placement();
    if (placement == TGLWindowPlacement::wpChild || placement == TGLWindowPlacement::wpTopLevel)
        FSurface->SetBounds(FBounds);
}

void TCustomGLWindow::Show() {
    FVisible = true;
    HandleNeeded();
    if (FSurface) FSurface->Show(true);
}

void TCustomGLWindow::Hide() {
    FVisible = false;
    if (FSurface) FSurface->Show(false);
}

void TCustomGLWindow::Withdraw() {
    FVisible = false;
    DestroyHandle();
}

// A surface parked by an outside destruction is freed here, outside its own destruction, before a
// new one is made.
void TCustomGLWindow::HandleNeeded() {
    FDeadSurface.reset();
    if (!FSurface) CreateHandle();
}

void TCustomGLWindow::CreateHandle() {
    // Indexed by the placement's underlying value, so this order must match the declaration order
    // of TGLWindowPlacement.
    static constexpr GLWindowKind kKinds[] = {GLWindowKind::Child, GLWindowKind::ForeignChild,
                                              GLWindowKind::FullScreen, GLWindowKind::TopLevel};
    TGLWindowPlacement placement = Placement();
    GLWindowOptions options;
    options.kind = kKinds[size_t(placement)];
    options.parent = FParent;
    options.foreignParent = FParentWindow;
    options.bounds = CreationBounds(placement);
    options.centered = false;
    options.visualId = VisualId;
    options.title = Caption;
    FSurface = GLSurfaceWindow::Create(options);
    FHandle = FSurface->Handle();
    // The client size is taken from the surface that was actually made, which can differ from the
    // bounds asked for.
    WindowBounds actual = FSurface->Bounds();
    FClientWidth = actual.width;
    FClientHeight = actual.height;
    // The procedure is installed before the device context exists, so later messages already reach
    // WndProc.
    SetWindowProc(FHandle, [this](const Message& msg) { return WndProc(msg); });
    // The window handle exists: full screen stays above everything, and the
    // device context is made and reported.
    if (placement == TGLWindowPlacement::wpFullScreen) FSurface->SetTopMost(true);
    FDC = FSurface->GetDC();
    if (DeviceContextCreated) DeviceContextCreated(FDC);
}

void TCustomGLWindow::DestroyHandle() {
    FDeadSurface.reset();
    if (!FSurface) return;
    // The procedure hears WM_DESTROY while the surface is being destroyed.
    std::unique_ptr<GLSurfaceWindow> surface = std::move(FSurface);
    surface.reset();
    HandleDestroyed();
}

// Runs from WM_DESTROY and again after DestroyHandle. Each step checks its state first, so the
// second run changes nothing.
void TCustomGLWindow::HandleDestroyed() {
    if (FDC != nullptr) ReleaseDeviceContext(FDC);
    FDC = nullptr;
    FHandle = 0;
    // Destroyed from outside (a close that was not swallowed): the native
    // window is freed at the next chance, not inside its own destruction.
    if (FSurface) FDeadSurface = std::move(FSurface);
}

// For example, Monitor 3 with two monitors gives -1.
int32_t TCustomGLWindow::CurrentMonitor() const {
    return Monitor >= 0 && Monitor < MonitorCount() ? Monitor : -1;
}

void TCustomGLWindow::FollowParent() {
    if (FSurface) FSurface->FollowParentSize();
}

intptr_t TCustomGLWindow::WndProc(const Message& msg) {
    switch (msg.message) {
    case WM_CLOSE:
        // A true answer swallows the close, and the window stays.
        if (WindowClosing && WindowClosing()) return 0;
        return DefWindowProc(msg);
    case WM_ERASEBKGND:
        // OpenGL paints every pixel: erasing would only flicker.
        if (!IsContextActive || IsContextActive()) return 1;
        return DefWindowProc(msg);
    case WM_SYSCOMMAND: {
        // The mask drops the low four bits of wParam, which the system uses for itself, before
        // comparing the command.
        uintptr_t command = msg.wParam & 0xFFF0;
        // A close from the system menu, a screen-saver start and a monitor-power request are all
        // refused here.
        if (command == SC_CLOSE || command == SC_SCREENSAVE || command == SC_MONITORPOWER) return 0;
        return DefWindowProc(msg);
    }
    case WM_SIZE: {
        intptr_t result = DefWindowProc(msg);
        // lParam packs the new width in its low word and the height in its high word. They are
        // stored before the callbacks, so Width() and Height() already read the new size inside
        // them.
        int32_t width = LoWord(msg.lParam), height = HiWord(msg.lParam);
        FClientWidth = width;
        FClientHeight = height;
        if (Resized) Resized(width, height);
        if (OnResize) OnResize(width, height);
        return result;
    }
    case WM_DESTROY: {
        // WindowDestroyed runs while the device context is still valid, then the context is
        // released.
        if (WindowDestroyed) WindowDestroyed();
        if (FDC != nullptr) ReleaseDeviceContext(FDC);
        FDC = nullptr;
        intptr_t result = DefWindowProc(msg);
        // When the destruction came from outside, FSurface still holds the surface, and
        // HandleDestroyed parks it in FDeadSurface.
        HandleDestroyed();
        return result;
    }
    default:
        return DefWindowProc(msg);
    }
}

}  // namespace calidor
