// Starting and ending SDL for the program (see Session.h).
#include "platform/Session.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "platform/linux/WindowRegistry.h"

namespace calidor::platform {

namespace {

int gSessions = 0;
bool gDisplay = false;
std::string gDisplayError;
uint32_t gWakeEvent = 0;

// SDL's SIGINT and SIGTERM handlers are installed without SA_RESTART, so
// the signal would break a read or write of the X connection in the middle,
// which Xlib takes for a lost server and ends the process. Calls go on after
// the handler; the event wait still wakes, as SDL waits without restarting.
void RestartCallsAfterSignals() {
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) != 0) continue;
        if (action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN) continue;
        action.sa_flags |= SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

// SDL ends a wait for events by sending a client message to one of its
// windows. When that window is destroyed meanwhile (a preview whose host
// window went), the server's refusal is read only when SDL closes that
// connection at the end, under the error handler that was in force when SDL
// started, and Xlib's default would end the process there. A message to a
// window that is gone means nothing: that error is ignored, every other goes
// to the handler that was there before.
XErrorHandler gHandlerBefore = nullptr;
int IgnoreMessagesToGoneWindows(Display* display, XErrorEvent* event) {
    if (event->request_code == X_SendEvent && event->error_code == BadWindow) return 0;
    return gHandlerBefore != nullptr ? gHandlerBefore(display, event) : 0;
}

}  // namespace

uint32_t WakeEventType() { return gWakeEvent; }

PlatformSession::PlatformSession() {
    if (gSessions++ > 0) return;
    // Closing the last window is a WM_CLOSE for its owner to decide on, not
    // a request to end the program; and the screen saver of the desktop is
    // left alone unless the program asks to keep the display awake (Power.h).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A window filled with FillWindow is drawn straight through X, never
    // through an OpenGL renderer of SDL's own: OpenGL belongs to the
    // rendering context alone.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The event queue also turns SIGINT and SIGTERM into a quit request.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    RestartCallsAfterSignals();
    // The windows live on X (GLX draws into them): SDL must not fall back to
    // a driver without a screen, so a display that cannot be opened is
    // reported as such. SDL_VIDEODRIVER still overrides this.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (gHandlerBefore == nullptr) gHandlerBefore = XSetErrorHandler(IgnoreMessagesToGoneWindows);
    gDisplay = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    gDisplayError = gDisplay ? "" : SDL_GetError();
    gWakeEvent = SDL_RegisterEvents(1);
}

PlatformSession::~PlatformSession() {
    if (--gSessions > 0) return;
    DestroyAllWindows();
    if (gDisplay) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    gDisplay = false;
}

bool PlatformSession::HasDisplay() { return gDisplay; }

const char* PlatformSession::DisplayError() { return gDisplayError.c_str(); }

}  // namespace calidor::platform
