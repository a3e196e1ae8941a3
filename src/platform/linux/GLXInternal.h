// What the GLX files share: the device-context record and an X error trap.
#pragma once

#include <X11/Xlib.h>

#include "platform/GLPlatform.h"

namespace calidor::platform {

struct GLDeviceContext {
    Display* display = nullptr;
    ::Window window = 0;
    int screen = 0;
    // The format chosen with SetPixelFormat; X fixes the visual at window
    // creation, so this is only a record of the choice.
    int formatNumber = 0;
};

// Turns X protocol errors raised by the calls in its scope into a flag
// instead of Xlib's default handler, which would end the process.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    // Waits for the server to answer everything sent so far, then tells
    // whether an error arrived in this scope.
    bool Failed();

private:
    static int Handler(Display* display, XErrorEvent* event);
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
    bool outerFailed_ = false;
};

}  // namespace calidor::platform
