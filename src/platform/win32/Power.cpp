// Power management on Windows: SetThreadExecutionState (looked up by name in
// kernel32) keeps the display or system awake, the system's WM_POWERBROADCAST
// reaches the power window (a hidden top-level window) by itself, and a
// refused suspend query keeps the system from sleeping the same way.
#include "platform/Power.h"

#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

namespace {

using SetThreadExecutionStateProc = EXECUTION_STATE(WINAPI*)(EXECUTION_STATE);
using SetSystemPowerStateProc = BOOL(WINAPI*)(BOOL, BOOL);

struct PowerState {
    WindowHandle window = 0;
    bool display = false;
    bool system = false;
    bool refuseSuspend = false;
};

PowerState& State() {
    static PowerState state;
    return state;
}

void* Kernel32(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name));
}

void ApplyExecutionState() {
    auto set = reinterpret_cast<SetThreadExecutionStateProc>(Kernel32("SetThreadExecutionState"));
    if (set == nullptr) return;
    const PowerState& state = State();
    EXECUTION_STATE flags = ES_CONTINUOUS;
    if (state.display) flags |= ES_DISPLAY_REQUIRED;
    if (state.system || state.refuseSuspend) flags |= ES_SYSTEM_REQUIRED;
    set(flags);
}

// Enables the shutdown privilege of the process's token, where it may.
void EnableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    TOKEN_PRIVILEGES privileges{};
    if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    }
    CloseHandle(token);
}

}  // namespace

void SetKeepAwake(bool display, bool system) {
    State().display = display;
    State().system = system;
    ApplyExecutionState();
}

void SetPowerWindow(WindowHandle window) {
    State().window = window;
    State().refuseSuspend = false;
    if (window != 0) RefreshSuspendQuery();
    else ApplyExecutionState();
}

void RefreshSuspendQuery() {
    // Windows since Vista no longer asks before an idle sleep: a refusal is
    // kept as a "system required" state instead.
    PowerState& state = State();
    state.refuseSuspend = state.window != 0 && RaisePowerBroadcast(PBT_APMQUERYSUSPEND) == BROADCAST_QUERY_DENY;
    ApplyExecutionState();
}

intptr_t RaisePowerBroadcast(uintptr_t event) {
    WindowHandle window = State().window;
    return window == 0 ? 0 : SendMessage(window, WM_POWERBROADCAST, event);
}

bool PowerNotificationsAvailable() { return State().window != 0 && ::IsWindow(ToHwnd(State().window)); }

bool RequestSystemSuspend() {
    auto suspend = reinterpret_cast<SetSystemPowerStateProc>(Kernel32("SetSystemPowerState"));
    if (suspend == nullptr) return false;
    EnableShutdownPrivilege();  // a refused privilege still attempts the suspend
    return suspend(TRUE, TRUE) != 0;
}

}  // namespace calidor::platform
