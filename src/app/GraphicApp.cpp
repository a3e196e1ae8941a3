// TCustomGraphicApplicationPro (see GraphicApp.h).
#include "app/GraphicApp.h"

#include <algorithm>
#include <cmath>

namespace calidor {

namespace {

// The limiter aims at 1/60 s a frame and weighs the time already spent by 1.24.
constexpr long double kFrameTarget = 1.0L / 60.0L;
constexpr long double kSpentFactor = 1.24L;
constexpr const char* kFixedFPSName = "FixedFPS";

}  // namespace

uint32_t FixedFpsSleep(long double sinceLastFrame) {
    long double seconds = std::max(0.0L, kFrameTarget - sinceLastFrame * kSpentFactor);
    return uint32_t(std::nearbyint(seconds * 1000.0L + 1.0L));
}

TCustomGraphicApplicationPro::TCustomGraphicApplicationPro(TApplication& application, IMainForm* owner,
                                                           platform::TimeSource& clock)
    : TCustomApplicationPro(application, owner), FClock(clock) {}

// Before the first measurement FFPS is 0, so this stores and returns 1.
int32_t TCustomGraphicApplicationPro::FPS() {
    if (FFPS == 0) FFPS = 1;
    return FFPS;
}

TTimerPro& TCustomGraphicApplicationPro::Timer() {
    if (!FTimer) FTimer = std::make_unique<TTimerPro>(FClock);
    return *FTimer;
}

void TCustomGraphicApplicationPro::Idle(bool& done) {
    TCustomApplicationPro::Idle(done);
    // Outside StateStarted no frame is counted, and done is set back to false.
    if (State() != StateStarted) {
        done = false;
        return;
    }
    ++FFrameCount;
    TTimerPro& timer = Timer();
    if (!timer.Started()) {
        timer.Start();
        FWindowStart = FLastFrame = timer.Time().AsSeconds();
    }
    long double now = timer.Time().AsSeconds();
    // If the timer reads earlier than the window start, the measuring window restarts at now.
    if (now < FWindowStart) FWindowStart = now;
    if (FixedFPS) {
        FClock.Sleep(FixedFpsSleep(now - FLastFrame));
        now = timer.Time().AsSeconds();
        // FLastFrame is taken after the sleep, so the next frame's gap counts only the work done
        // since this sleep ended.
        FLastFrame = now;
    }
    if (now - FWindowStart >= 1.0L) {
        // Example: 61 frames over 1.02 s gives 59.8, which rounds to 60. The count restarts at 1
        // because the current frame opens the new window.
        auto fps = int32_t(std::nearbyint((long double)FFrameCount / (now - FWindowStart)));
        if (fps != FFPS && OnFPSChanged) {
            // FFPS is set before the handler runs, so the handler reads the new rate.
            FFPS = fps;
            OnFPSChanged();
        }
        FFPS = fps;
        FWindowStart = now;
        FFrameCount = 1;
    }
}

void TCustomGraphicApplicationPro::LoadOptions() {
    SetRetryOptions(true);
    EncodedNames = true;
    FixedFPS = LoadOptionBool(EncodeName(kFixedFPSName), false);
    TCustomApplicationPro::LoadOptions();
}

void TCustomGraphicApplicationPro::SaveOptions() {
    SetRetryOptions(true);
    EncodedNames = true;
    WriteOptionBool(EncodeName(kFixedFPSName), FixedFPS);
    TCustomApplicationPro::SaveOptions();
}

}  // namespace calidor
