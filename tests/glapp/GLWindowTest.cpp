// The output window under Xvfb: full-screen bounds, the four kinds of window
// made, drawn into with a real context and read back, resized, destroyed and
// made again; and the messages the window answers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GLWindow.h"
#include "gl/CustomOpenGL.h"
#include "glapp/GLAppSupport.h"
#include "core/Error.h"
#include "platform/GLWindows.h"
#include "platform/Session.h"
#include "platform/VideoModes.h"
#include "platform/Window.h"

namespace calidor {
namespace {

using platform::WindowBounds;
using test::BackBufferPixel;
using test::PumpUntil;

// Two bounds match only when all four of left, top, width and height are equal; the tests wrap it
// in EXPECT_TRUE and stream their own context, because a failure does not print the bounds
// themselves.
bool SameBounds(const WindowBounds& a, const WindowBounds& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// The rule under test: an index inside the monitor list picks that monitor, and any other index
// gives the union of all monitors.
TEST(FullScreenBounds, AMonitorInsideTheCountElseTheWholeDesktop) {
    const std::vector<WindowBounds> two = {{0, 0, 1920, 1080}, {1920, -100, 1280, 1024}};
    const std::vector<WindowBounds> one = {{0, 0, 1280, 1024}};
    struct Case {
        int monitor;
        const std::vector<WindowBounds>* monitors;
        WindowBounds expected;
    };
    // For the -1 and 2 cases the union of the two monitors runs from left 0 to right max(1920,
    // 1920+1280)=3200, and from top min(0, -100)=-100 to bottom max(1080, -100+1024)=1080, which
    // gives 3200 by 1180 at (0, -100).
    const Case cases[] = {
        {0, &two, {0, 0, 1920, 1080}},
        {1, &two, {1920, -100, 1280, 1024}},
        {-1, &two, {0, -100, 3200, 1180}},  // the virtual desktop: both monitors
        {2, &two, {0, -100, 3200, 1180}},
        {1, &one, {0, 0, 1280, 1024}},      // monitor 1 on a single monitor: the whole desktop
        {0, &one, {0, 0, 1280, 1024}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameBounds(FullScreenBounds(c.monitor, *c.monitors), c.expected)) << "monitor " << c.monitor;
    // An empty monitor list falls back to 640 by 480 at the origin.
    EXPECT_TRUE(SameBounds(FullScreenBounds(0, {}), {0, 0, 640, 480}));
}

// The X parent of a native window.
::Window ParentOf(void* display, unsigned long window) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // XQueryTree's return value is ignored, so parent stays 0 if the query fails; the children
    // array it allocates must go back through XFree even though only the parent is used.
    XQueryTree(static_cast<Display*>(display), window, &root, &parent, &children, &count);
    if (children) XFree(children);
    return parent;
}

// Whether the window asks the window manager for the state (the property
// SDL sets on the window before it is mapped).
bool HasNetWmState(const TGLWindow& window, const char* state) {
    auto* display = static_cast<Display*>(window.Surface()->NativeDisplay());
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Up to 64 atoms of _NET_WM_STATE are read without deleting the property; a window without the
    // property yields no data, so the answer is false.
    if (XGetWindowProperty(display, window.Surface()->NativeWindow(), XInternAtom(display, "_NET_WM_STATE", False), 0,
                           64, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        // XInternAtom with False creates the atom if the server lacks it, so the comparison below
        // never sees an unset atom.
        Atom wanted = XInternAtom(display, state, False);
        auto* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == wanted;
        XFree(data);
    }
    return found;
}

// Member order matters: session is built before gl and window and outlives them. TearDown destroys
// the handle before the members go, so WindowDestroyed can still deactivate a live context.
class OutputWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::PlatformSession::HasDisplay()) << "needs an X display (xvfb-run)";
        // The window is made with the visual the context prefers, so the context can be activated
        // on it; 0 means no usable visual and stops the test.
        visual = gl.PreferredVisualId();
        ASSERT_NE(visual, 0u);
        window.VisualId = visual;
        // Each device context made is recorded; every Show is expected to produce exactly one.
        window.DeviceContextCreated = [this](platform::DeviceContext dc) { created.push_back(dc); };
        window.WindowDestroyed = [this] {
            destroyed++;
            // The context goes while its window still exists.
            gl.Deactivate();
        };
        // Each resize is recorded in order; the resize test polls until the last entry is the
        // wanted size.
        window.Resized = [this](int32_t w, int32_t h) { sizes.push_back({w, h}); };
        // The window asks this to learn whether OpenGL is painting it, which decides the
        // WM_ERASEBKGND answer checked below.
        window.IsContextActive = [this] { return gl.Active(); };
    }
    // This runs even when the test already destroyed the handle itself.
    void TearDown() override { window.DestroyHandle(); }

    // Activates the context on the window, clears to the colour, reads the
    // middle of the window's picture back and presents it.
    std::array<uint8_t, 3> DrawAndRead(float r, float g, float b) {
        gl.Activate(window.DC());
        EXPECT_TRUE(gl.Active()) << gl.ActivationError();
        glViewport(0, 0, window.Width(), window.Height());
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The pixel at the last column and row is read before the swap, because the back buffer's
        // contents are undefined once it has been presented.
        auto rgb = BackBufferPixel(window.Width() - 1, window.Height() - 1);
        gl.SwapBuffers(window.DC());
        return rgb;
    }

    platform::PlatformSession session;
    TCustomOpenGL gl;
    unsigned long visual = 0;
    TGLWindow window;
    std::vector<platform::DeviceContext> created;
    int destroyed = 0;
    std::vector<std::pair<int32_t, int32_t>> sizes;
};

// A window never shown has the default 640 by 480 size, Monitor -1 (the whole desktop under
// FullScreenBounds), no handle and no device context; with no parent it counts as top level.
TEST_F(OutputWindow, StartsAsTheDesignSays) {
    TGLWindow fresh;
    EXPECT_EQ(fresh.Width(), 640);
    EXPECT_EQ(fresh.Height(), 480);
    EXPECT_EQ(fresh.Monitor, -1);
    EXPECT_EQ(fresh.Color, 0u);
    EXPECT_FALSE(fresh.HandleAllocated());
    EXPECT_EQ(fresh.DC(), nullptr);
    EXPECT_EQ(fresh.Placement(), TGLWindowPlacement::wpTopLevel);
}

struct KindCase {
    const char* name;
    TGLWindowPlacement placement;
};

TEST_F(OutputWindow, EveryKindIsMadeDrawnResizedDestroyedAndMadeAgain) {
    // The parents: one of the program's windows, and a foreign X window.
    platform::WindowOptions formOptions;
    formOptions.title = "form";
    formOptions.bounds = {0, 0, 400, 300};
    formOptions.visible = true;
    // The form, 400 by 300 at the origin, is the parent for the child kind and is destroyed only
    // after all kinds have run.
    platform::WindowHandle form = platform::CreateTopLevelWindow(formOptions);
    auto foreign = platform::NativeGLWindow::Create(300, 200);
    ASSERT_TRUE(foreign);
    // The screen bounds are read once and are what the full-screen kind must fill.
    WindowBounds screen = platform::ScreenBounds();

    const KindCase kinds[] = {{"child", TGLWindowPlacement::wpChild},
                              {"foreign child", TGLWindowPlacement::wpForeignChild},
                              {"full screen", TGLWindowPlacement::wpFullScreen},
                              {"top level", TGLWindowPlacement::wpTopLevel}};
    for (const KindCase& kind : kinds) {
        SCOPED_TRACE(kind.name);
        bool fullScreen = kind.placement == TGLWindowPlacement::wpFullScreen;
        // Placement follows from the parent, the parent window and IsFullScreen. Both parents are
        // set on every pass, so a parent left over from the previous kind cannot change the
        // placement; the assert below checks what was derived.
        window.SetParent(kind.placement == TGLWindowPlacement::wpChild ? form : 0);
        window.SetParentWindow(kind.placement == TGLWindowPlacement::wpForeignChild ? foreign->NativeWindow() : 0);
        window.IsFullScreen = [fullScreen] { return fullScreen; };
        window.SetBounds(5, 5, 200, 150);
        ASSERT_EQ(window.Placement(), kind.placement);
        WindowBounds expected{5, 5, 200, 150};
        // A foreign child ignores SetBounds and fills its parent, 300 by 200 at (0, 0).
        if (kind.placement == TGLWindowPlacement::wpForeignChild) expected = {0, 0, 300, 200};
        if (fullScreen) expected = screen;
        // The second round proves the window can be made again after DestroyHandle; the counters
        // are reset so each round counts only its own events.
        for (int round = 0; round < 2; ++round) {
            created.clear();
            destroyed = 0;
            sizes.clear();
            window.Show();
            ASSERT_TRUE(window.HandleAllocated());
            ASSERT_EQ(created.size(), 1u);
            EXPECT_EQ(created[0], window.DC());
            EXPECT_TRUE(platform::IsWindow(window.Handle()));
            EXPECT_TRUE(window.Surface()->Visible());
            EXPECT_EQ(window.Width(), expected.width);
            EXPECT_EQ(window.Height(), expected.height);
            ::Window parent = ParentOf(window.Surface()->NativeDisplay(), window.Surface()->NativeWindow());
            if (kind.placement == TGLWindowPlacement::wpForeignChild) {
                EXPECT_EQ(parent, foreign->NativeWindow());
            }
            if (kind.placement == TGLWindowPlacement::wpChild) {
                WindowBounds inside = window.Surface()->Bounds();
                EXPECT_EQ(inside.left, 5);
                EXPECT_EQ(inside.top, 5);
                EXPECT_NE(parent, DefaultRootWindow(static_cast<Display*>(window.Surface()->NativeDisplay())));
            }
            // Round 0 clears to yellow (255, 255, 0) and round 1 to green (0, 255, 0), so a pixel
            // left over from the first context cannot pass the second check.
            auto rgb = DrawAndRead(round ? 0.0f : 1.0f, 1.0f, 0.0f);
            EXPECT_EQ(rgb, (std::array<uint8_t, 3>{uint8_t(round ? 0 : 255), 255, 0}));

            // A full-screen window keeps the screen's size, so it has no resize step.
            if (!fullScreen) {
                // Resized from where the program would resize it: the form's
                // layout, or the foreign parent itself.
                if (kind.placement == TGLWindowPlacement::wpForeignChild) {
                    foreign->Resize(260, 180);
                } else {
                    window.SetBounds(5, 5, 240, 170);
                }
                bool foreignKind = kind.placement == TGLWindowPlacement::wpForeignChild;
                auto wanted = foreignKind ? std::pair{260, 180} : std::pair{240, 170};
                // Resizes arrive through X events, so the test pumps them until the Resized
                // callback has reported the wanted size.
                EXPECT_TRUE(PumpUntil([&] {
                    window.FollowParent();  // the application does this every frame
                    return !sizes.empty() && sizes.back() == wanted;
                }));
                EXPECT_EQ(window.Width(), wanted.first);
                EXPECT_EQ(window.Height(), wanted.second);
                rgb = DrawAndRead(0, 0, 1);
                EXPECT_EQ(rgb, (std::array<uint8_t, 3>{0, 0, 255}));
                // The parent and the bounds go back to their first sizes so that round 1 expects
                // the same 300 by 200 or 200 by 150.
                if (kind.placement == TGLWindowPlacement::wpForeignChild) foreign->Resize(300, 200);
                window.SetBounds(5, 5, 200, 150);
            }
            platform::WindowHandle old = window.Handle();
            window.DestroyHandle();
            // WindowDestroyed fires exactly once, and because it deactivates gl the context is no
            // longer active.
            EXPECT_EQ(destroyed, 1);
            EXPECT_FALSE(gl.Active());
            EXPECT_FALSE(window.HandleAllocated());
            EXPECT_EQ(window.DC(), nullptr);
            EXPECT_FALSE(platform::IsWindow(old));
        }
    }
    platform::DestroyWindow(form);
}

TEST_F(OutputWindow, FullScreenCoversTheChosenMonitorAndStaysOnTop) {
    window.IsFullScreen = [] { return true; };
    // Index 7 lies outside any monitor list with fewer than eight entries, so it takes the
    // whole-desktop rule; the expected bounds come from the same FullScreenBounds over the
    // monitors the platform reports.
    for (int monitor : {-1, 0, 1, 7}) {
        SCOPED_TRACE(monitor);
        window.Monitor = monitor;
        window.Show();
        WindowBounds wanted = FullScreenBounds(monitor, platform::AllMonitorBounds());
        EXPECT_TRUE(SameBounds(window.Surface()->Bounds(), wanted));
        EXPECT_TRUE(HasNetWmState(window, "_NET_WM_STATE_ABOVE"));  // top-most
        EXPECT_EQ(window.Width(), wanted.width);
        EXPECT_EQ(window.Height(), wanted.height);
        window.DestroyHandle();
    }
}

TEST_F(OutputWindow, AFullScreenWindowGoesWithoutAskingAWindowManagerToLeaveFullScreen) {
    // A mapped window leaves full screen by asking the window manager (a
    // _NET_WM_STATE message to the root window), and SDL then waits up to
    // 100 ms for it to act; a window on its way out has nothing to ask.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // A second connection watches the root for structure changes: it hears children of the root
    // being destroyed, and client messages sent to the root with the substructure masks.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    window.IsFullScreen = [] { return true; };
    window.Show();
    unsigned long native = window.Surface()->NativeWindow();
    // Discarding with True drops every event queued so far, so only events that follow the destroy
    // are counted.
    XSync(display, True);  // what showing it sent
    window.DestroyHandle();
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    int asked = 0;
    bool gone = false;
    // The loop gives up after 5 seconds and sleeps 10 ms whenever nothing is pending, rather than
    // blocking in XNextEvent.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!gone && std::chrono::steady_clock::now() < end) {
        XEvent event;
        if (!XPending(display)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.window == native && event.xclient.message_type == state)
            ++asked;
        // This is reassigned on every event, so the loop ends at this window's DestroyNotify.
        gone = event.type == DestroyNotify && event.xdestroywindow.window == native;
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(asked, 0);
    XCloseDisplay(display);
}

TEST_F(OutputWindow, MessagesFollowTheWindowsRules) {
    window.Show();
    platform::WindowHandle handle = window.Handle();
    // System commands that would close it, start a screen saver or switch
    // the monitor off are dropped.
    for (uintptr_t command : {platform::SC_CLOSE, platform::SC_SCREENSAVE, platform::SC_MONITORPOWER}) {
        // Each command is sent as wparam with lparam 2; the window answers 0 and is still there.
        EXPECT_EQ(platform::SendMessage(handle, platform::WM_SYSCOMMAND, command, 2), 0);
        EXPECT_TRUE(platform::IsWindow(handle));
    }
    // No erasing while OpenGL paints it.
    gl.Activate(window.DC());
    // While the context is active the window claims the background as erased, returning 1; after
    // deactivation it returns 0.
    EXPECT_EQ(platform::SendMessage(handle, platform::WM_ERASEBKGND), 1);
    gl.Deactivate();
    EXPECT_EQ(platform::SendMessage(handle, platform::WM_ERASEBKGND), 0);

    // A close the application swallows keeps the window.
    int closing = 0;
    window.WindowClosing = [&] {
        ++closing;
        return true;
    };
    // A WindowClosing that returns true swallows the close: the message answers 0 and no destroy
    // is heard.
    EXPECT_EQ(platform::SendMessage(handle, platform::WM_CLOSE), 0);
    EXPECT_EQ(closing, 1);
    EXPECT_TRUE(platform::IsWindow(handle));
    EXPECT_EQ(destroyed, 0);

    // One it does not swallow destroys it: destroyed is heard and the device
    // context goes; the window can be made again.
    window.WindowClosing = [&] {
        ++closing;
        return false;
    };
    // Returning false lets the close through; the handle, the device context and the allocation
    // all go, and WindowDestroyed fires once.
    platform::SendMessage(handle, platform::WM_CLOSE);
    EXPECT_EQ(closing, 2);
    EXPECT_FALSE(platform::IsWindow(handle));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(window.HandleAllocated());
    EXPECT_EQ(window.DC(), nullptr);
    window.Show();
    EXPECT_TRUE(window.HandleAllocated());
    EXPECT_EQ(DrawAndRead(1, 0, 0), (std::array<uint8_t, 3>{255, 0, 0}));

    // WM_SIZE reaches the resized callback and then OnResize.
    std::vector<std::string> order;
    window.Resized = [&](int32_t w, int32_t h) { order.push_back("resized " + std::to_string(w) + "x" + std::to_string(h)); };
    window.OnResize = [&](int32_t w, int32_t h) { order.push_back("OnResize " + std::to_string(w) + "x" + std::to_string(h)); };
    // MakeLParam packs 320 and 200 as the new size; the order shows Resized runs before OnResize
    // with the same numbers.
    platform::SendMessage(window.Handle(), platform::WM_SIZE, platform::SIZE_RESTORED, platform::MakeLParam(320, 200));
    EXPECT_EQ(order, (std::vector<std::string>{"resized 320x200", "OnResize 320x200"}));
}

TEST_F(OutputWindow, InsideTheRootWindowItCoversTheScreenUnmanaged) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // With the root as its parent window the output window fills the screen and sets
    // override_redirect, so no window manager places or decorates it.
    window.SetParentWindow(DefaultRootWindow(display));
    window.Show();
    WindowBounds screen = platform::ScreenBounds();
    EXPECT_EQ(window.Width(), screen.width);
    EXPECT_EQ(window.Height(), screen.height);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window.Surface()->NativeWindow(), &attributes);
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_EQ(DrawAndRead(0, 1, 1), (std::array<uint8_t, 3>{0, 255, 255}));
    window.DestroyHandle();
    XCloseDisplay(display);
}

TEST_F(OutputWindow, AForeignParentThatDoesNotExistIsAClearError) {
    // This parent id is not a live window, so Show throws Error and leaves no handle behind.
    window.SetParentWindow(0x7FFFFF0);
    EXPECT_THROW(window.Show(), Error);
    EXPECT_FALSE(window.HandleAllocated());
}

TEST_F(OutputWindow, TheApplicationHearsWhenTheWindowObjectGoes) {
    auto owned = std::make_unique<TGLWindow>();
    owned->VisualId = visual;
    std::vector<std::string> heard;
    owned->WindowDestroyed = [&] { heard.push_back("destroyed"); };
    owned->OnFreeNotify = [&] { heard.push_back("free"); };
    owned->Show();
    // Destroying the object destroys its window first, so WindowDestroyed is heard before
    // OnFreeNotify.
    owned.reset();
    EXPECT_EQ(heard, (std::vector<std::string>{"destroyed", "free"}));
}

}  // namespace
}  // namespace calidor
