// What the output windows and the display-mode service share: the full-screen
// window that holds a display mode of ours while it exists.
#pragma once

#include <SDL2/SDL.h>

namespace calidor::platform {

// The SDL mode asked for with SetDisplayMode; false when none differs from
// the desktop's.
bool RequestedSdlDisplayMode(SDL_DisplayMode& mode);
// A full-screen window that has switched the display into the requested
// mode; restoring the desktop's mode goes through it.
void NoteModeWindow(SDL_Window* window);
// The window is going: SDL gives the desktop's mode back with it.
void ForgetModeWindow(SDL_Window* window);

}  // namespace calidor::platform
