// The platform's start and end: the window system and the event queue live
// while a PlatformSession does.
#pragma once

namespace calidor::platform {

// Starts the event queue and, where a display is reachable, the window system;
// sessions nest, and the last one to end shuts both down (destroying any
// window still open). Without a display, windows cannot be made but messages,
// settings and everything else work.
class PlatformSession {
public:
    PlatformSession();
    ~PlatformSession();
    PlatformSession(const PlatformSession&) = delete;
    PlatformSession& operator=(const PlatformSession&) = delete;

    // Whether windows can be shown (a display was reachable).
    static bool HasDisplay();
    // Why no display could be opened ("" when one was).
    static const char* DisplayError();
};

}  // namespace calidor::platform
