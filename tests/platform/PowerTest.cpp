// Power notifications and keep-awake locks against a stand-in for
// systemd-logind on a private D-Bus daemon (the test's "system bus"), and
// the quiet fall-back where no bus can be reached.
#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <poll.h>
#include <unistd.h>

#include <SDL2/SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Power.h"
#include "platform/Process.h"
#include "platform/Session.h"
#include "platform/Window.h"
#include "support/Sandbox.h"

namespace calidor::platform {
namespace {

// Owns org.freedesktop.login1 on the bus and answers Inhibit with pipe ends
// (a lock is released when the receiver closes its end, as with logind) and
// records Suspend calls; sends PrepareForSleep on request.
class FakeLogind {
public:
    // The string fields hold the four Inhibit arguments. writeEnd is the fake's end of the pipe
    // whose read end went to the caller.
    struct Inhibitor {
        std::string what, who, why, mode;
        int writeEnd = -1;
    };

    // The fake connects privately to the bus, registers, and asks for the logind name with
    // DO_NOT_QUEUE, so the request fails rather than waits if another connection owns the name.
    // Exit-on-disconnect is switched off so a lost bus cannot end the test process. The serving
    // thread starts only when the name is owned.
    explicit FakeLogind(const std::string& address) {
        DBusError error;
        dbus_error_init(&error);
        FConnection = dbus_connection_open_private(address.c_str(), &error);
        if (FConnection && dbus_bus_register(FConnection, &error)) {
            dbus_connection_set_exit_on_disconnect(FConnection, FALSE);
            FOwned = dbus_bus_request_name(FConnection, "org.freedesktop.login1", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                           &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
        }
        dbus_error_free(&error);
        if (FOwned) FThread = std::thread([this] { Run(); });
    }
    // The thread is stopped and joined before the pipes and the connection are closed, so it never
    // touches them after they are freed.
    ~FakeLogind() {
        FStop = true;
        if (FThread.joinable()) FThread.join();
        for (auto& inhibitor : FInhibitors) close(inhibitor.writeEnd);
        if (FConnection) {
            dbus_connection_close(FConnection);
            dbus_connection_unref(FConnection);
        }
    }
    bool Owned() const { return FOwned; }
    // The signal is only queued under the mutex. The bus thread sends it on its next round, so
    // only that thread writes to the connection.
    void EmitPrepareForSleep(bool start) {
        std::lock_guard lock(FMutex);
        FPendingSignals.push_back(start);
    }
    std::vector<Inhibitor> Inhibitors() {
        std::lock_guard lock(FMutex);
        return FInhibitors;
    }
    int SuspendCalls() const { return FSuspendCalls; }
    // Whether the holder of the lock has let it go.
    static bool Released(const Inhibitor& inhibitor) {
        pollfd fd{inhibitor.writeEnd, POLLOUT, 0};
        return poll(&fd, 1, 0) == 1 && (fd.revents & POLLERR);
    }

private:
    // Each round waits at most 10 ms for bus traffic, handles incoming calls, sends the queued
    // signals and flushes. FStop is checked once per round, so the destructor's join waits about
    // one round.
    void Run() {
        while (!FStop) {
            dbus_connection_read_write(FConnection, 10);
            while (DBusMessage* message = dbus_connection_pop_message(FConnection)) {
                Handle(message);
                dbus_message_unref(message);
            }
            std::vector<bool> signals;
            {
                std::lock_guard lock(FMutex);
                // The queue is swapped out under the lock, so signals are built and sent without
                // holding it.
                signals.swap(FPendingSignals);
            }
            for (bool start : signals) {
                DBusMessage* signal = dbus_message_new_signal("/org/freedesktop/login1",
                                                              "org.freedesktop.login1.Manager", "PrepareForSleep");
                dbus_bool_t value = start;
                dbus_message_append_args(signal, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID);
                dbus_connection_send(FConnection, signal, nullptr);
                dbus_message_unref(signal);
            }
            dbus_connection_flush(FConnection);
        }
    }
    void Handle(DBusMessage* message) {
        if (dbus_message_is_method_call(message, "org.freedesktop.login1.Manager", "Suspend")) {
            // Suspend calls are only counted, for SuspendCalls to report.
            ++FSuspendCalls;
            return;
        }
        if (!dbus_message_is_method_call(message, "org.freedesktop.login1.Manager", "Inhibit")) return;
        const char *what, *who, *why, *mode;
        DBusError error;
        dbus_error_init(&error);
        // An Inhibit call whose arguments are not four strings is ignored.
        if (!dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who,
                                   DBUS_TYPE_STRING, &why, DBUS_TYPE_STRING, &mode, DBUS_TYPE_INVALID)) {
            dbus_error_free(&error);
            return;
        }
        int ends[2];
        if (pipe(ends) != 0) return;
        DBusMessage* reply = dbus_message_new_method_return(message);
        // libdbus duplicates a descriptor it appends, so the fake closes its own read end at once.
        // The caller's copy is then the only one, and closing it releases the lock.
        dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &ends[0], DBUS_TYPE_INVALID);
        close(ends[0]);
        dbus_connection_send(FConnection, reply, nullptr);
        dbus_message_unref(reply);
        std::lock_guard lock(FMutex);
        // The record is added under the mutex because Inhibitors() copies the list from the test
        // thread.
        FInhibitors.push_back({what, who, why, mode, ends[1]});
    }

    DBusConnection* FConnection = nullptr;
    bool FOwned = false;
    std::atomic<bool> FStop{false};
    std::atomic<int> FSuspendCalls{0};
    std::thread FThread;
    std::mutex FMutex;
    std::vector<bool> FPendingSignals;
    std::vector<Inhibitor> FInhibitors;
};

// A private bus daemon for one test, with its address in
// DBUS_SYSTEM_BUS_ADDRESS while it lives.
class PrivateSystemBus {
public:
    // Members are built in the order they are declared: the temporary folder first, then the
    // socket path and address, then the daemon, and last the variable that points the system bus
    // at it. The daemon runs with the session configuration on a socket inside the temporary
    // folder.
    PrivateSystemBus()
        : FSocket(FDir / "bus"), FAddress("unix:path=" + FSocket),
          FDaemon(ChildProcess::Spawn({{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + FAddress}})),
          FEnv("DBUS_SYSTEM_BUS_ADDRESS", FAddress) {
        // This waits up to 500 rounds of 10 ms for the socket to appear. If it never does, the
        // test's Owned check reports it.
        for (int i = 0; i < 500 && !std::filesystem::exists(FSocket); ++i) Sleep(10);
    }
    ~PrivateSystemBus() { kill(FDaemon->Id(), SIGTERM); }
    const std::string& Address() const { return FAddress; }

private:
    test::TempDir FDir;
    std::string FSocket, FAddress;
    std::unique_ptr<ChildProcess> FDaemon;
    test::ScopedEnv FEnv;
};

// The power window of the test: records the events it hears and answers the
// suspend query as told.
struct PowerWindow {
    // The window records the wParam of each WM_POWERBROADCAST. Because deny starts true, it
    // refuses the suspend query with BROADCAST_QUERY_DENY until a test clears it.
    PowerWindow() {
        RegisterWindowClass("TestPower");
        handle = CreateMessageWindow("TestPower", "power");
        SetWindowProc(handle, [this](const Message& msg) -> intptr_t {
            if (msg.message != WM_POWERBROADCAST) return DefWindowProc(msg);
            events.push_back(msg.wParam);
            if (msg.wParam == PBT_APMQUERYSUSPEND && deny) return BROADCAST_QUERY_DENY;
            return DefWindowProc(msg);
        });
    }
    ~PowerWindow() {
        // The power window is cleared before the window is destroyed, so the power code does not
        // go on sending to a handle that is gone.
        SetPowerWindow(0);
        DestroyWindow(handle);
        UnregisterWindowClass("TestPower");
    }
    WindowHandle handle = 0;
    bool deny = true;
    std::vector<uintptr_t> events;
};

// Handles messages until `done` holds or five seconds pass.
template <typename Condition>
bool PumpUntil(Condition done) {
    // Each round waits up to 10 ms, dispatches everything queued, then checks the condition again.
    // Once 5000 ms have passed, the condition is checked one last time.
    for (uint32_t start = TimeGetTime(); TimeGetTime() - start < 5000;) {
        if (done()) return true;
        Message msg;
        if (WaitMessageTimeout(10))
            while (PeekMessage(msg)) DispatchMessage(msg);
    }
    return done();
}

// The locks the fake holds out, by kind, that are still held.
std::vector<std::string> HeldLocks(FakeLogind& logind) {
    // Each held lock is written as what:mode and the list is sorted, so comparisons do not depend
    // on the order of Inhibit calls. Locks the caller has released stay in the fake's list but are
    // left out here.
    std::vector<std::string> held;
    for (const auto& inhibitor : logind.Inhibitors())
        if (!FakeLogind::Released(inhibitor)) held.push_back(inhibitor.what + ":" + inhibitor.mode);
    std::sort(held.begin(), held.end());
    return held;
}

using Locks = std::vector<std::string>;

TEST(PowerNotifications, LogindsSleepSignalsReachThePowerWindowAndRefusalsBlockSleep) {
    PrivateSystemBus bus;
    FakeLogind logind(bus.Address());
    ASSERT_TRUE(logind.Owned()) << "the private bus did not come up";
    PlatformSession session;
    PowerWindow window;

    // Setting the power window asks it the suspend query straight away. Since the window refuses,
    // a sleep block lock is taken along with a sleep delay lock.
    SetPowerWindow(window.handle);
    EXPECT_TRUE(PowerNotificationsAvailable());
    EXPECT_EQ(window.events, std::vector<uintptr_t>{PBT_APMQUERYSUSPEND});  // asked at once
    ASSERT_TRUE(PumpUntil([&] { return HeldLocks(logind) == Locks{"sleep:block", "sleep:delay"}; }));
    // Index 0 is the first lock the fake handed out.
    EXPECT_EQ(logind.Inhibitors()[0].who, "Calidor");

    // The system goes to sleep: the window hears of it, then the delay lock goes.
    logind.EmitPrepareForSleep(true);
    ASSERT_TRUE(PumpUntil([&] { return window.events.size() == 2; }));
    EXPECT_EQ(window.events[1], PBT_APMSUSPEND);
    EXPECT_TRUE(PumpUntil([&] { return HeldLocks(logind) == Locks{"sleep:block"}; }));

    // It woke up: the window hears of it and a new delay lock is taken.
    logind.EmitPrepareForSleep(false);
    ASSERT_TRUE(PumpUntil([&] { return window.events.size() == 3; }));
    EXPECT_EQ(window.events[2], PBT_APMRESUMESUSPEND);
    EXPECT_TRUE(PumpUntil([&] { return HeldLocks(logind) == Locks{"sleep:block", "sleep:delay"}; }));

    // The window allows suspending now: the block goes.
    window.deny = false;
    // RefreshSuspendQuery asks the window again. It now grants, so the block lock is released and
    // only the delay lock stays.
    RefreshSuspendQuery();
    EXPECT_TRUE(PumpUntil([&] { return HeldLocks(logind) == Locks{"sleep:delay"}; }));

    // A true second argument takes an idle block lock, and false releases it. The sleep delay lock
    // is left untouched.
    SetKeepAwake(false, true);
    EXPECT_TRUE(PumpUntil([&] { return HeldLocks(logind) == Locks{"idle:block", "sleep:delay"}; }));
    SetKeepAwake(false, false);
    EXPECT_TRUE(PumpUntil([&] { return HeldLocks(logind) == Locks{"sleep:delay"}; }));

    // RequestSystemSuspend returns true here, and the fake sees exactly one Suspend call.
    EXPECT_TRUE(RequestSystemSuspend());
    EXPECT_TRUE(PumpUntil([&] { return logind.SuspendCalls() == 1; }));

    // Clearing the power window releases every lock and ends the notifications.
    SetPowerWindow(0);
    EXPECT_TRUE(PumpUntil([&] { return HeldLocks(logind).empty(); }));
    EXPECT_FALSE(PowerNotificationsAvailable());
}

TEST(PowerNotifications, WithoutASystemBusNothingIsRefusedAndNothingFails) {
    test::TempDir dir;
    // The bus address names a socket that does not exist in an empty temporary folder, so no bus
    // can be reached.
    test::ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (dir / "no-bus"));
    PlatformSession session;
    PowerWindow window;
    SetPowerWindow(window.handle);
    EXPECT_FALSE(PowerNotificationsAvailable());
    // The suspend query is still asked once, even without a bus.
    EXPECT_EQ(window.events, std::vector<uintptr_t>{PBT_APMQUERYSUSPEND});
    SetKeepAwake(true, true);
    SetKeepAwake(false, false);
    EXPECT_FALSE(RequestSystemSuspend());
    // The interface still carries events raised by hand.
    EXPECT_EQ(RaisePowerBroadcast(PBT_APMQUERYSUSPEND), BROADCAST_QUERY_DENY);
    window.deny = false;
    EXPECT_EQ(RaisePowerBroadcast(PBT_APMQUERYSUSPEND), 1);
}

// The screen saver is left on until keep-awake is requested with a true first argument, and turned
// back on when that request is withdrawn.
TEST(KeepAwake, TheDisplayRequestSwitchesTheScreenSaver) {
    PlatformSession session;
    ASSERT_TRUE(PlatformSession::HasDisplay());
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());  // left alone by default
    SetKeepAwake(true, false);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    SetKeepAwake(false, false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

}  // namespace
}  // namespace calidor::platform
