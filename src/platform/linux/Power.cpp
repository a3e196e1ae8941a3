// Keep-awake requests and power notifications on Linux: SDL's screen-saver
// switch for the display, systemd-logind for the system (see Power.h).
#include "platform/Power.h"

#include <SDL2/SDL.h>

#include "platform/linux/Logind.h"
#include "platform/linux/PowerInternal.h"

namespace calidor::platform {

namespace {

struct PowerState {
    WindowHandle window = 0;
    bool systemAwake = false;
    bool refuseSuspend = false;
    std::unique_ptr<LogindClient> logind;  // only while something needs it
};

PowerState& State() {
    static PowerState state;
    return state;
}

// Connects to logind while a window listens or the system is kept awake, and
// lets the connection go (with every lock) when nothing needs it any more.
LogindClient* UpdateLogind() {
    PowerState& state = State();
    bool needed = state.window != 0 || state.systemAwake;
    if (!needed) state.logind.reset();
    else if (!state.logind || !state.logind->Connected()) state.logind = LogindClient::Connect();
    if (state.logind) {
        state.logind->SetPowerWindow(state.window);
        state.logind->SetIdleBlock(state.systemAwake);
        state.logind->SetSleepBlock(state.refuseSuspend);
    }
    return state.logind.get();
}

}  // namespace

void PowerBroadcastDispatched(uintptr_t event) {
    if (event == PBT_APMSUSPEND && State().logind) State().logind->SuspendDispatched();
}

void SetKeepAwake(bool display, bool system) {
    // SDL keeps the X screen saver and the desktop's idle inhibition in step.
    if (SDL_WasInit(SDL_INIT_VIDEO)) display ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
    if (State().systemAwake != system) {
        State().systemAwake = system;
        UpdateLogind();
    }
}

void SetPowerWindow(WindowHandle window) {
    State().window = window;
    State().refuseSuspend = false;
    UpdateLogind();
    if (window != 0) RefreshSuspendQuery();
}

void RefreshSuspendQuery() {
    PowerState& state = State();
    state.refuseSuspend = state.window != 0 && RaisePowerBroadcast(PBT_APMQUERYSUSPEND) == BROADCAST_QUERY_DENY;
    if (state.logind) state.logind->SetSleepBlock(state.refuseSuspend);
}

intptr_t RaisePowerBroadcast(uintptr_t event) {
    WindowHandle window = State().window;
    return window == 0 ? 0 : SendMessage(window, WM_POWERBROADCAST, event);
}

bool PowerNotificationsAvailable() { return State().logind && State().logind->Connected(); }

bool RequestSystemSuspend() {
    LogindClient* logind = State().logind ? State().logind.get() : nullptr;
    std::unique_ptr<LogindClient> temporary;
    if (logind == nullptr) {
        temporary = LogindClient::Connect();
        logind = temporary.get();
    }
    if (logind == nullptr) return false;
    logind->RequestSuspend();
    return true;
}

}  // namespace calidor::platform
