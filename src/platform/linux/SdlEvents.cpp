// SDL events as window messages (see SdlEvents.h).
#include "platform/linux/SdlEvents.h"

#include <utility>

namespace calidor::platform {

namespace {

// Pairs an SDL key code with the virtual-key code that stands for it; VirtualKeyOf searches
// kKeyTable, a list of these, from start to end.
struct KeyCode {
    SDL_Keycode key;
    uint32_t vk;
};

// Keys whose code is not derived from a range below.
constexpr KeyCode kKeyTable[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB}, {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU}, {SDLK_RALT, VK_MENU}, {SDLK_PAUSE, VK_PAUSE}, {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE}, {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END}, {SDLK_HOME, VK_HOME}, {SDLK_LEFT, VK_LEFT}, {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT}, {SDLK_DOWN, VK_DOWN}, {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE}, {SDLK_LGUI, VK_LWIN}, {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS}, {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL}, {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS}, {SDLK_COMMA, VK_OEM_COMMA}, {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2}, {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5}, {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
};

// Position i holds the SDL code of keypad digit i, so VirtualKeyOf returns VK_NUMPAD0 + i for it;
// SDLK_KP_7 sits at index 7 and gives VK_NUMPAD0 + 7.
constexpr SDL_Keycode kKeypadDigits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                         SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

// Fills every field the translator uses; hwnd receives the SDL window ID as it stands, and 0 is
// passed for messages addressed to the program rather than to a window (WM_ACTIVATEAPP, WM_QUIT).
Message Make(WindowHandle hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t time) {
    Message msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = time;
    return msg;
}

// The MK_ flags of a mouse message: buttons held and Shift/Control.
uintptr_t MouseKeyFlags(uint32_t buttons) {
    uintptr_t flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
    // Shift and Control come from SDL's modifier state at the time of translation, not from the
    // event, while the button bits come from whatever mask the caller passes (the motion event's
    // state or SDL_GetMouseState).
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) flags |= MK_SHIFT;
    if (mod & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

void TranslateKey(const SDL_KeyboardEvent& key, uint32_t time, MessageBatch& out) {
    // A key with no virtual-key code still produces a message, with VK_UNKNOWN as wParam.
    uint32_t vk = VirtualKeyOf(key.keysym.sym);
    // As on Windows: a key with Alt held (and Alt itself, and F10) is a
    // system key, which menus and Alt+F4 react to.
    bool system = (key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU || vk == VK_F10;
    bool down = key.type == SDL_KEYDOWN;
    uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // lParam: repeat count 1, scan code in bits 16-23, bit 30 "was down
    // before" (a repeat or a release), bit 31 "is being released".
    uint32_t lParam = 1 | ((uint32_t(key.keysym.scancode) & 0xFF) << 16);
    // A first press sets neither bit 30 nor bit 31, an auto-repeat sets bit 30 only, and a release
    // sets both; releasing scan code 4 gives 1 | 4<<16 | 1<<30 | 1<<31 = 0xC0040001.
    if (!down || key.repeat) lParam |= 1u << 30;
    if (!down) lParam |= 1u << 31;
    out.Add(Make(key.windowID, message, vk, intptr_t(lParam), time));
}

void TranslateText(const SDL_TextInputEvent& text, uint32_t time, MessageBatch& out) {
    // One WM_CHAR per code point of the UTF-8 text; a broken sequence is skipped.
    const auto* p = reinterpret_cast<const unsigned char*>(text.text);
    while (*p) {
        uint32_t code = *p;
        // The lead byte gives the count of continuation bytes: 0xxxxxxx none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three; anything else, such as a stray continuation byte, gives -1
        // and only that one byte is dropped.
        int extra = code < 0x80 ? 0 : (code >> 5) == 0x6 ? 1 : (code >> 4) == 0xE ? 2 : (code >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            ++p;
            continue;
        }
        // Keeps the payload bits of the lead byte: 0x7F for ASCII, otherwise 0x3F >> extra, which
        // is 0x1F, 0x0F or 0x07; for C3 A9, C3 & 0x1F = 0x03, then (0x03 << 6) | (0xA9 & 0x3F) =
        // 0xE9.
        code &= extra == 0 ? 0x7F : (0x3F >> extra);
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // A byte that is not a continuation byte breaks out before ++p, so it is read again as
            // the next lead byte; the terminating NUL also fails this test, so p never moves past
            // the end of the text.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            code = (code << 6) | (*p & 0x3F);
        }
        // lParam 1 is a repeat count of one; MessageBatch::Add drops any characters beyond the
        // batch's 32 slots.
        if (ok) out.Add(Make(text.windowID, WM_CHAR, code, 1, time));
    }
}

void TranslateButton(const SDL_MouseButtonEvent& button, uint32_t time, MessageBatch& out) {
    // Down, up and double-click messages of the left, right and middle buttons.
    static constexpr std::pair<uint8_t, uint32_t> kButtons[] = {
        {SDL_BUTTON_LEFT, WM_LBUTTONDOWN}, {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN}, {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN}};
    // A button other than left, right or middle matches no entry and produces no message.
    for (auto [sdlButton, downMessage] : kButtons) {
        if (button.button != sdlButton) continue;
        uint32_t message = downMessage;                       // WM_xBUTTONDOWN
        // The message codes are used as consecutive: down, up at +1, double-click at +2.
        if (button.type == SDL_MOUSEBUTTONUP) message += 1;   // WM_xBUTTONUP
        else if (button.clicks >= 2 && button.clicks % 2 == 0) message += 2;  // WM_xBUTTONDBLCLK
        // clicks counts presses in quick succession, so the 2nd, 4th and so on become
        // double-clicks and the 3rd a plain down: a triple click gives down, double-click, down.
        out.Add(Make(button.windowID, message, MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr)),
                     MakeLParam(button.x, button.y), time));
    }
}

// The maximize and restore events carry no size, so the window's current size is asked of SDL; an
// ID that names no window gives 0 by 0.
intptr_t WindowSizeParam(uint32_t windowId) {
    int width = 0, height = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &width, &height);
    return MakeLParam(width, height);
}

}  // namespace

// Ranges are tried first, then the keypad digits, then the table; letters become upper-case ASCII
// codes, so SDLK_q gives 'Q'.
uint32_t VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return uint32_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint32_t('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + uint32_t(key - SDLK_F1);
    // F13 to F24 continue after VK_F1 + 11 (F12): SDLK_F15 gives VK_F1 + 14.
    if (key >= SDLK_F13 && key <= SDLK_F24) return VK_F1 + 12 + uint32_t(key - SDLK_F13);
    for (uint32_t i = 0; i < 10; ++i)
        if (kKeypadDigits[i] == key) return VK_NUMPAD0 + i;
    for (const KeyCode& entry : kKeyTable)
        if (entry.key == key) return entry.vk;
    return VK_UNKNOWN;
}

MessageBatch SdlEventTranslator::Translate(const SDL_Event& event, uint32_t time) {
    MessageBatch out;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, time, out);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text, time, out);
        break;
    case SDL_MOUSEMOTION:
        out.Add(Make(event.motion.windowID, WM_MOUSEMOVE, MouseKeyFlags(event.motion.state),
                     MakeLParam(event.motion.x, event.motion.y), time));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button, time, out);
        break;
    case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        // The pointer position and held buttons are taken from SDL's current mouse state, since
        // the wheel event's own values are scroll amounts.
        uint32_t buttons = SDL_GetMouseState(&x, &y);
        // One notch is 120 units, negated when SDL reports the direction as flipped; two notches
        // up give 240, stored as a signed 16-bit value in the high half of wParam, with the MK_
        // flags in the low half.
        int delta = event.wheel.y * 120;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        out.Add(Make(event.wheel.windowID, WM_MOUSEWHEEL,
                     MouseKeyFlags(buttons) | (uintptr_t(uint16_t(int16_t(delta))) << 16), MakeLParam(x, y), time));
        break;
    }
    case SDL_WINDOWEVENT: {
        const SDL_WindowEvent& w = event.window;
        switch (w.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.Add(Make(w.windowID, WM_CLOSE, 0, 0, time));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // data1 and data2 carry the new width and height.
            out.Add(Make(w.windowID, WM_SIZE, SIZE_RESTORED, MakeLParam(w.data1, w.data2), time));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.Add(Make(w.windowID, WM_SIZE, SIZE_MINIMIZED, 0, time));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            out.Add(Make(w.windowID, WM_SIZE, SIZE_MAXIMIZED, WindowSizeParam(w.windowID), time));
            break;
        case SDL_WINDOWEVENT_RESTORED:
            out.Add(Make(w.windowID, WM_SIZE, SIZE_RESTORED, WindowSizeParam(w.windowID), time));
            break;
        case SDL_WINDOWEVENT_MOVED:
            // data1 and data2 carry the new position.
            out.Add(Make(w.windowID, WM_MOVE, 0, MakeLParam(w.data1, w.data2), time));
            break;
        case SDL_WINDOWEVENT_SHOWN:
            out.Add(Make(w.windowID, WM_SHOWWINDOW, 1, 0, time));
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            out.Add(Make(w.windowID, WM_SHOWWINDOW, 0, 0, time));
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            out.Add(Make(w.windowID, WM_PAINT, 0, 0, time));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.Add(Make(w.windowID, WM_ACTIVATE, WA_ACTIVE, 0, time));
            // A gain cancels any pending loss, so focus moving between two of the program's
            // windows (lost, then gained before the queue drains) produces no WM_ACTIVATEAPP at
            // all.
            lostPending_ = false;
            if (!active_) {
                active_ = true;
                // Only the change from inactive to active is reported, once, addressed to hwnd 0.
                out.Add(Make(0, WM_ACTIVATEAPP, 1, 0, time));
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.Add(Make(w.windowID, WM_ACTIVATE, WA_INACTIVE, 0, time));
            // The focus may be moving to another of our windows: decide once
            // the events waiting now have been seen.
            lostPending_ = true;
            break;
        default:
            break;
        }
        break;
    }
    case SDL_QUIT:
        // SIGINT, SIGTERM or the session ending: the program is asked to end.
        out.Add(Make(0, WM_QUIT, 0, 0, time));
        break;
    default:
        break;
    }
    return out;
}

// Must be called after the waiting events have gone through Translate; a loss still pending then
// means no other window of the program took the focus, and WM_ACTIVATEAPP 0 is produced once, only
// if the program was active.
MessageBatch SdlEventTranslator::QueueDrained(uint32_t time) {
    MessageBatch out;
    if (lostPending_) {
        lostPending_ = false;
        if (active_) {
            active_ = false;
            out.Add(Make(0, WM_ACTIVATEAPP, 0, 0, time));
        }
    }
    return out;
}

}  // namespace calidor::platform
