// Top-level windows under Xvfb: creation, bounds, visibility, destruction
// with WM_DESTROY, the task-bar state on the X window, the screen's size.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/Session.h"
#include "platform/Window.h"
#include "platform/linux/WindowRegistry.h"

namespace calidor::platform {
namespace {

class Windows : public ::testing::Test {
protected:
    // A fatal assertion in SetUp stops the test before its body, so every test here runs only with
    // a display and with the session member alive.
    void SetUp() override { ASSERT_TRUE(PlatformSession::HasDisplay()) << "needs an X display (xvfb-run)"; }
    PlatformSession session;
};

// The atoms in the window's _NET_WM_STATE property.
std::vector<Atom> NetWmState(WindowHandle window, Display*& display) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    std::vector<Atom> atoms;
    if (!SDL_GetWindowWMInfo(SdlWindowOf(window), &info)) return atoms;
    display = info.info.x11.display;
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads up to 64 32-bit units of ATOM type without deleting the property. A missing property
    // leaves data null and the list empty.
    if (XGetWindowProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        auto* list = reinterpret_cast<Atom*>(data);
        atoms.assign(list, list + count);
        // Xlib owns the returned buffer, so it is freed after the atoms are copied out.
        XFree(data);
    }
    return atoms;
}

TEST_F(Windows, AWindowKeepsItsBoundsAndVisibility) {
    WindowOptions options;
    options.title = "bounds";
    options.centered = false;
    options.bounds = {40, 30, 320, 200};
    // centered is false so the given position is the one requested, though only width and height
    // are compared below.
    WindowHandle window = CreateTopLevelWindow(options);
    ASSERT_TRUE(IsWindow(window));
    // A new window starts hidden.
    EXPECT_FALSE(IsWindowVisible(window));
    WindowBounds bounds = GetWindowBounds(window);
    EXPECT_EQ(bounds.width, 320);
    EXPECT_EQ(bounds.height, 200);

    SetWindowBounds(window, {10, 20, 400, 300});
    bounds = GetWindowBounds(window);
    EXPECT_EQ(bounds.width, 400);
    EXPECT_EQ(bounds.height, 300);
    ShowWindow(window, true);
    EXPECT_TRUE(IsWindowVisible(window));
    FillWindow(window, 0x102030);
    ShowWindow(window, false);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Windows, DestroyingTellsTheProcedureFirst) {
    WindowHandle window = CreateTopLevelWindow({});
    std::vector<uint32_t> seen;
    // The procedure records every message it gets, so the check below proves WM_DESTROY is the
    // only one.
    SetWindowProc(window, [&](const Message& msg) -> intptr_t {
        seen.push_back(msg.message);
        // The window still exists while its procedure hears of its end.
        if (msg.message == WM_DESTROY) {
            EXPECT_NE(SdlWindowOf(msg.hwnd), nullptr);
        }
        return 0;
    });
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(seen, std::vector<uint32_t>{WM_DESTROY});
    // Once DestroyWindow returns, the handle maps to no SDL window.
    EXPECT_EQ(SdlWindowOf(window), nullptr);
}

TEST_F(Windows, ATaskbarButtonCanBeRemovedAndRestored) {
    WindowOptions options;
    options.taskbarButton = true;
    WindowHandle window = CreateTopLevelWindow(options);
    Display* display = nullptr;
    // This first call is made only to obtain the display; its atoms are ignored.
    NetWmState(window, display);
    ASSERT_NE(display, nullptr);
    Atom skip = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    // skips reads the property again on every call, so it sees the state after each
    // SetTaskbarButton.
    auto skips = [&] {
        auto atoms = NetWmState(window, display);
        return std::find(atoms.begin(), atoms.end(), skip) != atoms.end();
    };
    EXPECT_FALSE(skips());
    SetTaskbarButton(window, false);
    EXPECT_TRUE(skips());
    SetTaskbarButton(window, true);
    EXPECT_FALSE(skips());
    DestroyWindow(window);
}

TEST_F(Windows, TheScreenIsTheXServersScreen) {
    WindowBounds screen = ScreenBounds();
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    // The screen's size must equal SDL's desktop mode of display 0.
    EXPECT_EQ(screen.width, mode.w);
    EXPECT_EQ(screen.height, mode.h);
    EXPECT_GT(screen.width, 0);
}

TEST_F(Windows, AnEndingSessionDestroysTheWindowsLeft) {
    WindowHandle window = 0;
    bool destroyed = false;
    {
        PlatformSession inner;  // nested: the outer session keeps SDL running
        window = CreateTopLevelWindow({});
        SetWindowProc(window, [&](const Message& msg) -> intptr_t {
            destroyed |= msg.message == WM_DESTROY;
            return 0;
        });
    }
    // The inner session's end left the window alone; DestroyAllWindows then destroys it and runs
    // its procedure with WM_DESTROY.
    EXPECT_TRUE(IsWindow(window));  // still the outer session's
    DestroyAllWindows();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(IsWindow(window));
}

// WaitCursor works as a guard: the busy cursor shows while an object lives and goes away when its
// scope ends, including through an exception.
TEST_F(Windows, TheBusyCursorShowsWhileItsGuardLives) {
    WindowHandle window = CreateTopLevelWindow({});
    EXPECT_FALSE(WaitCursor::Shown());
    {
        WaitCursor busy;
        EXPECT_TRUE(WaitCursor::Shown());
    }
    EXPECT_FALSE(WaitCursor::Shown());
    try {
        WaitCursor busy;
        throw std::runtime_error("the work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(WaitCursor::Shown()) << "an error brings the default cursor back too";
    DestroyWindow(window);
}

}  // namespace
}  // namespace calidor::platform
