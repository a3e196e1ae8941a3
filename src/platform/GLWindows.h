// Output windows that OpenGL draws into. Each holds its own native window in
// the visual the rendering context asks for (X fixes a window's visual when it
// is made), has a handle in the message system, and its input and window
// events become messages to that handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/GLPlatform.h"
#include "platform/Messages.h"
#include "platform/Window.h"

namespace calidor::platform {

enum class GLWindowKind {
    Child,         // inside one of the program's windows (the settings form's preview)
    ForeignChild,  // inside a window of another program, given by its native id
    FullScreen,    // borderless, top-most, covering `bounds` (a monitor or the whole desktop)
    TopLevel,      // a plain window of its own with a border and a title
};

struct GLWindowOptions {
    GLWindowKind kind = GLWindowKind::TopLevel;
    WindowHandle parent = 0;          // Child: the window it sits in
    unsigned long foreignParent = 0;  // ForeignChild: the native (X) window id
    // Child: position inside the parent and size; FullScreen: desktop
    // coordinates; TopLevel: size (and position unless `centered`).
    // ForeignChild ignores it: the window covers its parent.
    WindowBounds bounds{0, 0, 640, 480};
    bool centered = true;             // TopLevel only
    unsigned long visualId = 0;       // 0: the screen's default visual
    std::string title;                // TopLevel only
    bool visible = false;             // shown at once
    // FullScreen: switch the display into the mode asked for with
    // SetDisplayMode (VideoModes.h), when there is one; the window then
    // covers the primary display.
    bool takeDisplayMode = true;
};

class GLSurfaceWindow {
public:
    // Makes the window; raises calidor::Error when it cannot be made (no
    // display, an unknown visual, a foreign parent that does not exist).
    static std::unique_ptr<GLSurfaceWindow> Create(const GLWindowOptions& options);
    // Destroys the window: DestroyWindow (its procedure gets WM_DESTROY
    // first), then the native window. Safe after the handle was destroyed
    // from elsewhere.
    ~GLSurfaceWindow();
    GLSurfaceWindow(const GLSurfaceWindow&) = delete;
    GLSurfaceWindow& operator=(const GLSurfaceWindow&) = delete;

    WindowHandle Handle() const { return handle_; }
    GLWindowKind Kind() const { return kind_; }
    // A device context on the window, to be freed with ReleaseDeviceContext
    // before the window goes.
    DeviceContext GetDC() const;
    void Show(bool visible);
    bool Visible() const;
    // Position (relative to the parent for child windows) and size.
    void SetBounds(const WindowBounds& bounds);
    WindowBounds Bounds() const;
    // Keeps the window above every other window (the window manager's
    // "above" state) or not.
    void SetTopMost(bool topMost);
    // A foreign child follows its parent's size (looked at no more than five
    // times a second); true when it changed.
    bool FollowParentSize();
    // The native window id (X window), for tests and tools.
    unsigned long NativeWindow() const { return xwindow_; }
    // The native display connection (X Display*).
    void* NativeDisplay() const { return display_; }

private:
    GLSurfaceWindow() = default;
    void Destroy();

    WindowHandle handle_ = 0;
    GLWindowKind kind_ = GLWindowKind::TopLevel;
    void* sdl_ = nullptr;            // SDL_Window*
    void* display_ = nullptr;        // X Display* (SDL's connection)
    unsigned long xwindow_ = 0;
    unsigned long foreignParent_ = 0;
    bool holdsDisplayMode_ = false;  // switched the display into a mode of ours
    uint32_t lastFollow_ = 0;        // when the parent's size was last looked at (ms)
};

// The native size of a foreign window (0 x 0 when it does not exist).
WindowBounds ForeignWindowBounds(unsigned long nativeWindow);

}  // namespace calidor::platform
