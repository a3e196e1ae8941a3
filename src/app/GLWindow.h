// TCustomGLWindow / TGLWindow: the output window that OpenGL draws into: a
// child of the settings form (the preview), a child of another program's
// window (the screen-saver preview), a top-most window covering a monitor or
// the whole desktop (full screen), or a plain window of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "platform/GLPlatform.h"
#include "platform/Messages.h"
#include "platform/Window.h"

namespace calidor {

namespace platform {
class GLSurfaceWindow;
}

// The full-screen window's bounds: monitor `monitor` when 0 <= monitor <
// monitors.size(), otherwise the smallest rectangle holding every monitor
// (the virtual desktop). Without monitors, 640 x 480 at the origin.
platform::WindowBounds FullScreenBounds(int32_t monitor, const std::vector<platform::WindowBounds>& monitors);

// How the window will be made when its handle is created next.
enum class TGLWindowPlacement {
    wpChild,         // inside Parent() at Left/Top/Width/Height
    wpForeignChild,  // inside ParentWindow(), covering it
    wpFullScreen,    // top-most over monitor Monitor or the virtual desktop
    wpTopLevel,      // a window of its own with Caption
};

class TCustomGLWindow {
public:
    TCustomGLWindow();
    virtual ~TCustomGLWindow();
    TCustomGLWindow(const TCustomGLWindow&) = delete;
    TCustomGLWindow& operator=(const TCustomGLWindow&) = delete;

    // --- The application's callbacks (TCustomGLApplication::SetWindow installs them) ---
    std::function<bool()> IsFullScreen;                                // the display is full screen
    std::function<bool()> IsContextActive;                             // the rendering context is active
    std::function<void(platform::DeviceContext dc)> RenderFrame;       // draw one frame now
    std::function<void(platform::DeviceContext dc)> DeviceContextCreated;
    std::function<bool()> WindowClosing;                               // true: the close is swallowed
    std::function<void()> WindowDestroyed;                             // before the device context goes
    std::function<void(int32_t width, int32_t height)> Resized;
    // Drops all seven (the application is going away).
    void ClearCallbacks();
    // Called when the window object is destroyed, after its handle (the
    // application forgets its reference).
    std::function<void()> OnFreeNotify;

    // --- Published ---
    // Called after Resized with the new client size.
    std::function<void(int32_t width, int32_t height)> OnResize;
    // Packed RGB, red in the low byte; the viewport clears to it.
    uint32_t Color = 0;
    // The monitor that full screen covers; -1 (or out of range): the whole desktop.
    int32_t Monitor = -1;
    // The title of a window of its own.
    std::string Caption = "Calidor";

    // --- Placement (applied when the handle is created next) ---
    // A child of one of the program's windows at Left/Top inside it; 0 for none.
    void SetParent(platform::WindowHandle parent) { FParent = parent; }
    platform::WindowHandle Parent() const { return FParent; }
    // A child of a foreign native window (X window id), sized to it; 0 for none.
    void SetParentWindow(unsigned long nativeWindow) { FParentWindow = nativeWindow; }
    unsigned long ParentWindow() const { return FParentWindow; }
    // Full screen whenever IsFullScreen answers true; else a foreign parent,
    // else a parent, else a window of its own.
    TGLWindowPlacement Placement() const;

    // --- Geometry and visibility ---
    // The placement of a child or a window of its own (Left, Top inside the
    // parent); Width and Height are the client size of the window while it
    // exists (a monitor's in full screen), else the placement's.
    int32_t Left() const { return FBounds.left; }
    int32_t Top() const { return FBounds.top; }
    int32_t Width() const { return FHandle ? FClientWidth : FBounds.width; }
    int32_t Height() const { return FHandle ? FClientHeight : FBounds.height; }
    // Moves an existing child or window of its own at once.
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    bool Visible() const { return FVisible; }
    // Showing creates the handle when there is none.
    void Show();
    void Hide();
    void SetVisible(bool visible) { visible ? Show() : Hide(); }

    // --- Handle and device context ---
    // The window's handle; 0 while it has none.
    platform::WindowHandle Handle() const { return FHandle; }
    bool HandleAllocated() const { return FHandle != 0; }
    // Creates the window when it has no handle (raises calidor::Error when
    // the window system refuses); the device context is reported through
    // DeviceContextCreated.
    void HandleNeeded();
    // Destroys the window (WindowDestroyed, then the device context is
    // released); the next HandleNeeded makes it anew with the placement of then.
    void DestroyHandle();
    // Hides the window by destroying its handle. Destroying unmaps it as
    // well, without the round trip through the window manager that hiding a
    // window first costs (about 100 ms for a full-screen one).
    void Withdraw();
    platform::DeviceContext DC() const { return FDC; }
    // The X visual new windows are made in (TCustomOpenGL::PreferredVisualId);
    // 0: the screen's default.
    unsigned long VisualId = 0;
    // The monitor index of the window now: Monitor when it names a monitor, else -1.
    int32_t CurrentMonitor() const;
    // A window inside a foreign parent follows the parent's size; call it
    // now and then (the application does, each frame).
    void FollowParent();
    // The platform window, while the handle exists (tests).
    platform::GLSurfaceWindow* Surface() const { return FSurface.get(); }

    // The window procedure.
    virtual intptr_t WndProc(const platform::Message& msg);

protected:
    virtual void CreateHandle();

private:
    void HandleDestroyed();
    platform::WindowBounds CreationBounds(TGLWindowPlacement placement) const;

    platform::WindowHandle FParent = 0;
    unsigned long FParentWindow = 0;
    platform::WindowBounds FBounds{0, 0, 640, 480};
    int32_t FClientWidth = 0, FClientHeight = 0;
    bool FVisible = false;
    platform::WindowHandle FHandle = 0;
    platform::DeviceContext FDC = nullptr;
    std::unique_ptr<platform::GLSurfaceWindow> FSurface;
    // A surface whose handle was destroyed from outside, freed at the next chance.
    std::unique_ptr<platform::GLSurfaceWindow> FDeadSurface;
};

// The window as the settings form places it.
class TGLWindow : public TCustomGLWindow {
public:
    using TCustomGLWindow::TCustomGLWindow;
};

}  // namespace calidor
