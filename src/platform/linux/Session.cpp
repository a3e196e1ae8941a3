// Starting and ending SDL for the program (see Session.h).
#include "platform/Session.h"

#include <SDL2/SDL.h>
#include <signal.h>

#include "platform/linux/WindowRegistry.h"

namespace calidor::platform {

namespace {

int gSessions = 0;
bool gDisplay = false;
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
    gDisplay = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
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

}  // namespace calidor::platform
