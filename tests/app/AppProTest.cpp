// The application core apart from its settings: paths and names, the log
// file's layout, start and idle passes, exceptions, the close request, form
// centring, the power window and the single-instance guard.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "app/AppPro.h"
#include "app/AppTestSupport.h"
#include "core/Error.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Session.h"
#include "platform/Window.h"

namespace calidor {
namespace {

using namespace platform;
using test::Box;
using test::ReadText;

// The host is given the fixture's fake form as its main form.
class Host : public test::AppTest {
protected:
    TCustomApplicationPro host{app, &form};
};

// AppName is the file name up to its first dot, and the log and semaphore names are built from it.
// AppPath and DataPath are the program's folder with a trailing '/'. A dot inside a folder name
// does not count, so ".hidden" gives an empty name.
TEST_F(Host, PathsAndNamesComeFromTheProgramFile) {
    host.SetupPaths("/opt/fire/Fire.Saver.scr");
    EXPECT_EQ(host.ExeName, "/opt/fire/Fire.Saver.scr");
    EXPECT_EQ(host.AppName, "Fire");
    EXPECT_EQ(host.SemaphoreName(), "FireSemaphore");
    EXPECT_EQ(host.AppPath, "/opt/fire/");
    EXPECT_EQ(host.DataPath, "/opt/fire/");
    EXPECT_EQ(host.LogFileName, "/opt/fire/Fire.log");
    EXPECT_EQ(host.SystemPath, SystemFolder());
    EXPECT_EQ(host.WindowsPath, WindowsFolder());
    EXPECT_EQ(AppNameOf("calidor"), "calidor");
    EXPECT_EQ(AppNameOf("/a.b/.hidden"), "");
}

// Setup gives the application the host's title and takes the running program's path. A host with
// no title takes the title from the application.
TEST_F(Host, SetupTakesTheTitleAndTheRunningProgram) {
    host.Title = "Calidor";
    host.Setup();
    EXPECT_EQ(app.Title, "Calidor");
    EXPECT_EQ(host.ExeName, ProgramPath());
    EXPECT_EQ(host.AppName, "test_app");
    EXPECT_FALSE(host.InstanceRefused());

    TApplication titled;
    titled.Title = "From the application";
    TCustomApplicationPro untitled(titled);
    // The guard is off here because the fixture's host, set up above, already holds the guard.
    untitled.InstanceGuard = false;
    untitled.Setup();
    EXPECT_EQ(untitled.Title, "From the application");
}

// A second guarded copy is refused: its application terminates and shows no main form, its log
// file is switched off, and its form has its events cleared and is then hidden. The first copy is
// left running.
TEST_F(Host, ASecondCopyIsRefusedAndShowsNothing) {
    host.Setup();
    ASSERT_FALSE(host.InstanceRefused());

    TApplication secondApp;
    test::FakeForm secondForm;
    TCustomApplicationPro second(secondApp, &secondForm);
    second.SetLogFile(true);
    second.Setup();
    EXPECT_TRUE(second.InstanceRefused());
    EXPECT_TRUE(secondApp.Terminated());
    EXPECT_FALSE(secondApp.ShowMainForm);
    EXPECT_FALSE(second.LogFile());
    EXPECT_EQ(secondForm.calls, (std::vector<std::string>{"ClearEvents", "Hide"}));
    EXPECT_FALSE(app.Terminated());  // the first copy goes on undisturbed

    TApplication unguardedApp;
    TCustomApplicationPro unguarded(unguardedApp);
    unguarded.InstanceGuard = false;
    unguarded.Setup();
    EXPECT_FALSE(unguarded.InstanceRefused());
}

// Each test here logs to a file in the sandbox.
class LogFile : public Host {
protected:
    void SetUp() override {
        host.LogFileName = sandbox.Dir() / "Fire.log";
        host.SetLogFile(true);
    }
    std::string Log() const { return ReadText(sandbox.Dir() / "Fire.log"); }
};

// A new log starts at 16 384 bytes: the line and CR LF, then zeros.
TEST_F(LogFile, AShortFirstLineIsFollowedByZeros) {
    host.Log("abc");
    std::string log = Log();
    ASSERT_EQ(log.size(), 16384u);
    EXPECT_EQ(log.substr(0, 5), "abc\r\n");
    EXPECT_EQ(log.find_first_not_of('\0', 5), std::string::npos);
}

// A 20 000-character line needs 20 002 bytes, more than one block, so the file is exactly that
// long. The next line would not fit, so a block of 16 384 zeros is added from the write position
// and the line is written into it.
TEST_F(LogFile, ALongFirstLineExtendsTheFileItself) {
    host.Log(std::string(20000, 'x'));
    std::string log = Log();
    ASSERT_EQ(log.size(), 20002u);
    EXPECT_EQ(log.substr(19998), "xx\r\n");
    // The next line does not fit: a zero block goes first.
    host.Log("0123456789");
    log = Log();
    ASSERT_EQ(log.size(), 20002u + 16384u);
    EXPECT_EQ(log.substr(20002, 12), "0123456789\r\n");
    EXPECT_EQ(log.find_first_not_of('\0', 20014), std::string::npos);
}

// 16 380 characters plus CR LF make 16 382 bytes; the empty line's CR LF brings the total to
// exactly 16 384. "b" goes past the end, so the file grows by one block, to 32 768.
TEST_F(LogFile, LinesFillTheZerosBeforeTheFileGrows) {
    std::string line(16380, 'a');  // with CR LF: 16 382 bytes
    host.Log(line);
    host.Log("");  // ends exactly at 16 384: no growth
    EXPECT_EQ(Log().size(), 16384u);
    host.Log("b");  // past the end: one more block from the write position
    std::string log = Log();
    EXPECT_EQ(log.size(), 16384u + 16384u);
    EXPECT_EQ(log.substr(16384, 3), "b\r\n");
}

// Switching the log off and on again starts a new file from the top. While the log is off, Log
// creates no file.
TEST_F(LogFile, ANewLogReplacesTheOldOneAndOffMeansNoFile) {
    host.Log("first run");
    host.SetLogFile(false);
    host.SetLogFile(true);
    host.Log("second");
    EXPECT_EQ(Log().substr(0, 8), "second\r\n");
    host.SetLogFile(false);
    std::filesystem::remove(sandbox.Dir() / "Fire.log");
    host.Log("nothing");
    EXPECT_FALSE(std::filesystem::exists(sandbox.Dir() / "Fire.log"));
}

// The log path runs through a plain file, so creating the log fails with an Error that names the
// path.
TEST_F(LogFile, AnUnwritableLogRaises) {
    test::WriteText(sandbox.Dir() / "file", "x");
    host.LogFileName = sandbox.Dir() / "file/Fire.log";
    try {
        host.Log("line");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + host.LogFileName + "\". Not a directory");
    }
}

// Setup hooks the application's idle event. The first pass runs OnStart, and each later pass runs
// OnIdle. The hook is removed while a handler runs and put back after it, and every pass clears
// `done`. Stop runs OnStop only once.
TEST_F(Host, TheFirstIdlePassStartsAndEveryPassAsksForMore) {
    std::vector<std::string> events;
    host.OnStart = [&] {
        events.push_back("start");
        EXPECT_FALSE(app.OnIdle);  // unhooked while it runs
    };
    host.OnIdle = [&](bool& done) {
        events.push_back("idle");
        EXPECT_FALSE(app.OnIdle);
        done = true;
    };
    host.Setup();
    ASSERT_TRUE(app.OnIdle);
    for (int pass = 0; pass < 2; ++pass) {
        bool done = true;
        app.OnIdle(done);
        EXPECT_FALSE(done);
        EXPECT_TRUE(app.OnIdle);  // hooked again
    }
    EXPECT_EQ(events, (std::vector<std::string>{"start", "idle", "idle"}));
    EXPECT_EQ(host.State(), TCustomApplicationPro::StateStarted);
    int stops = 0;
    host.OnStop = [&] { ++stops; };
    host.Stop();
    host.Stop();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(host.State(), TCustomApplicationPro::StateStopped);
}

// An exception from OnStart still leaves the hook in place and the state Stopped.
TEST_F(Host, AnExceptionLeavingTheIdlePassPutsTheHookBack) {
    host.OnStart = [] { throw Error("no scene"); };
    bool done = true;
    EXPECT_THROW(app.OnIdle(done), Error);
    EXPECT_TRUE(app.OnIdle);
    EXPECT_EQ(host.State(), TCustomApplicationPro::StateStopped);
}

// With no OnException handler, the exception is shown in a box captioned with the application's
// title and the application terminates. With Debug and the log on, the 47-character message plus
// CR LF (49 bytes) opens the log.
TEST_F(Host, AnUnhandledExceptionIsShownWithTheTitleAndEndsTheProgram) {
    app.Title = "Calidor";
    host.Debug = true;
    host.LogFileName = sandbox.Dir() / "debug.log";
    host.SetLogFile(true);
    app.HandleException(Error("TGLTexture.SetWidth error: Width is not power 2"));
    EXPECT_EQ(boxes, (std::vector<Box>{{"Calidor", "TGLTexture.SetWidth error: Width is not power 2"}}));
    EXPECT_TRUE(app.Terminated());
    EXPECT_TRUE(app.OnIdle);
    EXPECT_EQ(ReadText(sandbox.Dir() / "debug.log").substr(0, 49),
              "TGLTexture.SetWidth error: Width is not power 2\r\n");
}

// An OnException handler replaces the box and the termination. If the handler throws, the
// exception leaves HandleException, but the idle hook is kept.
TEST_F(Host, AnExceptionHandlerTakesOverAndTheIdleHookSurvivesItsFailure) {
    std::string seen;
    host.OnException = [&](const std::exception& e) { seen = e.what(); };
    app.HandleException(Error("oops"));
    EXPECT_EQ(seen, "oops");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(app.Terminated());

    host.OnException = [](const std::exception&) { throw Error("worse"); };
    EXPECT_THROW(app.HandleException(Error("oops")), Error);
    EXPECT_TRUE(app.OnIdle);
}

// An exception thrown in a window procedure during Run reaches HandleException, which shows it and
// terminates the application, so Run returns.
TEST_F(Host, AnExceptionInAWindowProcedureReachesTheUserAndEndsTheLoop) {
    PlatformSession session;
    RegisterWindowClass("Thrower");
    WindowHandle window = CreateMessageWindow("Thrower", "t");
    SetWindowProc(window, [](const platform::Message& msg) -> intptr_t {
        if (msg.message == WM_USER) throw Error("from a window");
        return 0;
    });
    app.Title = "Calidor";
    host.InstanceGuard = false;
    host.Setup();
    PostMessage(window, WM_USER);
    app.Run();  // ends: the exception terminates the application
    EXPECT_EQ(boxes, (std::vector<Box>{{"Calidor", "from a window"}}));
    DestroyWindow(window);
    UnregisterWindowClass("Thrower");
}

// With a main form, CloseRequest hides and then closes it and does not terminate; without one, it
// terminates the application.
TEST_F(Host, TheCloseRequestClosesTheMainFormOrTerminates) {
    form.handle = 42;
    app.MainForm = &form;
    host.CloseRequest();
    EXPECT_EQ(form.calls, (std::vector<std::string>{"Hide", "Close"}));
    EXPECT_FALSE(app.Terminated());
    app.MainForm = nullptr;
    host.CloseRequest();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Host, HidingTheTaskbarButtonAppliesToLaterWindowsToo) {
    host.HideTaskbarButton();
    EXPECT_FALSE(app.ShowTaskbarButton);
}

// The wide cases fit an area 4/3 of the screen's height wide: 1080 × 4/3 = 1440 and (1440 − 950) /
// 2 = 245. At 1000×900 the area is 1200 wide and x = 125 would end at 1075, so x becomes 1000 −
// 950 = 50. The tall and square cases fit an area 3/4 of the width high: 1024 × 3/4 = 768 and (768
// − 504) / 2 = 132.
TEST(CenterFormPosition, WideScreensUseTheirLeftFourThirdsAreaTallOnesTheirTop) {
    struct Case {
        int W, H, w, h, x, y;
    } cases[] = {
        {2560, 1024, 950, 504, 207, 260},  // two screens side by side: on the left one
        {1280, 1024, 950, 504, 207, 260},
        {1920, 1080, 950, 504, 245, 288},
        {1000, 900, 950, 504, 50, 198},    // would stick out on the right: moved back
        {800, 600, 950, 504, 0, 48},       // wider than the screen: at the left edge
        {1024, 1280, 950, 504, 37, 132},   // tall: centred on the top area
        {600, 800, 500, 700, 50, 0},       // taller than that area: at the top
        {400, 400, 300, 600, 50, 0},       // below the screen: moved up, then to the top
    };
    for (const Case& c : cases) {
        TPoint p = CenterFormPosition(c.W, c.H, c.w, c.h);
        EXPECT_EQ(p.X, c.x) << c.W << "x" << c.H;
        EXPECT_EQ(p.Y, c.y) << c.W << "x" << c.H;
    }
}

// A form without a parent is placed by CenterFormPosition on the screen's size and keeps its size;
// a form with a parent is not moved.
TEST_F(Host, CenterMainFormPlacesAFormWithoutParentOnTheScreen) {
    PlatformSession session;
    ASSERT_TRUE(PlatformSession::HasDisplay());
    app.MainForm = &form;
    host.CenterMainForm();
    WindowBounds screen = ScreenBounds();
    TPoint expected = CenterFormPosition(screen.width, screen.height, 950, 504);
    EXPECT_EQ(form.bounds.Left, expected.X);
    EXPECT_EQ(form.bounds.Top, expected.Y);
    EXPECT_EQ(form.bounds.Width, 950);
    EXPECT_EQ(form.bounds.Height, 504);

    form.parent = true;
    form.bounds = {1, 2, 950, 504};
    host.CenterMainForm();
    EXPECT_EQ(form.bounds.Left, 1);
    app.MainForm = nullptr;
}

// The power window refuses suspend and standby queries until SetSuspendEnabled(true). Suspend and
// standby events call OnPowerOff, the three resume events call OnPowerOn, and any other event
// calls neither.
TEST_F(Host, ThePowerWindowRefusesSuspendingUntilAllowedAndReportsPowerEvents) {
    ASSERT_EQ(TCustomApplicationPro::ProcessWide(), &host);
    WindowHandle power = host.PowerWindow();
    ASSERT_NE(power, 0u);
    EXPECT_EQ(SendMessage(power, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND), BROADCAST_QUERY_DENY);
    EXPECT_EQ(SendMessage(power, WM_POWERBROADCAST, PBT_APMQUERYSTANDBY), BROADCAST_QUERY_DENY);
    host.SetSuspendEnabled(true);
    EXPECT_NE(SendMessage(power, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND), BROADCAST_QUERY_DENY);

    std::vector<std::string> events;
    host.OnPowerOff = [&] { events.push_back("off"); };
    host.OnPowerOn = [&] { events.push_back("on"); };
    for (uintptr_t event : {PBT_APMSUSPEND, PBT_APMSTANDBY, PBT_APMRESUMECRITICAL, PBT_APMRESUMESUSPEND,
                            PBT_APMRESUMESTANDBY, uintptr_t(10)})
        SendMessage(power, WM_POWERBROADCAST, event);
    EXPECT_EQ(events, (std::vector<std::string>{"off", "off", "on", "on", "on"}));

    platform::Message msg;
    // The queue is emptied first, so the message found after WM_CLOSE is the one that WM_CLOSE
    // posted.
    while (PeekMessage(msg)) {
    }
    EXPECT_EQ(SendMessage(power, WM_CLOSE), 0);
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
}

// A second host in the same process gets no power window and does not become ProcessWide.
TEST_F(Host, OnlyTheFirstInstanceOwnsThePowerWindow) {
    TCustomApplicationPro second(app);
    EXPECT_EQ(second.PowerWindow(), 0u);
    EXPECT_EQ(TCustomApplicationPro::ProcessWide(), &host);
}

// Destroying the host destroys its power window, clears ProcessWide and removes the application
// hooks. When the "AppEvents" class is already registered elsewhere, the host makes no window and
// shows the error box instead.
TEST(PowerWindow, GoesWithItsOwnerAndReportsAClassTakenByOthers) {
    std::vector<Box> boxes;
    SetMessageBoxHook([&](std::string_view caption, std::string_view text, MessageBoxIcon) {
        boxes.push_back({std::string(caption), std::string(text)});
    });
    TApplication app;
    WindowHandle power;
    {
        TCustomApplicationPro host(app);
        power = host.PowerWindow();
        EXPECT_TRUE(IsWindow(power));
    }
    EXPECT_FALSE(IsWindow(power));
    EXPECT_EQ(TCustomApplicationPro::ProcessWide(), nullptr);
    EXPECT_FALSE(app.OnIdle);  // the hooks went with it

    ASSERT_TRUE(RegisterWindowClass("AppEvents"));
    {
        TCustomApplicationPro host(app);
        EXPECT_EQ(host.PowerWindow(), 0u);
    }
    UnregisterWindowClass("AppEvents");
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(boxes, (std::vector<Box>{{"ApplicationPro Error", "CreateWnd: Failed to register the window class!"}}));
}

// Either need turns the screen saver off, and the screen saver comes back on only when both are
// off.
TEST_F(Host, KeepingTheDisplayAwakeSwitchesTheScreenSaverOff) {
    PlatformSession session;
    ASSERT_TRUE(PlatformSession::HasDisplay());
    host.SetNeedDisplay(true);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    host.SetNeedSystem(true);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    host.SetNeedDisplay(false);
    host.SetNeedSystem(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

}  // namespace
}  // namespace calidor
