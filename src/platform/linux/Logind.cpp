// systemd-logind over libdbus (see Logind.h). Only the worker thread uses the
// connection once it runs; the program's thread leaves wishes for it and
// wakes it through a pipe.
#include "platform/linux/Logind.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace calidor::platform {

namespace {

constexpr const char* kDefaultSystemBus = "unix:path=/run/dbus/system_bus_socket";
constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kWho = "Calidor";
constexpr int kCallTimeoutMs = 2000;
// How long a suspend may wait for the power window to hear of it.
constexpr auto kDispatchWait = std::chrono::seconds(3);

// Closing an inhibitor descriptor releases its logind lock. Resetting to -1 makes repeated calls
// harmless, so both Reconcile and the destructor can close the same field.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

// Each step must succeed in order: open a private connection, register on the bus, check that
// logind owns its name, then subscribe to PrepareForSleep. Any failure closes and unrefs the
// connection and returns nullptr, so a client is never handed out half set up.
std::unique_ptr<LogindClient> LogindClient::Connect() {
    // Makes libdbus thread-aware, since this thread sets the connection up and the worker thread
    // then uses it.
    dbus_threads_init_default();
    DBusError error;
    dbus_error_init(&error);
    // The address is looked up on every connection (libdbus would keep the
    // first one it saw for the whole process).
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') address = kDefaultSystemBus;
    DBusConnection* connection = dbus_connection_open_private(address, &error);
    // A private connection is not registered on the bus by itself; bus calls such as
    // name_has_owner need the registration.
    if (connection != nullptr && !dbus_bus_register(connection, &error)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }
    if (connection == nullptr) {
        dbus_error_free(&error);
        return nullptr;
    }
    // libdbus would otherwise end the whole program when the bus goes away.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    // Without an owner of the logind name, no lock or signal could ever arrive, so no client is
    // made.
    bool reachable = dbus_bus_name_has_owner(connection, kService, &error);
    if (reachable) {
        // Without this match rule the bus would not route PrepareForSleep to this connection, and
        // Run would never see the signal.
        dbus_bus_add_match(connection,
                           "type='signal',sender='org.freedesktop.login1',"
                           "interface='org.freedesktop.login1.Manager',member='PrepareForSleep'",
                           &error);
        reachable = !dbus_error_is_set(&error);
    }
    dbus_error_free(&error);
    if (!reachable) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        return nullptr;
    }
    std::unique_ptr<LogindClient> client(new LogindClient(connection));
    // If the pipe fails, the client is destroyed before any thread starts, and the destructor
    // closes the connection. Non-blocking matters at both ends: Wake never stalls on a full pipe,
    // and Run's drain loop ends when the pipe is empty.
    if (pipe2(client->wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    // The thread starts last, once the pipe exists. The destructor joins it before any member it
    // uses is freed.
    client->worker_ = std::thread([raw = client.get()] { raw->Run(); });
    return client;
}

LogindClient::LogindClient(DBusConnection* connection) : connection_(connection) {}

// stop_ is set under the mutex before Wake, so Run sees it after leaving poll. The join comes
// before the descriptors close, because until then the worker thread owns them.
LogindClient::~LogindClient() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    Wake();
    if (worker_.joinable()) worker_.join();
    CloseFd(idleFd_);
    CloseFd(sleepBlockFd_);
    CloseFd(delayFd_);
    CloseFd(wakePipe_[0]);
    CloseFd(wakePipe_[1]);
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
}

// Like every setter below, this only records a wish and wakes the thread. The lock is taken or
// dropped later on the worker thread, not before the call returns.
void LogindClient::SetIdleBlock(bool on) {
    {
        std::lock_guard lock(mutex_);
        wantIdle_ = on;
    }
    Wake();
}

void LogindClient::SetSleepBlock(bool on) {
    {
        std::lock_guard lock(mutex_);
        wantSleepBlock_ = on;
    }
    Wake();
}

void LogindClient::SetPowerWindow(WindowHandle window) {
    {
        std::lock_guard lock(mutex_);
        window_ = window;
    }
    Wake();
}

void LogindClient::SuspendDispatched() {
    {
        std::lock_guard lock(mutex_);
        dispatched_ = true;
    }
    Wake();
}

void LogindClient::RequestSuspend() {
    {
        std::lock_guard lock(mutex_);
        suspendRequested_ = true;
    }
    Wake();
}

// Becomes false only when Run ends because the bus dropped or poll failed. A stop requested by the
// destructor leaves it true.
bool LogindClient::Connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

void LogindClient::Wake() {
    char byte = 1;
    if (wakePipe_[1] >= 0) {
        ssize_t written = write(wakePipe_[1], &byte, 1);  // a full pipe is already a wake-up
        (void)written;
    }
}

// Runs on the worker thread and blocks for at most kCallTimeoutMs. Returns the lock's descriptor,
// which the caller must close, or -1 when the call fails or logind refuses.
int LogindClient::Inhibit(const char* what, const char* why, const char* mode) {
    DBusMessage* call = dbus_message_new_method_call(kService, kPath, kManager, "Inhibit");
    if (call == nullptr) return -1;
    const char* who = kWho;
    dbus_message_append_args(call, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who, DBUS_TYPE_STRING, &why,
                             DBUS_TYPE_STRING, &mode, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_, call, kCallTimeoutMs, &error);
    dbus_message_unref(call);
    int fd = -1;
    if (reply != nullptr) {
        if (!dbus_message_get_args(reply, &error, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID)) fd = -1;
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);  // a refused lock is no error of the program's
    return fd;
}

// Not interactive and with no reply awaited, so the thread never blocks on it. The flush sends the
// message now rather than at the next read_write.
void LogindClient::CallSuspend() {
    DBusMessage* call = dbus_message_new_method_call(kService, kPath, kManager, "Suspend");
    if (call == nullptr) return;
    dbus_bool_t interactive = FALSE;
    dbus_message_append_args(call, DBUS_TYPE_BOOLEAN, &interactive, DBUS_TYPE_INVALID);
    dbus_message_set_no_reply(call, TRUE);
    dbus_connection_send(connection_, call, nullptr);
    dbus_connection_flush(connection_);
    dbus_message_unref(call);
}

// Takes or drops each lock so that what is held matches what is wished.
void LogindClient::Reconcile() {
    // The wishes are copied under the mutex, and the D-Bus calls run without it, so a blocking
    // Inhibit never holds up the setters. exchange clears the request, so each RequestSuspend
    // gives exactly one Suspend call.
    bool wantIdle, wantSleepBlock, wantDelay, dispatched, suspend;
    {
        std::lock_guard lock(mutex_);
        wantIdle = wantIdle_;
        wantSleepBlock = wantSleepBlock_;
        wantDelay = window_ != 0;
        dispatched = dispatched_;
        suspend = std::exchange(suspendRequested_, false);
    }
    // Takes a lock only when none is held, so repeated wishes never stack. A failed Inhibit leaves
    // fd at -1, and a later Reconcile tries again.
    auto match = [this](int& fd, bool wanted, const char* what, const char* why, const char* mode) {
        if (wanted && fd < 0) fd = Inhibit(what, why, mode);
        if (!wanted) CloseFd(fd);
    };
    match(idleFd_, wantIdle, "idle", "Keeps the system awake while it runs", "block");
    match(sleepBlockFd_, wantSleepBlock, "sleep", "Does not allow the system to suspend now", "block");
    // The delay lock is freed once the window has been told, once the window is gone, or once the
    // deadline passes. Example: PrepareForSleep(true) at time t sets the deadline to t+3 s, Run's
    // poll times out by then, and this branch closes delayFd_.
    if (waitingForDispatch_ && (dispatched || !wantDelay || std::chrono::steady_clock::now() >= dispatchDeadline_)) {
        waitingForDispatch_ = false;
        CloseFd(delayFd_);  // the suspend may go on
    }
    // While sleeping_, the delay lock is not retaken, so it cannot hold up the suspend already
    // under way. It comes back after PrepareForSleep(false).
    if (!waitingForDispatch_)
        match(delayFd_, wantDelay && !sleeping_, "sleep", "Stops its work before the system suspends", "delay");
    if (suspend) CallSuspend();
}

void LogindClient::HandleSignal(DBusMessage* message) {
    if (!dbus_message_is_signal(message, kManager, "PrepareForSleep")) return;
    dbus_bool_t start = FALSE;
    DBusError error;
    dbus_error_init(&error);
    bool ok = dbus_message_get_args(message, &error, DBUS_TYPE_BOOLEAN, &start, DBUS_TYPE_INVALID);
    dbus_error_free(&error);
    if (!ok) return;
    WindowHandle window;
    {
        std::lock_guard lock(mutex_);
        window = window_;
        // Cleared on each signal, so that an earlier SuspendDispatched cannot end the next wait.
        dispatched_ = false;
    }
    sleeping_ = start;
    if (window == 0) return;
    if (start) {
        // There is only something to wait for when a delay lock is held.
        waitingForDispatch_ = delayFd_ >= 0;
        dispatchDeadline_ = std::chrono::steady_clock::now() + kDispatchWait;
    }
    // Dispatching this message calls PowerBroadcastDispatched, which calls SuspendDispatched, and
    // that ends the wait.
    PostMessage(window, WM_POWERBROADCAST, start ? PBT_APMSUSPEND : PBT_APMRESUMESUSPEND);
}

void LogindClient::Run() {
    int busFd = -1;
    dbus_connection_get_unix_fd(connection_, &busFd);
    for (;;) {
        Reconcile();  // also when stopping: a last wish (a suspend request) is carried out
        bool handled = false;
        // Only returns messages that libdbus has already read. New data comes in through
        // read_write at the end of the loop.
        while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
            HandleSignal(message);
            dbus_message_unref(message);
            handled = true;
        }
        // A signal may change sleeping_ or the wait, so Reconcile runs again before stopping or
        // polling.
        if (handled) continue;  // a signal changes which locks are wanted
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
        }
        if (!dbus_connection_get_is_connected(connection_)) {
            std::lock_guard lock(mutex_);
            connected_ = false;
            return;
        }
        int timeout = -1;
        if (waitingForDispatch_) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(dispatchDeadline_ -
                                                                              std::chrono::steady_clock::now());
            // Clamped at 0, so a deadline that has passed makes poll return at once, and Reconcile
            // then frees the delay lock.
            timeout = int(std::max<long long>(0, left.count()));
        }
        pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {busFd, POLLIN, 0}};
        // EINTR only repeats the loop. Any other poll error ends the thread as disconnected.
        if (poll(fds, busFd >= 0 ? 2 : 1, timeout) < 0 && errno != EINTR) {
            std::lock_guard lock(mutex_);
            connected_ = false;
            return;
        }
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Many Wake calls collapse into one pass. The non-blocking read ends the loop when the
            // pipe is empty.
            while (read(wakePipe_[0], drain, sizeof drain) > 0) {
            }
        }
        // A timeout of 0 reads what the bus has without blocking, and queues it for pop_message.
        if (busFd >= 0 && fds[1].revents) dbus_connection_read_write(connection_, 0);
    }
}

}  // namespace calidor::platform
