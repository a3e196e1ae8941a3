// The screen-saver host: the mode from the command line, the set-up per mode,
// the input that ends a full-screen run, the password rule, the power timers,
// the suspend reaction, the hand-over to the program copy and the
// installation into XScreenSaver.
#include "app/GLScreenSaver.h"
#include "app/AppTestSupport.h"
#include "app/XScreenSaverConfig.h"
#include "core/Error.h"
#include "glapp/GLAppSupport.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/ScreenSaver.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace calidor;
using namespace calidor::platform;
using calidor::test::FakeClock;
using calidor::test::FakeVideoModes;
using calidor::test::ReadText;
using calidor::test::ScopedEnv;
using calidor::test::WriteText;

namespace {

// What the host asked of the system; the monitors' power settings are those
// of `power` (nothing: the system has no power management).
struct ServiceLog {
    // These count calls to the two one-shot services: suspending the system and switching the
    // monitors off.
    int suspends = 0, monitorsOff = 0;
    // Each report of whether a saver is running, in the order the host made it.
    std::vector<bool> running;
    std::optional<MonitorPowerSettings> power;
    // Every settings record the host hands back to the system, in order.
    std::vector<MonitorPowerSettings> powerSet;
    // The four callbacks are bound to this log, so the log must outlive any host using them, and
    // their order must match TSaverServices. Suspend always succeeds; monitor-off returns the
    // settings from before the switch; the last records each running report.
    TSaverServices Services() {
        return {[this] {
                    ++suspends;
                    return true;
                },
                [this] {
                    ++monitorsOff;
                    // The copy is taken before enabling, so the host receives the user's own
                    // settings to restore later.
                    std::optional<MonitorPowerSettings> before = power;
                    if (power) power->enabled = true;  // switching off needs power management on
                    return before;
                },
                [this](const MonitorPowerSettings& settings) {
                    powerSet.push_back(settings);
                    power = settings;
                },
                [this](bool on) { running.push_back(on); }};
    }
};

// Builds a message with only the three fields the tests vary; everything else keeps Message's
// defaults.
Message Msg(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    Message msg;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return msg;
}

// The script is written with a shell line and mode 0755, so the host can run it directly.
void MakeScript(const std::string& file, const std::string& body) {
    WriteText(file, "#!/bin/sh\n" + body);
    chmod(file.c_str(), 0755);
}

// AppTest supplies app, form, boxes and sandbox; this fixture adds a video-mode fake offering two
// modes, a display over it, a fake clock and a service log.
class SaverTest : public calidor::test::AppTest {
protected:
    SaverTest() {
        modes.offered = {{1280, 1024, 32, 60}, {1024, 768, 32, 60}};
        display.Loaded();
    }

    std::unique_ptr<TGLScreenSaver> MakeHost(const std::string& program, std::vector<std::string> params,
                                             std::optional<std::string> xscreensaver = std::nullopt) {
        auto host = std::make_unique<TGLScreenSaver>(app, &form, TSaverStart{program, std::move(params), xscreensaver},
                                                     clock, services.Services());
        host->Title = "Calidor";
        host->Company = "Quenwick Software";
        return host;
    }

    // A host whose display is full screen, as in a run or a preview from the form.
    std::unique_ptr<TGLScreenSaver> FullScreenHost(const std::string& program, std::vector<std::string> params) {
        auto host = MakeHost(program, std::move(params));
        host->SetDisplay(&display);
        display.SetFullScreen(true);
        // The check confirms the fake display took the change before any test relies on full
        // screen.
        EXPECT_TRUE(display.FullScreen());
        return host;
    }

    // The options file for a host with the Title and Company set by MakeHost.
    std::string SettingsFile() const {
        return (sandbox.RegistryFolder() / "Software/Quenwick Software/Calidor 1.ini").string();
    }

    FakeVideoModes modes;
    // display is built from modes, so it must be declared after it; members are constructed in
    // declaration order.
    TGLDisplay display{modes};
    FakeClock clock;
    ServiceLog services;
};

}  // namespace

// --- The mode from the command line ---

TEST_F(SaverTest, ModeAndHostWindowFromTheProgramNameAndParameters) {
    struct Case {
        const char* program;
        std::vector<std::string> params;
        TSaverMode mode;
        uint32_t host;
    };
    // A .scr suffix in any case makes the settings dialog the default mode, while the plain
    // program runs as a program. Switches may start with '/' or '-' in either case, and /p takes
    // the window either as the next argument or after a colon.
    const Case cases[] = {
        {"/usr/bin/calidor", {}, TSaverMode::ssProgram, 0},          // no extension: the program
        {"/usr/bin/calidor", {"/s"}, TSaverMode::ssRun, 0},
        {"/home/u/calidor.scr", {}, TSaverMode::ssConfigure, 0},     // a copy named ".scr"
        {"/home/u/Calidor.SCR", {"/p", "1234"}, TSaverMode::ssPreview, 1234},
        {"calidor.scr", {"/p:4321"}, TSaverMode::ssPreview, 4321},
        {"./calidor.scr", {"-S"}, TSaverMode::ssRun, 0},
    };
    for (const Case& c : cases) {
        auto host = MakeHost(c.program, c.params);
        EXPECT_EQ(host->SaverMode(), c.mode) << c.program;
        EXPECT_EQ(host->HostWindow(), c.host) << c.program;
    }
    // A window number that is not a whole number, or is empty after the colon, makes the
    // constructor throw ConvertError.
    EXPECT_THROW(MakeHost("calidor.scr", {"/p", "12x"}), ConvertError);
    EXPECT_THROW(MakeHost("calidor.scr", {"/p:"}), ConvertError);
}

TEST_F(SaverTest, PasswordChangeEndsAtOnceWithoutAForm) {
    // /a selects the password change: the host shows no form and sets none, and the application is
    // already terminated after construction.
    auto host = MakeHost("calidor.scr", {"/a"});
    EXPECT_EQ(host->SaverMode(), TSaverMode::ssChangePassword);
    EXPECT_FALSE(app.ShowMainForm);
    EXPECT_EQ(form.calls, std::vector<std::string>{}) << "no main form was set: the application terminates";
    EXPECT_TRUE(app.Terminated());
}

TEST_F(SaverTest, XScreenSaverRootUsesItsWindowOrTheDesktop) {
    // With -root the host window comes from the third TSaverStart field when one is given; without
    // it, the desktop's root window is used, which is never 0.
    auto fromEnvironment = MakeHost("calidor", {"-root"}, "0x2c00007");
    EXPECT_EQ(fromEnvironment->HostWindow(), 0x2c00007u);
    EXPECT_EQ(fromEnvironment->XScreenSaverKind(), TXScreenSaverKind::xsRoot);
    auto onTheDesktop = MakeHost("calidor", {"-root"});
    EXPECT_EQ(onTheDesktop->HostWindow(), DesktopRootWindow());
    EXPECT_NE(onTheDesktop->HostWindow(), 0u);
}

// --- Set-up per mode ---

TEST_F(SaverTest, SetUpPerMode) {
    struct Case {
        const char* label;
        const char* program;
        std::vector<std::string> params;
        bool fullScreen, formShown, guard, saverRunning;
        unsigned long parentWindow;
    };
    const Case cases[] = {
        {"program", "calidor", {}, false, true, true, true, 0},
        {"run", "calidor", {"/s"}, true, false, true, true, 0},
        {"run of a .scr", "calidor.scr", {"/s"}, true, false, true, true, 0},
        {"preview of a .scr", "calidor.scr", {"/p", "77"}, false, false, false, false, 77},
        {"dialog of a .scr", "calidor.scr", {"/c"}, false, true, false, false, 0},
        {"XScreenSaver preview", "calidor", {"-window-id", "88"}, false, false, false, false, 88},
    };
    // Each case gets its own application, form, log and window so no state carries over. The host
    // lives in an inner block so its destructor runs before the final check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TApplication application;
        calidor::test::FakeForm owner;
        ServiceLog log;
        TGLWindow window;
        {
            TGLScreenSaver host(application, &owner, TSaverStart{c.program, c.params, std::nullopt}, clock,
                                log.Services());
            host.Title = "Calidor";
            host.SetDisplay(&display);
            host.SetWindow(&window);
            host.Setup();
            EXPECT_EQ(display.FullScreen(), c.fullScreen);
            EXPECT_EQ(application.ShowMainForm, c.formShown);
            EXPECT_EQ(host.InstanceGuard, c.guard);
            EXPECT_EQ(window.ParentWindow(), c.parentWindow);
            // Closing ends the application exactly when the host took the whole screen or runs
            // inside another window.
            EXPECT_EQ(host.CloseEndsApplication, c.fullScreen || c.parentWindow != 0);
            EXPECT_EQ(log.running, c.saverRunning ? std::vector<bool>{true} : std::vector<bool>{});
            // The shared display is taken out of full screen before the next case.
            if (c.fullScreen) display.SetFullScreen(false);
        }
        // "No screen saver runs" is told again when the host goes.
        EXPECT_EQ(log.running, c.saverRunning ? (std::vector<bool>{true, false}) : std::vector<bool>{});
    }
}

TEST_F(SaverTest, WindowOfItsOwnKeepsItsTaskbarButton) {
    TGLWindow window;
    auto host = MakeHost("calidor", {"-window"});
    host->SetWindow(&window);
    // -window gives a 640 by 480 top-level window that keeps its task-bar button.
    host->Setup();
    EXPECT_EQ(window.Placement(), TGLWindowPlacement::wpTopLevel);
    EXPECT_EQ(window.Width(), 640);
    EXPECT_EQ(window.Height(), 480);
    EXPECT_TRUE(app.ShowTaskbarButton);
    EXPECT_TRUE(host->CloseEndsApplication);
    EXPECT_FALSE(host->InstanceGuard) << "XScreenSaver may run several copies";
}

// --- Input that ends a full-screen run ---

TEST_F(SaverTest, WhichMessagesEndARun) {
    struct Case {
        const char* label;
        Message msg;
        bool ends;
    };
    // In a full-screen run, key presses end it except Shift, Control and Print Screen; Alt counts
    // although it comes as WM_SYSKEYDOWN. Mouse buttons end it on release or double click but not
    // on press, and wheel, paint and key releases never do.
    const Case cases[] = {
        {"a letter", Msg(WM_KEYDOWN, 'A'), true},
        {"Escape", Msg(WM_KEYDOWN, VK_ESCAPE), true},
        {"Shift", Msg(WM_KEYDOWN, VK_SHIFT), false},
        {"Control", Msg(WM_KEYDOWN, VK_CONTROL), false},
        {"Print Screen", Msg(WM_KEYDOWN, VK_SNAPSHOT), false},
        {"a key released", Msg(WM_KEYUP, 'A'), false},
        {"Alt", Msg(WM_SYSKEYDOWN, VK_MENU), true},
        {"left press", Msg(WM_LBUTTONDOWN), false},
        {"left release", Msg(WM_LBUTTONUP), true},
        {"left double click", Msg(WM_LBUTTONDBLCLK), true},
        {"right press", Msg(WM_RBUTTONDOWN), false},
        {"right release", Msg(WM_RBUTTONUP), true},
        {"right double click", Msg(WM_RBUTTONDBLCLK), true},
        {"middle press", Msg(WM_MBUTTONDOWN), false},
        {"middle release", Msg(WM_MBUTTONUP), true},
        {"middle double click", Msg(WM_MBUTTONDBLCLK), true},
        {"wheel", Msg(WM_MOUSEWHEEL), false},
        {"move without MouseMoveExit", Msg(WM_MOUSEMOVE, 0, MakeLParam(500, 500)), false},
        {"paint", Msg(WM_PAINT), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TApplication application;
        calidor::test::FakeForm owner;
        {
            TGLScreenSaver host(application, &owner, TSaverStart{"calidor", {"/s"}, std::nullopt}, clock,
                                services.Services());
            host.SetDisplay(&display);
            display.SetFullScreen(true);
            application.MainForm = &owner;
            Message msg = c.msg;
            bool handled = false;
            host.Message(msg, handled);
            // An ending message is marked handled, leaves full screen and closes the main form
            // exactly once.
            EXPECT_EQ(handled, c.ends);
            EXPECT_EQ(display.FullScreen(), !c.ends);
            EXPECT_EQ(owner.calls, c.ends ? std::vector<std::string>{"Close"} : std::vector<std::string>{});
            application.MainForm = nullptr;
            display.SetFullScreen(false);
        }
    }
}

TEST_F(SaverTest, WindowedMessagesGoOnToTheCaptureKeys) {
    auto host = MakeHost("calidor", {"/s"});
    host->SetDisplay(&display);  // not full screen: nothing ends
    app.MainForm = &form;
    Message key = Msg(WM_KEYDOWN, 'A');
    bool handled = false;
    host->Message(key, handled);
    // Without full screen a key press is left unhandled for the handlers after the host.
    EXPECT_FALSE(handled);
    // Print Screen's release belongs to the capture functions in either state.
    Message print = Msg(WM_KEYUP, VK_SNAPSHOT);
    host->Message(print, handled);
    EXPECT_TRUE(handled);
    display.SetFullScreen(true);
    handled = false;
    host->Message(print, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(display.FullScreen()) << "the capture key does not end the run";
    app.MainForm = nullptr;
    display.SetFullScreen(false);
}

TEST_F(SaverTest, APictureThatCannotBeWrittenInARunIsToldAndTheRunGoesOn) {
    auto host = FullScreenHost("calidor", {"/s"});
    app.MainForm = &form;
    app.Title = "Calidor";
    // The snapshot handler throws, and the host must report it in a single box captioned with
    // app.Title while the run continues.
    host->OnSnapShot = [] { throw Error("Cannot write /home/u/calidor00001.jpg: No space left on device"); };
    constexpr uint32_t kControlScan = 37;
    // Posting and peeking a real Control key-down through the queue is what makes IsKeyDown true.
    // The lParam holds a repeat count of 1 and scan code 37 in bits 16 and up.
    PostMessage(0, WM_KEYDOWN, VK_CONTROL, intptr_t(1 | kControlScan << 16));
    Message control;
    ASSERT_TRUE(PeekMessage(control));  // taken from the queue: Control is down now
    ASSERT_TRUE(IsKeyDown(VK_CONTROL));
    Message print = Msg(WM_KEYUP, VK_SNAPSHOT);
    bool handled = false;
    host->Message(print, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(boxes, (std::vector<calidor::test::Box>{
                         {"Calidor", "Cannot write /home/u/calidor00001.jpg: No space left on device"}}));
    EXPECT_TRUE(display.FullScreen()) << "the run goes on";
    EXPECT_FALSE(app.Terminated());
    EXPECT_EQ(form.calls, std::vector<std::string>{});
    // The matching key-up also sets bits 30 and 31, the previous-state and transition flags, so
    // Control is released before the next test.
    PostMessage(0, WM_KEYUP, VK_CONTROL, intptr_t(1 | kControlScan << 16 | 3u << 30));
    ASSERT_TRUE(PeekMessage(control));
    app.MainForm = nullptr;
    display.SetFullScreen(false);
}

TEST_F(SaverTest, PreviewFromTheFormReturnsToIt) {
    // In program mode a full-screen preview ends on a key but only returns to the window: the form
    // is not closed and the application goes on.
    auto host = FullScreenHost("calidor", {});
    ASSERT_EQ(host->SaverMode(), TSaverMode::ssProgram);
    app.MainForm = &form;
    Message key = Msg(WM_KEYDOWN, VK_SPACE);
    bool handled = false;
    host->Message(key, handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(display.FullScreen());
    EXPECT_FALSE(app.Terminated());
    EXPECT_EQ(form.calls, std::vector<std::string>{}) << "the form stays";
    app.MainForm = nullptr;
}

TEST_F(SaverTest, MouseMovesWithinTheHost) {
    auto host = FullScreenHost("calidor", {"/s"});
    host->MouseMoveExit = true;
    // ResetExitTest starts the count afresh, and the first five moves are ignored wherever they
    // land.
    host->ResetExitTest();
    app.MainForm = &form;
    auto move = [&](int x, int y) {
        Message msg = Msg(WM_MOUSEMOVE, 0, MakeLParam(x, y));
        bool handled = false;
        host->Message(msg, handled);
        return handled;
    };
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(move(900, 900)) << "grace move " << i;
    EXPECT_FALSE(move(100, 100));  // the reference
    EXPECT_FALSE(move(300, 100));  // straight right
    EXPECT_FALSE(move(100, 400));  // straight down
    EXPECT_FALSE(move(102, 102));  // two pixels each way
    EXPECT_TRUE(display.FullScreen());
    // Traced from the reference (100,100): a move ends the run only when both x and y differ by
    // more than 2. 200 right or 300 down alone do not, 2 each way does not, and 3 each way does.
    EXPECT_TRUE(move(103, 103));
    EXPECT_FALSE(display.FullScreen());
    app.MainForm = nullptr;
}

// --- Password ---

TEST_F(SaverTest, PasswordIsAskedForOnlyWhereTheDesktopSaysSo) {
    auto host = MakeHost("calidor", {"/s"});
    // With no desktop key there is no password. Of the values tried below, only 1 and -1 turn it
    // on; 0, "yes" and empty do not.
    EXPECT_FALSE(host->UsePassword()) << "no desktop key";
    const std::string desktop = SettingsFileName("Control Panel\\desktop");
    for (auto [value, uses] : {std::pair{"1", true}, std::pair{"0", false}, std::pair{"-1", true},
                               std::pair{"yes", false}, std::pair{"", false}}) {
        WriteText(desktop, std::string("ScreenSaveUsePassword=") + value + "\n");
        EXPECT_EQ(host->UsePassword(), uses) << value;
    }
    // No password service on this desktop: the password counts as accepted
    // and the question is not even put.
    int queries = 0;
    host->PasswordQuery = [&] { ++queries; };
    EXPECT_TRUE(host->VerifyPassword());
    EXPECT_EQ(queries, 0);
}

TEST_F(SaverTest, RunWithPasswordEndsWhenAccepted) {
    // The password rule is on, yet a key still ends the run and closes the form, because
    // verification succeeds without asking on this desktop.
    WriteText(SettingsFileName("Control Panel\\desktop"), "ScreenSaveUsePassword=1\n");
    auto host = FullScreenHost("calidor", {"/s"});
    app.MainForm = &form;
    Message key = Msg(WM_KEYDOWN, 'Q');
    bool handled = false;
    host->Message(key, handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(display.FullScreen());
    EXPECT_EQ(form.calls, std::vector<std::string>{"Close"});
    app.MainForm = nullptr;
}

// --- Power ---

TEST_F(SaverTest, PowerIndexGivesTimesAndSuspendPermission) {
    auto host = MakeHost("calidor", {"/s"});
    struct Case {
        int index;
        float seconds;
        bool suspend;
    };
    // Indexes 1 to 15 map to times (1 is 60 s, 4 is 300 s, 15 is 18000 s) and allow suspend; 0 and
    // indexes outside the range give -1 and no suspend. The monitor-off time uses the same table.
    for (Case c : {Case{0, -1, false}, Case{1, 60, true}, Case{4, 300, true}, Case{15, 18000, true},
                   Case{16, -1, false}, Case{-3, -1, false}}) {
        host->SetPowerOffIndex(c.index);
        EXPECT_EQ(host->PowerOffTime(), c.seconds) << c.index;
        EXPECT_EQ(host->SuspendEnabled(), c.suspend) << c.index;
        host->SetMonitorOffIndex(c.index);
        EXPECT_EQ(host->MonitorOffTime(), c.seconds) << c.index;
    }
}

TEST_F(SaverTest, PowerTimersFireOnceInARun) {
    auto host = MakeHost("calidor", {"/s"});
    host->SetPowerOffIndex(1);    // 60 s
    host->SetMonitorOffIndex(2);  // 120 s
    int powerOffEvents = 0;
    host->OnPowerOff = [&] { ++powerOffEvents; };
    bool done = true;
    auto idleAt = [&](uint32_t milliseconds) {
        clock.now = milliseconds;
        host->Idle(done);
    };
    idleAt(1000);  // starts the application and the frame timer
    idleAt(2000);
    // At 60000 only 59 s have passed since the start at 1000, so nothing fires; at 61500, 60.5 s
    // have passed and the suspend runs once. PowerOffTime then drops to -1 while SuspendEnabled
    // stays true.
    idleAt(60000);  // 59 s since the timer started
    EXPECT_EQ(services.suspends, 0);
    idleAt(61500);
    EXPECT_EQ(services.suspends, 1);
    EXPECT_TRUE(host->SuspendEnabled());
    EXPECT_EQ(host->PowerOffTime(), -1);
    idleAt(90000);
    EXPECT_EQ(services.suspends, 1) << "fires once";
    EXPECT_EQ(services.monitorsOff, 0);
    EXPECT_EQ(host->Viewport().ClearMode, cmColor | cmDepth);
    // 120.5 s after the start the 120 s monitor timer is due; by 200000 the monitors went off once
    // and OnPowerOff was raised once.
    idleAt(121500);
    idleAt(200000);
    EXPECT_EQ(services.monitorsOff, 1);
    EXPECT_EQ(powerOffEvents, 1);
    EXPECT_EQ(host->Viewport().ClearMode, cmColor) << "only the colour buffer is cleared after monitor-off";
    EXPECT_EQ(host->MonitorOffTime(), -1);
}

// The monitor service hands back the user's settings as they were before the switch. The host
// restores them only when it is destroyed, and only if it switched the monitors off and the system
// reported settings, so power management that was off stays off.
TEST_F(SaverTest, MonitorPowerSettingsComeBackWhenTheRunEnds) {
    const MonitorPowerSettings userOff{false, 600, 900, 1200};
    struct Case {
        const char* what;
        std::optional<MonitorPowerSettings> power;
        int monitorOffIndex;
        std::vector<MonitorPowerSettings> setAtEnd;
    };
    const Case cases[] = {
        {"power management was off", userOff, 1, {userOff}},
        {"power management was on", MonitorPowerSettings{true, 0, 0, 300}, 1, {MonitorPowerSettings{true, 0, 0, 300}}},
        {"the monitors were never switched off", userOff, 0, {}},
        {"the system has no power management", std::nullopt, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceLog log;
        log.power = c.power;
        {
            TApplication application;
            TGLScreenSaver host(application, nullptr, TSaverStart{"calidor", {"/s"}, std::nullopt}, clock,
                                log.Services());
            host.SetMonitorOffIndex(c.monitorOffIndex);
            bool done = true;
            // At 70000, 69 s have passed since the start at 1000, past the 60 s of index 1.
            for (uint32_t t : {1000u, 2000u, 70000u, 80000u}) {
                clock.now = t;
                host.Idle(done);
            }
            EXPECT_EQ(log.monitorsOff, c.monitorOffIndex == 0 ? 0 : 1);
            EXPECT_TRUE(log.powerSet.empty()) << "nothing comes back while the run goes on";
        }
        EXPECT_EQ(log.powerSet, c.setAtEnd);
        EXPECT_EQ(log.power, c.power) << "the user's settings as they were";
    }
}

TEST_F(SaverTest, PowerTimersOnlyInARunAndDialogIdlesGently) {
    struct Case {
        const char* program;
        std::vector<std::string> params;
        TSaverMode mode;
    };
    // Outside a run no suspend happens, whatever the index. Of these two modes, only the settings
    // dialog sleeps 4 ms per frame.
    for (const Case& c : {Case{"calidor", {}, TSaverMode::ssProgram}, Case{"calidor.scr", {"/c"}, TSaverMode::ssConfigure}}) {
        auto host = MakeHost(c.program, c.params);
        ASSERT_EQ(host->SaverMode(), c.mode);
        host->SetPowerOffIndex(1);
        // slept is cleared for each case so the check sees only this host's sleeps. suspends is
        // not cleared, because both cases expect it to stay at 0.
        clock.slept.clear();
        bool done = true;
        for (uint32_t t : {1000u, 2000u, 200000u}) {
            clock.now = t;
            host->Idle(done);
        }
        EXPECT_EQ(services.suspends, 0);
        bool slept4 = std::find(clock.slept.begin(), clock.slept.end(), 4u) != clock.slept.end();
        EXPECT_EQ(slept4, c.mode == TSaverMode::ssConfigure) << "the settings dialog's preview sleeps 4 ms a frame";
    }
}

TEST_F(SaverTest, SuspendEndsTheRun) {
    auto host = FullScreenHost("calidor", {"/s"});
    host->SetPowerOffIndex(3);
    ASSERT_TRUE(host->SuspendEnabled());
    app.MainForm = &form;
    int powerOff = 0;
    host->OnPowerOff = [&] { ++powerOff; };
    // A suspend broadcast disables suspend, raises OnPowerOff once, leaves full screen and closes
    // the form.
    host->WindowProc(Msg(WM_POWERBROADCAST, PBT_APMSUSPEND));
    EXPECT_FALSE(host->SuspendEnabled());
    EXPECT_EQ(powerOff, 1);
    EXPECT_FALSE(display.FullScreen());
    EXPECT_EQ(form.calls, std::vector<std::string>{"Close"});
    app.MainForm = nullptr;
}

TEST_F(SaverTest, PowerSettingsRoundTrip) {
    {
        auto host = MakeHost("calidor", {});
        host->MouseMoveExit = true;
        host->RunAsProgram = true;
        host->SetPowerOffIndex(5);
        host->SetMonitorOffIndex(7);
        // True is stored as -1 and indexes as plain numbers. The host's block ends before the file
        // is read.
        host->SaveOptions();
    }
    std::string stored = ReadText(SettingsFile());
    for (const char* line : {"MouseMoveExit=-1", "RunAsProgram=-1", "PowerOffIndex=5", "MonitorOffIndex=7"})
        EXPECT_NE(stored.find(line), std::string::npos) << line << " in\n" << stored;
    auto host = MakeHost("calidor", {});
    // A new host loading the options gets the same indexes, and the times from the table: 5 is 600
    // s, 7 is 1200 s.
    host->LoadOptions();
    EXPECT_TRUE(host->MouseMoveExit);
    EXPECT_TRUE(host->RunAsProgram);
    EXPECT_EQ(host->PowerOffIndex(), 5);
    EXPECT_EQ(host->PowerOffTime(), 600);
    EXPECT_EQ(host->MonitorOffIndex(), 7);
    EXPECT_EQ(host->MonitorOffTime(), 1200);
}

// --- Hand-over to the program copy ---

TEST_F(SaverTest, HandOverRunsTheProgramCopyWithTheSameParameters) {
    // The switch letter is the second character: this is "/s" with a host window.
    auto host = MakeHost("/opt/x/calidor.scr", {"/s two words;$(touch injected)", "1234"});
    // DataPath ends in '/', which the pwd output lacks, so the expected record drops that last
    // character.
    std::string data = (sandbox.Dir() / "data/");
    host->DataPath = data;
    host->AppName = "calidor";
    std::string record = sandbox.Dir() / "record";
    // The script records its working directory, its nice value, and each argument on its own line,
    // so the record shows exactly how the copy was started.
    MakeScript(data + "calidor", "pwd > '" + record + "'\nnice >> '" + record +
                                     "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record + "'; done\n");
    host->StartAsProgram();
    // The copy runs at normal priority (nice 0), whatever this one waits at.
    EXPECT_EQ(ReadText(record), data.substr(0, data.size() - 1) + "\n0\n/s two words;$(touch injected)\n1234\n");
    EXPECT_FALSE(std::filesystem::exists(data + "injected")) << "no shell read the parameters";
    EXPECT_TRUE(app.Terminated()) << "the copy closes after the other one ended";
    EXPECT_FALSE(app.ShowMainForm);
    // Priority is reset to Normal after each hand-over test so later tests start from it.
    platform::SetProcessPriority(ProcessPriority::Normal);
}

TEST_F(SaverTest, HandOverToAMissingProgramIsShownByTheRunnerThenTheCopyCloses) {
    auto host = MakeHost("/opt/x/calidor.scr", {"/s", "1234"});
    host->DataPath = sandbox.Dir() / "nowhere/";
    host->AppName = "calidor";
    // A missing program does not throw. The runner's error appears as one box with an empty
    // caption holding the command line, the folder and the system message, and the application
    // still terminates.
    EXPECT_NO_THROW(host->StartAsProgram());
    std::string program = host->DataPath + "calidor";
    std::string shown = "TExecutePro.ProcessExecute error:  CommandLine: " + program +
                        " /s 1234 DefaultDirectory: " + host->DataPath + " Message: No such file or directory";
    EXPECT_EQ(boxes, (std::vector<calidor::test::Box>{{"", shown}}));
    EXPECT_TRUE(app.Terminated());
    platform::SetProcessPriority(ProcessPriority::Normal);
}

TEST_F(SaverTest, ScrCopyWithRunAsProgramHandsOverAtSetUp) {
    std::string data = sandbox.Dir() / "data/";
    std::string record = sandbox.Dir() / "record";
    // RunAsProgram=-1 in the options file makes Setup hand over at once, passing the parameters
    // on, with no instance guard and no full screen.
    WriteText(SettingsFile(), "RunAsProgram=-1\nDataPath=" + data + "\n");
    auto host = MakeHost("/opt/x/calidor.scr", {"/s"});
    // The copy to run is the data folder's program of this program's name.
    MakeScript(data + AppNameOf(ProgramPath()), "printf '%s\\n' \"$@\" > '" + record + "'\n");
    TGLWindow window;
    host->SetDisplay(&display);
    host->SetWindow(&window);
    host->Setup();
    EXPECT_FALSE(host->InstanceGuard);
    EXPECT_EQ(ReadText(record), "/s\n");
    EXPECT_FALSE(display.FullScreen()) << "the .scr copy shows nothing of its own";
    EXPECT_TRUE(app.Terminated());
    platform::SetProcessPriority(ProcessPriority::Normal);
}

// --- Installing into XScreenSaver ---

TEST_F(SaverTest, InstallAddsUsOnceKeepsTheUsersListAndOpensTheSettings) {
    std::string home = sandbox.Dir() / "home";
    std::string bin = sandbox.Dir() / "bin";
    std::string opened = sandbox.Dir() / "opened";
    MakeScript(bin + "/xscreensaver", "exit 0\n");
    // The xscreensaver fake only has to exist on PATH. The settings fake appends its argument
    // count and its arguments to "opened".
    MakeScript(bin + "/xscreensaver-settings", "echo \"$#:$*\" >> '" + opened + "'\n");
    // The programs value is continued with backslashes and each entry ends in \n. The new entry
    // must follow the last one while the other lines stay as they were.
    const std::string before =
        "timeout:\t0:10:00\n"
        "programs:\t\t\\\n"
        "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
        "- GL: \t\t\t\tgears -root\t\t\t\t    \\n\\\n"
        "\n"
        "lock:\t\tTrue\n";
    WriteText(home + "/.xscreensaver", before);
    ScopedEnv homeVar("HOME", home);
    ScopedEnv path("PATH", bin);
    auto host = MakeHost("calidor", {});
    host->ExeName = "/opt/calidor/calidor";
    host->InstallAsDefault();
    EXPECT_EQ(host->SaverMode(), TSaverMode::ssInstall);
    std::string after = ReadText(home + "/.xscreensaver");
    std::vector<std::string> commands;
    for (const TXScreenSaverEntry& e : XScreenSaverEntries(after)) commands.push_back(e.Command);
    // Only the commands are compared, so the exact spacing the install writes is left open.
    EXPECT_EQ(commands, (std::vector<std::string>{"maze -root", "gears -root", "/opt/calidor/calidor -root"}));
    EXPECT_NE(after.find("timeout:\t0:10:00\n"), std::string::npos);
    EXPECT_NE(after.find("\nlock:\t\tTrue\n"), std::string::npos);
    // The file exists from the moment the shell opens it: wait for its line.
    EXPECT_TRUE(calidor::test::PumpUntil(
        [&] { return std::filesystem::exists(opened) && ReadText(opened).ends_with('\n'); }, 5000));
    EXPECT_EQ(ReadText(opened), "0:\n") << "the settings program runs without arguments";
    EXPECT_TRUE(boxes.empty());
    // Pressed again: nothing is added twice.
    host->InstallAsDefault();
    // The file is compared byte for byte with the result of the first install.
    EXPECT_EQ(ReadText(home + "/.xscreensaver"), after);
}

TEST_F(SaverTest, InstallWithoutXScreenSaverSaysHowToGetIt) {
    std::string home = sandbox.Dir() / "home";
    std::filesystem::create_directories(home);
    ScopedEnv homeVar("HOME", home);
    // PATH holds no xscreensaver, so one box with the fixed text appears and no .xscreensaver file
    // is created.
    ScopedEnv path("PATH", sandbox.Dir() / "empty-bin");
    auto host = MakeHost("calidor", {});
    host->InstallAsDefault();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Calidor");
    EXPECT_EQ(boxes[0].text, kXScreenSaverMissingText);
    EXPECT_FALSE(std::filesystem::exists(home + "/.xscreensaver"));
}
