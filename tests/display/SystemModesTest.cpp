// The system's display modes and monitors through SDL under Xvfb (which
// offers one mode, the desktop's), the display controller on them, and the
// desktop's mode put back when a fatal signal ends the process.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/DisplayControl.h"
#include "platform/GLPlatform.h"
#include "platform/Session.h"
#include "platform/VideoModes.h"
#include "platform/Window.h"

namespace calidor {
namespace {

class SystemModes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::PlatformSession::HasDisplay()) << "needs an X display (xvfb-run)"; }
    platform::PlatformSession session;
};

TEST_F(SystemModes, TheDesktopsModeIsListedTestedAndNeedsNoSwitch) {
    platform::DisplayMode current = platform::CurrentDisplayMode();
    platform::WindowBounds screen = platform::ScreenBounds();
    EXPECT_EQ(current.width, screen.width);
    EXPECT_EQ(current.height, screen.height);
    // xvfb-run's 24-bit screen is true colour at 32 bits a pixel.
    EXPECT_EQ(current.bitsPerPixel, 32);

    std::vector<platform::DisplayMode> listed;
    platform::DisplayMode mode;
    for (int i = 0; platform::EnumDisplayMode(i, mode); ++i) listed.push_back(mode);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0].width, current.width);
    EXPECT_FALSE(platform::EnumDisplayMode(-1, mode));

    EXPECT_TRUE(platform::TestDisplayMode(current));
    EXPECT_TRUE(platform::TestDisplayMode({current.width, current.height, 32, 1}));  // 1: the default rate
    EXPECT_FALSE(platform::TestDisplayMode({current.width + 1, current.height, 32, 0}));
    EXPECT_FALSE(platform::TestDisplayMode({current.width, current.height, 8, 0}));

    EXPECT_FALSE(platform::SetDisplayMode({321, 123, 32, 0}));
    EXPECT_TRUE(platform::SetDisplayMode(current));
    EXPECT_FALSE(platform::RequestedDisplayMode(mode));  // nothing to switch
    platform::RestoreDisplayMode();
    EXPECT_EQ(platform::CurrentDisplayMode(), current);
}

TEST_F(SystemModes, MonitorsAndTheVirtualDesktop) {
    platform::WindowBounds screen = platform::ScreenBounds();
    ASSERT_EQ(platform::MonitorCount(), 1);
    auto same = [](platform::WindowBounds a, platform::WindowBounds b) {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    };
    EXPECT_TRUE(same(platform::MonitorBounds(0), screen));
    EXPECT_TRUE(same(platform::MonitorBounds(3), screen));  // out of range: the primary screen
    EXPECT_TRUE(same(platform::VirtualDesktopBounds(), screen));
    ASSERT_EQ(platform::AllMonitorBounds().size(), 1u);
}

TEST_F(SystemModes, TheRefreshRateOfTheMonitorThatShowsAWindow) {
    // Xvfb's mode tells no rate: 0 stands for unknown, never a made-up value.
    EXPECT_EQ(platform::MonitorRefreshRate(0), 0);
    EXPECT_EQ(platform::MonitorRefreshRate(-1), 0);
    EXPECT_EQ(platform::MonitorRefreshRate(1), 0);
    auto window = platform::NativeGLWindow::Create(40, 30);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::RefreshRate(window->Dc()), platform::MonitorRefreshRate(0));
    EXPECT_EQ(platform::RefreshRate(nullptr), 0);
}

TEST_F(SystemModes, TheDisplayControllerOnTheRealSystem) {
    TGLDisplay display(SystemVideoModes());
    display.OnFilterMode = [](const TVideoMode& m) { return m.BitsPerPixel >= 16 && m.Height >= 480; };
    display.Loaded();
    platform::WindowBounds screen = platform::ScreenBounds();
    std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    EXPECT_EQ(display.DepthNames(), (std::vector<std::string>{"True Color(32 bit)"}));
    // The desktop's size at 16 bits is not offered: the only size at 32 bits.
    EXPECT_EQ(display.FullScreenMode().ModeText(), size + "x32");
    EXPECT_EQ(display.SizeNames(), (std::vector<std::string>{size}));
    EXPECT_TRUE(display.SwitchTo(screen.width, screen.height, 32));
    EXPECT_TRUE(display.FullScreen());
    // A size that is not offered is validated to one that is.
    EXPECT_TRUE(display.SwitchTo(640, 480, 32));
    EXPECT_EQ(display.FullScreenMode().ModeText(), size + "x32");
    display.Restore();
    EXPECT_FALSE(display.FullScreen());
    display.SetDesktopOnly(true);
    display.SetFullScreen(true);
    EXPECT_TRUE(display.FullScreen());
    display.SetFullScreen(false);
    EXPECT_FALSE(display.FullScreen());
}

// The hook runs in the signal handler after the restore.
void NoteRestore(int signal) {
    const char text[] = "display mode restored after signal ";
    ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
    char number[4] = {char('0' + signal / 10), char('0' + signal % 10), '\n', 0};
    ignored = write(STDERR_FILENO, number, 3);
    (void)ignored;
}

void CrashWhileAModeIsAskedFor() {
    platform::PlatformSession session;
    platform::SetDisplayMode(platform::CurrentDisplayMode());
    platform::SetFatalSignalRestoreHook(&NoteRestore);
    raise(SIGABRT);
}

TEST(FatalSignals, TheDesktopModeIsPutBackThenTheSignalEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CrashWhileAModeIsAskedFor(), ::testing::KilledBySignal(SIGABRT),
                "display mode restored after signal 06");
}

}  // namespace
}  // namespace calidor
