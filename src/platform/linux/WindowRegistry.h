// What the Linux back end keeps per window: its procedure, its SDL window (if
// any) and its state. Shared by the message queue and the window service.
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <string>

#include "platform/Messages.h"

namespace calidor::platform {

struct WindowRecord {
    std::shared_ptr<WindowProc> proc;  // shared so that a call survives the procedure's removal
    SDL_Window* sdl = nullptr;         // nullptr for a message-only window
    bool ownsSdl = false;              // destroyed with the record
    bool enabled = true;
    bool visible = false;              // message-only windows keep it here
    bool destroying = false;
    std::string className;             // message-only windows: the upper-cased class
};

// Every window of the process by handle. Used from the message-loop thread only.
class WindowRegistry {
public:
    static WindowRegistry& Instance();

    WindowRecord* Find(WindowHandle hwnd);
    WindowRecord& Add(WindowHandle hwnd);
    void Remove(WindowHandle hwnd);
    std::map<WindowHandle, WindowRecord>& All() { return windows_; }

private:
    std::map<WindowHandle, WindowRecord> windows_;
};

// Registers a window that other platform code made with SDL (an OpenGL
// surface, a child of a foreign window) so that its events become messages
// to its handle; with `owned` it is destroyed by DestroyWindow. Returns the handle.
WindowHandle AdoptSdlWindow(SDL_Window* window, bool owned);
// The SDL window behind a handle, or nullptr.
SDL_Window* SdlWindowOf(WindowHandle hwnd);

// The SDL event type that PostMessage pushes to wake a waiting queue.
uint32_t WakeEventType();
// Destroys every SDL window left (the session is ending); message-only
// windows do not depend on SDL and stay with their owners.
void DestroyAllWindows();

}  // namespace calidor::platform
