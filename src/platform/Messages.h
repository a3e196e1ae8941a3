// Window messages in the Windows vocabulary (message numbers, virtual-key
// codes, power-broadcast codes) and the message queue and dispatch around them.
#pragma once

#include <cstdint>
#include <functional>

namespace calidor::platform {

// A window as the message system knows it; 0 is "no window". On Linux a
// window that SDL made or wraps has its SDL window id as handle, and a
// message-only window (Window.h) one from a private range above 0x40000000.
using WindowHandle = uintptr_t;

// --- Message numbers ---
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;  // wParam SIZE_*, lParam width | height << 16
inline constexpr uint32_t WM_ACTIVATE = 0x0006;  // wParam WA_*
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;  // wParam exit code; never dispatched
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;  // wParam 1 shown, 0 hidden
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;  // thread message: wParam 1 the program gained focus, 0 lost it
inline constexpr uint32_t WM_KEYDOWN = 0x0100;  // wParam virtual key, lParam repeat/scan/previous-state bits
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;  // wParam a Unicode code point of typed text
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;  // a key pressed with Alt held, or F10
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;  // wParam SC_*
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;  // wParam MK_*, lParam x | y << 16 (client coordinates)
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;  // high word of wParam: signed delta, 120 a notch
inline constexpr uint32_t WM_POWERBROADCAST = 0x0218;  // wParam PBT_*
inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_APP = 0x8000;

// WM_SIZE kinds.
inline constexpr uintptr_t SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// WM_ACTIVATE states.
inline constexpr uintptr_t WA_INACTIVE = 0, WA_ACTIVE = 1;

// WM_SYSCOMMAND commands.
inline constexpr uintptr_t SC_CLOSE = 0xF060;
inline constexpr uintptr_t SC_SCREENSAVE = 0xF140;
inline constexpr uintptr_t SC_MONITORPOWER = 0xF170;

// WM_POWERBROADCAST events.
inline constexpr uintptr_t PBT_APMQUERYSUSPEND = 0;
inline constexpr uintptr_t PBT_APMQUERYSTANDBY = 1;
inline constexpr uintptr_t PBT_APMSUSPEND = 4;
inline constexpr uintptr_t PBT_APMSTANDBY = 5;
inline constexpr uintptr_t PBT_APMRESUMECRITICAL = 6;
inline constexpr uintptr_t PBT_APMRESUMESUSPEND = 7;
inline constexpr uintptr_t PBT_APMRESUMESTANDBY = 8;
// A window's answer that refuses a suspend or stand-by query.
inline constexpr intptr_t BROADCAST_QUERY_DENY = 0x424D5144;

// Mouse-message key flags (wParam of mouse messages).
inline constexpr uintptr_t MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08,
                           MK_MBUTTON = 0x10;

// --- Virtual-key codes (letters and digits are their upper-case ASCII codes) ---
inline constexpr uint32_t VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04;
inline constexpr uint32_t VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12;  // VK_MENU: Alt
inline constexpr uint32_t VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20;
inline constexpr uint32_t VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
inline constexpr uint32_t VK_SNAPSHOT = 0x2C;  // Print Screen
inline constexpr uint32_t VK_INSERT = 0x2D, VK_DELETE = 0x2E;
inline constexpr uint32_t VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D;
inline constexpr uint32_t VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
                          VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F;
inline constexpr uint32_t VK_F1 = 0x70, VK_F4 = 0x73, VK_F10 = 0x79;
inline constexpr uint32_t VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;
inline constexpr uint32_t VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
                          VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB,
                          VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE;
// A key that has no code of its own.
inline constexpr uint32_t VK_UNKNOWN = 0xFF;

// The low and high unsigned 16-bit halves of a message parameter, and the
// parameter made of two halves.
constexpr uint16_t LoWord(intptr_t value) { return uint16_t(uintptr_t(value) & 0xFFFF); }
constexpr uint16_t HiWord(intptr_t value) { return uint16_t((uintptr_t(value) >> 16) & 0xFFFF); }
constexpr intptr_t MakeLParam(int low, int high) {
    return intptr_t((uint32_t(uint16_t(low))) | (uint32_t(uint16_t(high)) << 16));
}

struct Message {
    WindowHandle hwnd = 0;  // 0: a message to the thread (the application), not to a window
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;  // the multimedia clock (Clock.h) when the message was made
    // The native event the message was translated from (an SDL_Event on
    // Linux), valid until the next message is fetched; nullptr for posted
    // messages. Only platform code may look at it (toolkits that want the raw
    // input, such as the dialogs' drawing layer).
    const void* native = nullptr;
};

// A window procedure: answers one message sent or dispatched to its window.
using WindowProc = std::function<intptr_t(const Message&)>;

// --- The queue ---
// Takes the next message, if any, without waiting; false when the queue is
// empty. Posted messages come first, then input and window events in order.
// With remove false the message stays first in the queue.
bool PeekMessage(Message& msg, bool remove = true);
// Blocks until the queue holds a message (returns at once when it does).
void WaitMessage();
// Waits at most `milliseconds` for a message; true when one is queued.
bool WaitMessageTimeout(uint32_t milliseconds);
// Appends a message; safe from any thread, and wakes a waiting WaitMessage.
void PostMessage(WindowHandle hwnd, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Posts WM_QUIT with the exit code: the application's loop ends when it takes it.
void PostQuitMessage(int exitCode);
// Whether a request to end the program waits in the queue (a WM_QUIT, or
// SIGTERM or SIGINT received meanwhile); looks without taking anything.
bool QuitRequested();

// --- Dispatch ---
// Gives the window's procedure the message (or DefWindowProc when the window
// has none) and returns its answer; thread messages (hwnd 0) return 0.
intptr_t DispatchMessage(const Message& msg);
// Calls the window's procedure at once, as DispatchMessage does.
intptr_t SendMessage(WindowHandle hwnd, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// The default answer: WM_CLOSE destroys a window made by Window.h,
// WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE, Alt+F4 sends SC_CLOSE, a suspend
// query is allowed; everything else is answered 0.
intptr_t DefWindowProc(const Message& msg);
// Installs (or, with an empty procedure, removes) the procedure of a window.
void SetWindowProc(WindowHandle hwnd, WindowProc proc);

// --- Input state ---
// Whether the key (a VK_ code; Shift, Control and Alt count either side) was
// held down when the message being handled was made: the state follows the
// key messages taken from the queue, not the keyboard of this instant.
bool IsKeyDown(uint32_t virtualKey);

}  // namespace calidor::platform
