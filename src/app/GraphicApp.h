// TCustomGraphicApplicationPro: the frame loop on top of the application
// core. Every idle pass is a frame: it is counted, the frame rate is measured
// once a second, and with FixedFPS ("Low CPU Usage") the pass sleeps to hold
// about 60 frames a second.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/AppPro.h"
#include "app/TimePro.h"
#include "platform/Clock.h"

namespace calidor {

// The FixedFPS limiter's sleep in milliseconds for a frame that came
// `sinceLastFrame` seconds after the previous one: at least 1 ms, more when
// the frame came sooner than 1/60 s allows (with the factor 1.24).
uint32_t FixedFpsSleep(long double sinceLastFrame);

class TCustomGraphicApplicationPro : public TCustomApplicationPro {
public:
    // `clock` drives the frame timer and the limiter's sleep (tests pass their own).
    explicit TCustomGraphicApplicationPro(TApplication& application, IMainForm* owner = nullptr,
                                          platform::TimeSource& clock = platform::SystemTimeSource());

    // Frames per second over the last measured second; never 0 (reads 1 then).
    int32_t FPS();
    // The frame timer, created on first use.
    TTimerPro& Timer();
    // Called when a new measurement differs from the last.
    std::function<void()> OnFPSChanged;
    // Limit the frame rate to about 60 frames a second.
    bool FixedFPS = false;

    void Idle(bool& done) override;
    void LoadOptions() override;
    void SaveOptions() override;

private:
    platform::TimeSource& FClock;
    std::unique_ptr<TTimerPro> FTimer;
    int32_t FFPS = 0;
    int32_t FFrameCount = 0;
    long double FWindowStart = 0;  // start of the measuring window, timer seconds
    long double FLastFrame = 0;
};

}  // namespace calidor
