// What the WGL files share: the device-context record.
#pragma once

#include "platform/GLPlatform.h"
#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

struct GLDeviceContext {
    HWND window = nullptr;
    HDC hdc = nullptr;
};

// A window of the OpenGL class (its own device context) for the platform's
// use; `style` and `exStyle` as CreateWindowEx takes them, `bounds` its
// client area in screen (or the parent's) coordinates.
HWND CreateGLClassWindow(DWORD style, DWORD exStyle, HWND parent, const WindowBounds& bounds, const std::string& title);

}  // namespace calidor::platform
