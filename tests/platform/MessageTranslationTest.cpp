// SDL events become the window messages of Messages.h: key codes, system
// keys, buttons, mouse moves, window events, focus and quit requests.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/linux/SdlEvents.h"

namespace calidor::platform {
namespace {

// Every helper event targets window ID 7, and every key event uses scancode A, so tests can check
// hwnd and the scan-code bits.
SDL_Event KeyEvent(uint32_t type, SDL_Keycode key, uint16_t mod = KMOD_NONE, uint8_t repeat = 0) {
    SDL_Event event{};
    event.key.type = type;
    event.key.windowID = 7;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_SCANCODE_A;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event ButtonEvent(uint32_t type, uint8_t button, uint8_t clicks, int x, int y) {
    SDL_Event event{};
    event.button.type = type;
    event.button.windowID = 7;
    event.button.button = button;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event WindowEvent(uint8_t kind, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.windowID = 7;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

// Records a failure unless the batch holds exactly one message, then returns its first item.
Message Only(const MessageBatch& batch) {
    EXPECT_EQ(batch.count, 1u);
    return batch.items[0];
}

// Left and right modifiers map to one code each. Letters and digits map to their upper-case ASCII
// characters. Function keys count up from VK_F1, so F13 is VK_F1 + 12. Keypad Enter shares
// VK_RETURN, and a key with no mapping gives VK_UNKNOWN.
TEST(VirtualKeys, KeysMapToTheirWindowsCodes) {
    struct Case {
        SDL_Keycode key;
        uint32_t vk;
    } cases[] = {
        {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
        {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_LALT, VK_MENU}, {SDLK_a, 'A'}, {SDLK_z, 'Z'},
        {SDLK_0, '0'}, {SDLK_9, '9'}, {SDLK_F1, VK_F1}, {SDLK_F12, VK_F1 + 11}, {SDLK_F13, VK_F1 + 12},
        {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_SPACE, VK_SPACE},
        {SDLK_KP_0, VK_NUMPAD0}, {SDLK_KP_9, VK_NUMPAD0 + 9}, {SDLK_LEFT, VK_LEFT}, {SDLK_DELETE, VK_DELETE},
        {SDLK_SEMICOLON, VK_OEM_1}, {SDLK_QUOTE, VK_OEM_7}, {SDLK_VOLUMEUP, VK_UNKNOWN},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.key), c.vk) << SDL_GetKeyName(c.key);
}

TEST(MessageTranslation, KeyDownAndUpCarryTheVirtualKeyAndStateBits) {
    SdlEventTranslator translator;
    // The second argument of Translate becomes the message's time field, here 55.
    Message down = Only(translator.Translate(KeyEvent(SDL_KEYDOWN, SDLK_PRINTSCREEN), 55));
    EXPECT_EQ(down.hwnd, 7u);
    EXPECT_EQ(down.message, WM_KEYDOWN);
    EXPECT_EQ(down.wParam, VK_SNAPSHOT);
    EXPECT_EQ(down.time, 55u);
    // In lParam, bits 0 to 15 hold the repeat count (always 1 here), bits 16 to 23 the scan code,
    // bit 30 the previous key state and bit 31 the transition.
    EXPECT_EQ(down.lParam & 0xFFFF, 1);                       // repeat count
    EXPECT_EQ((down.lParam >> 16) & 0xFF, SDL_SCANCODE_A);    // scan code
    EXPECT_EQ(down.lParam & (1L << 30), 0);                   // was up before

    // An SDL repeat flag of 1 means the key was already down, so bit 30 is set.
    Message repeat = Only(translator.Translate(KeyEvent(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT, 1), 0));
    EXPECT_EQ(repeat.message, WM_KEYDOWN);
    EXPECT_EQ(repeat.wParam, VK_SHIFT);
    EXPECT_NE(repeat.lParam & (1L << 30), 0);

    Message up = Only(translator.Translate(KeyEvent(SDL_KEYUP, SDLK_RCTRL), 0));
    EXPECT_EQ(up.message, WM_KEYUP);
    EXPECT_EQ(up.wParam, VK_CONTROL);
    // A key release sets bit 31.
    EXPECT_NE(up.lParam & (1L << 31), 0);
}

// Either Alt key held, or F10 pressed without any modifier, makes a system-key message. Ctrl does
// not.
TEST(MessageTranslation, KeysWithAltAndF10AreSystemKeys) {
    SdlEventTranslator translator;
    EXPECT_EQ(Only(translator.Translate(KeyEvent(SDL_KEYDOWN, SDLK_F4, KMOD_LALT), 0)).message, WM_SYSKEYDOWN);
    EXPECT_EQ(Only(translator.Translate(KeyEvent(SDL_KEYDOWN, SDLK_F10), 0)).message, WM_SYSKEYDOWN);
    EXPECT_EQ(Only(translator.Translate(KeyEvent(SDL_KEYUP, SDLK_x, KMOD_RALT), 0)).message, WM_SYSKEYUP);
    EXPECT_EQ(Only(translator.Translate(KeyEvent(SDL_KEYDOWN, SDLK_x, KMOD_LCTRL), 0)).message, WM_KEYDOWN);
}

// A down event with clicks equal to 2 becomes a double click, while 3 clicks gives a plain down
// again. An up event is always a plain up. The point is packed as x in the low word and y in the
// high word, here 300 and 200.
TEST(MessageTranslation, ButtonsGiveDownUpAndDoubleClickMessagesAtTheirPoint) {
    struct Case {
        uint32_t type;
        uint8_t button, clicks;
        uint32_t message;
    } cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, WM_LBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, WM_LBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, WM_LBUTTONDBLCLK},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, WM_LBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, WM_LBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, WM_RBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, WM_RBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, WM_RBUTTONDBLCLK},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, WM_MBUTTONDOWN},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, WM_MBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 2, WM_MBUTTONDBLCLK},
    };
    SdlEventTranslator translator;
    for (const Case& c : cases) {
        Message msg = Only(translator.Translate(ButtonEvent(c.type, c.button, c.clicks, 300, 200), 0));
        EXPECT_EQ(msg.message, c.message) << int(c.button) << " clicks " << int(c.clicks);
        EXPECT_EQ(LoWord(msg.lParam), 300);
        EXPECT_EQ(HiWord(msg.lParam), 200);
    }
    // Buttons other than left, right and middle yield no message at all.
    EXPECT_EQ(translator.Translate(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 0, 0), 0).count, 0u);
}

TEST(MessageTranslation, MouseMovesPackThePointAndTheButtonsHeld) {
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.windowID = 7;
    event.motion.x = 1279;
    event.motion.y = 1023;
    event.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_MMASK;
    SdlEventTranslator translator;
    Message msg = Only(translator.Translate(event, 0));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    // The point is packed as x | y << 16. For example, 1279 | 1023 << 16 equals 0x03FF04FF.
    EXPECT_EQ(msg.lParam, 1279 | (1023 << 16));
    // The SDL button mask becomes the MK_ flags in wParam.
    EXPECT_EQ(msg.wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON), MK_LBUTTON | MK_MBUTTON);

    event.motion.x = -2;  // outside the window while a button is held: as Windows, the low word wraps
    msg = Only(translator.Translate(event, 0));
    EXPECT_EQ(LoWord(msg.lParam), 0xFFFE);
    // A negative x is stored as its low 16 bits and reads back as -2 when cast to int16_t.
    EXPECT_EQ(int16_t(LoWord(msg.lParam)), -2);
}

// The UTF-8 text is decoded into code points: 'a' takes one byte, U+00E9 two bytes and U+20AC
// three. That gives three WM_CHAR messages, one per code point.
TEST(MessageTranslation, TextBecomesOneCharacterMessagePerCodePoint) {
    SDL_Event event{};
    event.text.type = SDL_TEXTINPUT;
    event.text.windowID = 7;
    std::strcpy(event.text.text, "a\xC3\xA9\xE2\x82\xAC");  // a, e acute, euro sign
    SdlEventTranslator translator;
    MessageBatch batch = translator.Translate(event, 0);
    ASSERT_EQ(batch.count, 3u);
    EXPECT_EQ(batch.items[0].wParam, uintptr_t('a'));
    EXPECT_EQ(batch.items[1].wParam, 0xE9u);
    EXPECT_EQ(batch.items[2].wParam, 0x20ACu);
    for (size_t i = 0; i < batch.count; ++i) EXPECT_EQ(batch.items[i].message, WM_CHAR);
}

// SIZE_CHANGED becomes WM_SIZE with SIZE_RESTORED and the new size packed as 950 and 504.
// MINIMIZED becomes WM_SIZE with SIZE_MINIMIZED, EXPOSED becomes WM_PAINT, and ENTER gives
// nothing.
TEST(MessageTranslation, WindowEventsBecomeWindowMessages) {
    SdlEventTranslator translator;
    Message close = Only(translator.Translate(WindowEvent(SDL_WINDOWEVENT_CLOSE), 0));
    EXPECT_EQ(close.message, WM_CLOSE);
    EXPECT_EQ(close.hwnd, 7u);
    Message size = Only(translator.Translate(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 950, 504), 0));
    EXPECT_EQ(size.message, WM_SIZE);
    EXPECT_EQ(size.wParam, SIZE_RESTORED);
    EXPECT_EQ(size.lParam, MakeLParam(950, 504));
    Message minimized = Only(translator.Translate(WindowEvent(SDL_WINDOWEVENT_MINIMIZED), 0));
    EXPECT_EQ(minimized.message, WM_SIZE);
    EXPECT_EQ(minimized.wParam, SIZE_MINIMIZED);
    EXPECT_EQ(Only(translator.Translate(WindowEvent(SDL_WINDOWEVENT_EXPOSED), 0)).message, WM_PAINT);
    EXPECT_EQ(translator.Translate(WindowEvent(SDL_WINDOWEVENT_ENTER), 0).count, 0u);
}

// A gained focus yields WM_ACTIVATE plus a thread-wide WM_ACTIVATEAPP with hwnd 0 when the program
// had no focus before. A lost focus yields only WA_INACTIVE at once. Whether the program as a
// whole lost focus is decided later, when QueueDrained is called, so a gain that arrives in the
// meantime cancels it.
TEST(MessageTranslation, TheProgramHearsOfFocusOnlyWhenNoneOfItsWindowsKeepsIt) {
    SdlEventTranslator translator;
    MessageBatch gained = translator.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 0);
    ASSERT_EQ(gained.count, 2u);
    EXPECT_EQ(gained.items[0].message, WM_ACTIVATE);
    EXPECT_EQ(gained.items[0].wParam, WA_ACTIVE);
    EXPECT_EQ(gained.items[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(gained.items[1].wParam, 1u);
    EXPECT_EQ(gained.items[1].hwnd, 0u);

    // The focus moves to another of the program's windows: no WM_ACTIVATEAPP.
    EXPECT_EQ(Only(translator.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), 0)).wParam, WA_INACTIVE);
    EXPECT_EQ(Only(translator.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 0)).message, WM_ACTIVATE);
    // The earlier loss was followed by a gain before the drain, so nothing is reported.
    EXPECT_EQ(translator.QueueDrained(0).count, 0u);

    // The focus leaves the program.
    translator.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), 0);
    // Now no gain followed, so the drain reports the program's loss once, and a second drain has
    // nothing left.
    Message lost = Only(translator.QueueDrained(0));
    EXPECT_EQ(lost.message, WM_ACTIVATEAPP);
    EXPECT_EQ(lost.wParam, 0u);
    EXPECT_EQ(translator.QueueDrained(0).count, 0u);
}

// A quit request becomes a thread message, since hwnd is 0.
TEST(MessageTranslation, AQuitRequestEndsTheLoop) {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SdlEventTranslator translator;
    Message quit = Only(translator.Translate(event, 0));
    EXPECT_EQ(quit.message, WM_QUIT);
    EXPECT_EQ(quit.hwnd, 0u);
}

}  // namespace
}  // namespace calidor::platform
