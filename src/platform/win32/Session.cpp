// The platform's start and end on Windows: the desktop is always there; the
// program's window classes are registered at the start and every window left
// is destroyed at the end.
#include "platform/Session.h"

#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

namespace {
int gSessions = 0;
}

PlatformSession::PlatformSession() {
    if (gSessions++ > 0) return;
    // Coordinates are the screen's pixels, also on a scaled desktop.
    SetProcessDPIAware();
    // The end of a run must not wait on the system's error dialogs.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

PlatformSession::~PlatformSession() {
    if (--gSessions > 0) return;
    DestroyAllWindows();
}

bool PlatformSession::HasDisplay() { return GetDesktopWindow() != nullptr; }

const char* PlatformSession::DisplayError() { return HasDisplay() ? "" : "no desktop"; }

}  // namespace calidor::platform
