// The message queue and dispatch: order, waiting, wake-ups from other threads,
// SDL input through the real queue, signals, window procedures and the
// default answers.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <csignal>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Session.h"
#include "platform/Window.h"

namespace calidor::platform {
namespace {

// The queue is drained in SetUp and in TearDown, so messages left over from one test cannot be
// read by the next. The session member is built before SetUp runs, so it is already open when the
// first Drain happens.
class MessageLoop : public ::testing::Test {
protected:
    void SetUp() override { Drain(); }
    void TearDown() override { Drain(); }
    // PeekMessage with its default argument removes the message it returns. The loop therefore
    // empties the queue and throws each message away.
    static void Drain() {
        Message msg;
        while (PeekMessage(msg)) {
        }
    }
    // The next message that is not about windows appearing.
    static bool NextInput(Message& msg) {
        // This skips the messages a window makes when it is shown, painted, moved, sized or
        // activated. A test can then see the input it pushed even just after creating a window. It
        // returns false if the queue runs dry before any other message turns up.
        while (PeekMessage(msg))
            if (msg.message != WM_SHOWWINDOW && msg.message != WM_PAINT && msg.message != WM_MOVE &&
                msg.message != WM_SIZE && msg.message != WM_ACTIVATE && msg.message != WM_ACTIVATEAPP)
                return true;
        return false;
    }
    // One platform session is opened for each test and kept for that test's whole life.
    PlatformSession session;
};

// A message-only window that records what its procedure is given.
struct RecordingWindow {
    // The result of RegisterWindowClass is ignored. When two recorders are alive at once, the
    // second registration is refused as a duplicate and the second window uses the class that is
    // already registered.
    RecordingWindow() {
        RegisterWindowClass("Recorder");
        handle = CreateMessageWindow("Recorder", "recorder");
        // The procedure captures this, so a RecordingWindow must stay where it was built. None is
        // copied or moved here.
        SetWindowProc(handle, [this](const Message& msg) -> intptr_t {
            seen.push_back(msg.message);
            // WM_USER answers twice its wParam, so a send with 21 returns 42. Every other message
            // goes to DefWindowProc, so the default behaviours being tested still run.
            return msg.message == WM_USER ? intptr_t(msg.wParam * 2) : DefWindowProc(msg);
        });
    }
    // The window may already be gone after WM_CLOSE. A second DestroyWindow then just returns
    // false, as the class-name test below shows.
    ~RecordingWindow() {
        DestroyWindow(handle);
        UnregisterWindowClass("Recorder");
    }
    WindowHandle handle = 0;
    std::vector<uint32_t> seen;
};

// Passing false to PeekMessage looks at the head of the queue without removing it. Messages made
// by PostMessage carry no native event.
TEST_F(MessageLoop, PostedMessagesComeOutInOrderAndPeekingKeepsThem) {
    PostMessage(0, WM_USER + 1, 10, 20);
    PostMessage(0, WM_USER + 2);
    Message msg;
    ASSERT_TRUE(PeekMessage(msg, false));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_EQ(msg.wParam, 10u);
    EXPECT_EQ(msg.lParam, 20);
    EXPECT_EQ(msg.native, nullptr);
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, WM_USER + 2);
    EXPECT_FALSE(PeekMessage(msg));
}

TEST_F(MessageLoop, WaitingEndsWithAMessagePostedFromAnotherThreadOrTheTimeout) {
    uint32_t start = TimeGetTime();
    EXPECT_FALSE(WaitMessageTimeout(50));
    // The lower bound is 45 rather than 50 to leave some slack for the clock's resolution.
    EXPECT_GE(TimeGetTime() - start, 45u);

    // The poster sleeps 30 ms so that WaitMessage is most likely already blocked when the quit
    // message arrives from the other thread. The 5000 ms bound below only catches a hang.
    std::thread poster([] {
        Sleep(30);
        PostQuitMessage(3);
    });
    start = TimeGetTime();
    WaitMessage();
    EXPECT_LT(TimeGetTime() - start, 5000u);
    poster.join();
    Message msg;
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

// The SDL window ID becomes hwnd, and native points at the SDL event the message was made from.
TEST_F(MessageLoop, SdlInputArrivesAsMessagesWithTheNativeEvent) {
    SDL_Event event{};
    event.key.type = SDL_KEYDOWN;
    event.key.windowID = 12345;
    event.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    Message msg;
    ASSERT_TRUE(NextInput(msg));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, VK_ESCAPE);
    EXPECT_EQ(msg.hwnd, 12345u);
    ASSERT_NE(msg.native, nullptr);
    EXPECT_EQ(static_cast<const SDL_Event*>(msg.native)->key.keysym.sym, SDLK_ESCAPE);
}

// Each signal is raised in this process. The loop then waits up to 100 rounds of 10 ms for the
// WM_QUIT that the handler should queue.
TEST_F(MessageLoop, TerminationSignalsBecomeAQuitMessage) {
    for (int signal : {SIGTERM, SIGINT}) {
        // A signal must not break a call to the X server in the middle.
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        // The installed handler must carry SA_RESTART, so that system calls it interrupts start
        // again instead of failing.
        EXPECT_NE(action.sa_flags & SA_RESTART, 0) << "signal " << signal;
        ASSERT_EQ(std::raise(signal), 0);
        Message msg;
        bool quit = false;
        for (int i = 0; i < 100 && !quit; ++i)
            if (WaitMessageTimeout(10) && PeekMessage(msg)) quit = msg.message == WM_QUIT;
        EXPECT_TRUE(quit) << "signal " << signal;
    }
}

// SendMessage calls the procedure directly and returns its answer. The posted message reaches the
// procedure only through DispatchMessage, whose result here is 5 * 2 = 10.
TEST_F(MessageLoop, DispatchAndSendCallTheWindowProcedure) {
    RecordingWindow window;
    EXPECT_EQ(SendMessage(window.handle, WM_USER, 21), 42);
    PostMessage(window.handle, WM_USER, 5);
    Message msg;
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(DispatchMessage(msg), 10);
    EXPECT_EQ(window.seen, (std::vector<uint32_t>{WM_USER, WM_USER}));
    // Thread messages and messages to windows that are gone reach no one.
    EXPECT_EQ(SendMessage(0, WM_USER, 1), 0);
    EXPECT_EQ(SendMessage(0x7FFFFFF0, WM_USER, 1), 0);
}

TEST_F(MessageLoop, DefaultAnswersCloseTheWindowAndGrantPowerQueries) {
    {
        RecordingWindow window;
        // DefWindowProc turns SC_CLOSE into WM_CLOSE, and the default answer to WM_CLOSE destroys
        // the window, which makes WM_DESTROY.
        SendMessage(window.handle, WM_SYSCOMMAND, SC_CLOSE);  // -> WM_CLOSE -> destroyed
        EXPECT_EQ(window.seen, (std::vector<uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
        EXPECT_FALSE(IsWindow(window.handle));
    }
    {
        RecordingWindow window;
        SendMessage(window.handle, WM_CLOSE);
        // Once WM_CLOSE has destroyed the window, a send to its handle returns 0 instead of the
        // default grant.
        EXPECT_EQ(SendMessage(window.handle, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND), 0);  // gone
    }
    RecordingWindow window;
    // By default a window grants the suspend query by answering 1.
    EXPECT_EQ(SendMessage(window.handle, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND), 1);
}

// Pushes a key event as the keyboard would make it.
void PushKey(uint32_t type, SDL_Keycode key, SDL_Scancode scancode, uint16_t mod = KMOD_NONE) {
    // No windowID is set, so these events are not tied to any window.
    SDL_Event event{};
    event.key.type = type;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

// The modifier bits in each event describe the keys held after that event. IsKeyDown must follow
// those bits message by message, not the live keyboard.
TEST_F(MessageLoop, KeysReadAsHeldAsOfTheMessageBeingHandled) {
    // Everything is queued before the first message is taken, as with a fast
    // typist: the state must follow the messages, not the keyboard.
    PushKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    // KMOD_SHIFT covers both Shift keys, because left Shift is still held when right Shift goes
    // down.
    PushKey(SDL_KEYDOWN, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_SHIFT);
    // After left Shift is released only KMOD_RSHIFT remains, so Shift still reads as held.
    PushKey(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_RSHIFT);
    PushKey(SDL_KEYDOWN, SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_RSHIFT);
    PushKey(SDL_KEYUP, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT);
    struct Step {
        uint32_t message;
        bool shift, snapshot;
    } steps[] = {
        {WM_KEYDOWN, true, false},  // left Shift down
        {WM_KEYDOWN, true, false},  // right Shift down
        {WM_KEYUP, true, false},    // left Shift up: the right one still holds
        {WM_KEYDOWN, true, true},   // Print Screen with Shift
        {WM_KEYUP, false, true},    // right Shift up
    };
    for (const Step& step : steps) {
        Message msg;
        ASSERT_TRUE(NextInput(msg));
        EXPECT_EQ(msg.message, step.message);
        // VK_SHIFT reads as down while either Shift key is held as of the message being handled.
        EXPECT_EQ(IsKeyDown(VK_SHIFT), step.shift);
        EXPECT_EQ(IsKeyDown(VK_SNAPSHOT), step.snapshot);
        EXPECT_FALSE(IsKeyDown(VK_CONTROL));
    }
    // Drain takes the Print Screen release off the queue, which brings the key state up to date.
    PushKey(SDL_KEYUP, SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN);
    Drain();
    EXPECT_FALSE(IsKeyDown(VK_SNAPSHOT));
}

// Alt down and Alt up are both queued before the first message is taken. While WM_SYSKEYDOWN for
// Alt is being handled, Alt still counts as held. So an F4 sent then makes DefWindowProc raise
// SC_CLOSE, which closes the window.
TEST_F(MessageLoop, AltF4ClosesTheWindowByDefault) {
    RecordingWindow window;
    PushKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    PushKey(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT);  // already released on the keyboard
    Message msg;
    ASSERT_TRUE(NextInput(msg));
    EXPECT_EQ(msg.message, WM_SYSKEYDOWN);
    SendMessage(window.handle, WM_SYSKEYDOWN, VK_F4);
    EXPECT_EQ(window.seen, (std::vector<uint32_t>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    Drain();
    // After Drain has handled the Alt release, Alt is up again. F4 now yields only the
    // WM_SYSKEYDOWN it was sent.
    RecordingWindow other;
    SendMessage(other.handle, WM_SYSKEYDOWN, VK_F4);  // F4 alone does nothing
    EXPECT_EQ(other.seen, std::vector<uint32_t>{WM_SYSKEYDOWN});
}

TEST_F(MessageLoop, ADisabledWindowGetsNoInput) {
    // This test needs a display, because it makes a real top-level window.
    ASSERT_TRUE(PlatformSession::HasDisplay());
    WindowOptions options;
    options.title = "input";
    WindowHandle window = CreateTopLevelWindow(options);
    // The messages made while creating and showing the window are discarded so they cannot be
    // mistaken for the input below.
    Drain();
    SDL_Event key{};
    key.key.type = SDL_KEYDOWN;
    // A window handle and its SDL window ID are the same number, which is why hwnd is compared
    // with window further down.
    key.key.windowID = uint32_t(window);
    key.key.keysym.sym = SDLK_SPACE;
    SDL_Event close{};
    close.window.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = uint32_t(window);

    EnableWindow(window, false);
    EXPECT_FALSE(IsWindowEnabled(window));
    SDL_PushEvent(&key);
    SDL_PushEvent(&close);
    Message msg;
    // The key event was pushed first, yet the first input message is WM_CLOSE, so the key was
    // dropped while the window was disabled.
    ASSERT_TRUE(NextInput(msg));
    EXPECT_EQ(msg.message, WM_CLOSE);  // window messages still come

    EnableWindow(window, true);
    SDL_PushEvent(&key);
    ASSERT_TRUE(NextInput(msg));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(msg.hwnd, window);
    DestroyWindow(window);
}

// A class name matches without regard to case. Creating a window of an unknown class returns
// handle 0. A class cannot be unregistered while one of its windows exists, and neither a window
// nor a class can be removed twice.
TEST_F(MessageLoop, WindowClassesAreNamedOnceAndOutliveTheirWindows) {
    EXPECT_EQ(CreateMessageWindow("NoSuchClass", "x"), 0u);
    ASSERT_TRUE(RegisterWindowClass("Twice"));
    EXPECT_FALSE(RegisterWindowClass("TWICE"));  // names ignore case
    WindowHandle window = CreateMessageWindow("twice", "x");
    ASSERT_NE(window, 0u);
    EXPECT_FALSE(UnregisterWindowClass("Twice"));  // a window of it lives
    ShowWindow(window, true);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterWindowClass("Twice"));
    EXPECT_FALSE(UnregisterWindowClass("Twice"));
}

}  // namespace
}  // namespace calidor::platform
