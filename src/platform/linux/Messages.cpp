// The message queue on Linux: messages posted by the program come first, then
// SDL's events translated into messages; dispatch calls the window's procedure.
#include "platform/Messages.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/linux/PowerInternal.h"
#include "platform/linux/SdlEvents.h"
#include "platform/linux/WindowRegistry.h"

namespace calidor::platform {

namespace {

// Messages posted with PostMessage; any thread may add to it.
struct PostedQueue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<Message> messages;
};

PostedQueue& Posted() {
    static PostedQueue queue;
    return queue;
}

// Messages translated from SDL events, waiting to be taken (message-loop thread only).
struct InputQueue {
    SdlEventTranslator translator;
    std::deque<Message> messages;
    SDL_Event current{};  // the event the waiting messages came from
};

InputQueue& Input() {
    static InputQueue queue;
    return queue;
}

bool EventsRunning() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

bool IsInputMessage(uint32_t message) {
    return (message >= WM_KEYDOWN && message <= WM_SYSKEYUP) ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

// A disabled window gets no keyboard or mouse input, as on Windows.
bool Deliverable(const Message& msg) {
    if (msg.hwnd == 0 || !IsInputMessage(msg.message)) return true;
    WindowRecord* record = WindowRegistry::Instance().Find(msg.hwnd);
    return record == nullptr || record->enabled;
}

void AddTranslated(InputQueue& input, const MessageBatch& batch) {
    for (size_t i = 0; i < batch.count; ++i) {
        Message msg = batch.items[i];
        if (msg.message != WM_QUIT) msg.native = &input.current;
        if (Deliverable(msg)) input.messages.push_back(msg);
    }
}

// Translates waiting SDL events until at least one message results.
void PumpEvents(InputQueue& input) {
    if (!EventsRunning()) return;
    // Pump, then take events one by one: SDL_PollEvent would stop at the
    // marker that its own pumping leaves and report an empty queue too soon.
    SDL_PumpEvents();
    SDL_Event event;
    while (input.messages.empty() && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (event.type == WakeEventType()) continue;
        input.current = event;
        AddTranslated(input, input.translator.Translate(input.current, TimeGetTime()));
    }
    if (input.messages.empty()) AddTranslated(input, input.translator.QueueDrained(TimeGetTime()));
}

// The keys held down as far as the messages taken so far tell (the state a
// message's handler expects, not the keyboard's state of this instant), by
// the scan code in bits 16-23 of a key message.
struct KeyState {
    std::array<bool, 256> down{};
    std::array<uint32_t, 256> virtualKey{};
};

KeyState& Keys() {
    static KeyState keys;
    return keys;
}

void NoteKey(const Message& msg) {
    bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if (!down && !up) return;
    size_t scan = (uintptr_t(msg.lParam) >> 16) & 0xFF;
    Keys().down[scan] = down;
    Keys().virtualKey[scan] = uint32_t(msg.wParam);
}

bool TakeFront(std::deque<Message>& queue, Message& msg, bool remove) {
    if (queue.empty()) return false;
    msg = queue.front();
    if (remove) {
        queue.pop_front();
        NoteKey(msg);
    }
    return true;
}

}  // namespace

bool PeekMessage(Message& msg, bool remove) {
    {
        std::lock_guard lock(Posted().mutex);
        if (TakeFront(Posted().messages, msg, remove)) return true;
    }
    InputQueue& input = Input();
    if (input.messages.empty()) PumpEvents(input);
    return TakeFront(input.messages, msg, remove);
}

namespace {

// Waits until an event or a posted message may have arrived, at most `milliseconds`.
void WaitOnce(uint32_t milliseconds) {
    if (!EventsRunning()) {
        // Without SDL only posted messages can arrive.
        std::unique_lock lock(Posted().mutex);
        Posted().posted.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                 [] { return !Posted().messages.empty(); });
        return;
    }
    // PostMessage pushes a wake event, so SDL's wait also ends for posted messages.
    SDL_WaitEventTimeout(nullptr, int(std::min<uint32_t>(milliseconds, 0x7FFFFFFF)));
}

}  // namespace

bool WaitMessageTimeout(uint32_t milliseconds) {
    uint32_t start = TimeGetTime();
    Message msg;
    for (;;) {
        if (PeekMessage(msg, false)) return true;
        uint32_t elapsed = TimeGetTime() - start;
        if (elapsed >= milliseconds) return false;
        WaitOnce(milliseconds - elapsed);
    }
}

void WaitMessage() {
    while (!WaitMessageTimeout(60000)) {
    }
}

// A message made now, as PostMessage and SendMessage hand it on.
static Message MakeMessage(WindowHandle hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Message msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = TimeGetTime();
    return msg;
}

void PostMessage(WindowHandle hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Message msg = MakeMessage(hwnd, message, wParam, lParam);
    {
        std::lock_guard lock(Posted().mutex);
        Posted().messages.push_back(msg);
    }
    Posted().posted.notify_all();
    if (EventsRunning()) {
        SDL_Event wake{};
        wake.type = WakeEventType();
        SDL_PushEvent(&wake);
    }
}

void PostQuitMessage(int exitCode) { PostMessage(0, WM_QUIT, uintptr_t(exitCode), 0); }

bool QuitRequested() {
    auto holdsQuit = [](const std::deque<Message>& queue) {
        return std::any_of(queue.begin(), queue.end(), [](const Message& msg) { return msg.message == WM_QUIT; });
    };
    {
        std::lock_guard lock(Posted().mutex);
        if (holdsQuit(Posted().messages)) return true;
    }
    if (holdsQuit(Input().messages)) return true;
    if (!EventsRunning()) return false;
    // Pumping turns a signal received meanwhile into SDL's quit event.
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

intptr_t DispatchMessage(const Message& msg) {
    if (msg.hwnd == 0) return 0;
    WindowRecord* record = WindowRegistry::Instance().Find(msg.hwnd);
    if (record == nullptr) return 0;  // the window is gone
    std::shared_ptr<WindowProc> proc = record->proc;
    intptr_t result = proc && *proc ? (*proc)(msg) : DefWindowProc(msg);
    if (msg.message == WM_POWERBROADCAST) PowerBroadcastDispatched(msg.wParam);
    return result;
}

intptr_t SendMessage(WindowHandle hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DispatchMessage(MakeMessage(hwnd, message, wParam, lParam));
}

intptr_t DefWindowProc(const Message& msg) {
    switch (msg.message) {
    case WM_CLOSE:
        DestroyWindow(msg.hwnd);
        return 0;
    case WM_SYSCOMMAND:
        if ((msg.wParam & 0xFFF0) == SC_CLOSE) SendMessage(msg.hwnd, WM_CLOSE);
        return 0;
    case WM_SYSKEYDOWN:
        if (msg.wParam == VK_F4 && IsKeyDown(VK_MENU)) SendMessage(msg.hwnd, WM_SYSCOMMAND, SC_CLOSE);
        return 0;
    case WM_POWERBROADCAST:
        return 1;  // grant queries
    default:
        return 0;
    }
}

void SetWindowProc(WindowHandle hwnd, WindowProc proc) {
    WindowRecord* record = WindowRegistry::Instance().Find(hwnd);
    if (record == nullptr) return;
    record->proc = proc ? std::make_shared<WindowProc>(std::move(proc)) : nullptr;
}

bool IsKeyDown(uint32_t virtualKey) {
    const KeyState& keys = Keys();
    for (size_t scan = 0; scan < keys.down.size(); ++scan)
        if (keys.down[scan] && keys.virtualKey[scan] == virtualKey) return true;
    return false;
}

}  // namespace calidor::platform
