// A connection to systemd-logind on the system D-Bus: inhibitor locks
// (idle block, sleep block, sleep delay) and its PrepareForSleep signal,
// served by a thread of its own.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Messages.h"

struct DBusConnection;
struct DBusMessage;

namespace calidor::platform {

class LogindClient {
public:
    // Connects; nullptr when the system bus or logind cannot be reached.
    static std::unique_ptr<LogindClient> Connect();
    ~LogindClient();
    LogindClient(const LogindClient&) = delete;
    LogindClient& operator=(const LogindClient&) = delete;

    // What the client should hold; the thread takes and drops the locks.
    void SetIdleBlock(bool on);
    void SetSleepBlock(bool on);
    // The window that hears of suspends (0: none, and no delay lock is held).
    void SetPowerWindow(WindowHandle window);
    // The window has been told of the coming suspend: the delay lock may go.
    void SuspendDispatched();
    void RequestSuspend();
    bool Connected() const;

private:
    explicit LogindClient(DBusConnection* connection);
    void Run();
    void Reconcile();
    void HandleSignal(DBusMessage* message);
    int Inhibit(const char* what, const char* why, const char* mode);
    void CallSuspend();
    void Wake();

    DBusConnection* connection_;
    int wakePipe_[2] = {-1, -1};
    std::thread worker_;

    mutable std::mutex mutex_;  // guards the wishes below
    bool wantIdle_ = false;
    bool wantSleepBlock_ = false;
    WindowHandle window_ = 0;
    bool dispatched_ = false;
    bool suspendRequested_ = false;
    bool stop_ = false;
    bool connected_ = true;

    // Held by the thread only.
    int idleFd_ = -1, sleepBlockFd_ = -1, delayFd_ = -1;
    bool sleeping_ = false;            // between PrepareForSleep(true) and (false)
    bool waitingForDispatch_ = false;  // the delay lock waits for the window
    std::chrono::steady_clock::time_point dispatchDeadline_{};
};

}  // namespace calidor::platform
