// Starting and ending SDL for the program (see Session.h).
#include "platform/Session.h"

#include <SDL2/SDL.h>

#include "platform/linux/WindowRegistry.h"

namespace calidor::platform {

namespace {

int gSessions = 0;
bool gDisplay = false;
uint32_t gWakeEvent = 0;

}  // namespace

uint32_t WakeEventType() { return gWakeEvent; }

PlatformSession::PlatformSession() {
    if (gSessions++ > 0) return;
    // Closing the last window is a WM_CLOSE for its owner to decide on, not
    // a request to end the program; and the screen saver of the desktop is
    // left alone unless the program asks to keep the display awake (Power.h).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The event queue also turns SIGINT and SIGTERM into a quit request.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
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
