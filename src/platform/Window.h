// Top-level windows, message-only windows, window classes, the screen's size
// and the mouse cursor. Each window's messages reach the procedure installed
// with SetWindowProc (Messages.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Messages.h"

namespace calidor::platform {

struct WindowBounds {
    int left = 0, top = 0, width = 0, height = 0;
};

// --- Window classes (names that message-only windows are made from) ---
// Registers a class name; false when a class of that name exists already.
bool RegisterWindowClass(std::string_view className);
// Forgets a class; false when it is unknown or a window of it still exists.
bool UnregisterWindowClass(std::string_view className);

// --- Message-only windows: no picture, only a handle with a procedure ---
// A window of a registered class; 0 when the class is not registered.
WindowHandle CreateMessageWindow(std::string_view className, std::string_view title);

// --- Top-level windows on the screen ---
struct WindowOptions {
    std::string title;
    WindowBounds bounds{0, 0, 640, 480};
    bool centered = true;     // ignore bounds.left/top and centre on the screen
    bool visible = false;     // shown at once
    bool resizable = false;   // otherwise a fixed border
    bool borderless = false;
    bool taskbarButton = true;
    bool topMost = false;     // stays above the other windows
    WindowHandle owner = 0;   // a dialog of this window (the window manager keeps it above its owner)
};
// Creates the window; raises calidor::Error when the window system refuses.
WindowHandle CreateTopLevelWindow(const WindowOptions& options);

// Sends WM_DESTROY to the window's procedure, then destroys the window (of
// either kind) and forgets its procedure. False for an unknown handle.
bool DestroyWindow(WindowHandle hwnd);
// Whether the handle names a living window of this process.
bool IsWindow(WindowHandle hwnd);

void ShowWindow(WindowHandle hwnd, bool visible);
bool IsWindowVisible(WindowHandle hwnd);
// A disabled window receives no keyboard or mouse messages.
void EnableWindow(WindowHandle hwnd, bool enabled);
bool IsWindowEnabled(WindowHandle hwnd);
void SetWindowTitle(WindowHandle hwnd, std::string_view title);
WindowBounds GetWindowBounds(WindowHandle hwnd);
void SetWindowBounds(WindowHandle hwnd, const WindowBounds& bounds);
// Shows or removes the window's button in the desktop's task bar.
void SetTaskbarButton(WindowHandle hwnd, bool visible);
// Fills the whole window with one colour (0xRRGGBB); for windows that have
// no OpenGL surface.
void FillWindow(WindowHandle hwnd, uint32_t rgb);

// --- Screen and cursor ---
// The primary screen's width and height in pixels (640 x 480 without one).
WindowBounds ScreenBounds();
void ShowCursor(bool visible);

// The busy cursor over the program's windows while this lives; the default
// cursor comes back when it goes, also when an error ends the work.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Whether the busy cursor shows now.
    static bool Shown();

private:
    void* cursor_ = nullptr;  // SDL_Cursor* on Linux; on Windows the cursor it replaced
};

}  // namespace calidor::platform
