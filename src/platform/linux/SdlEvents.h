// Translation of SDL events into window messages (keys to virtual-key codes,
// buttons, mouse moves, window events, quit requests).
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstddef>

#include "platform/Messages.h"

namespace calidor::platform {

// The virtual-key code of an SDL key; VK_UNKNOWN for a key without one.
uint32_t VirtualKeyOf(SDL_Keycode key);

// The messages that one event stands for (typed text may be several characters).
struct MessageBatch {
    std::array<Message, 32> items;  // typed text: up to 32 characters per event
    size_t count = 0;
    void Add(const Message& msg) {
        if (count < items.size()) items[count++] = msg;
    }
};

// Keeps what translation needs to remember between events: whether one of the
// program's windows has the focus, so that the program as a whole is told
// when it gains and loses it (WM_ACTIVATEAPP).
class SdlEventTranslator {
public:
    // The messages for the event; `time` stamps them.
    MessageBatch Translate(const SDL_Event& event, uint32_t time);
    // Called when no event is waiting: reports a focus loss that no other of
    // the program's windows took over.
    MessageBatch QueueDrained(uint32_t time);

private:
    bool active_ = false;
    bool lostPending_ = false;
};

}  // namespace calidor::platform
