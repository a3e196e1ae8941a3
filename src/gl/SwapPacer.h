// TSwapPacer: holds buffer swaps to the monitor's refresh rate where the
// window system does not, so that "Wait Sync" never draws frames the monitor
// cannot show: when the context offers no swap control, or when its swap
// interval does not hold (swaps come clearly faster than the refresh rate).
#pragma once

#include <cstdint>

#include "platform/Clock.h"

namespace calidor {

class TSwapPacer {
public:
    // The rate assumed for a monitor whose rate is unknown.
    static constexpr int kDefaultRefreshRate = 60;

    explicit TSwapPacer(platform::TimeSource& clock = platform::SystemTimeSource()) : clock_(clock) {}

    // Starts anew for a context: the monitor's refresh rate in Hz (0 when
    // unknown) and whether the window system synchronises swaps itself.
    void Reset(int refreshRate, bool swapControl);
    int RefreshRate() const { return refreshRate_; }
    // Whether swaps are held here (rather than by the window system).
    bool Pacing() const { return pacing_; }
    // Milliseconds until the next swap is due; 0 when it is due now or
    // nothing is held here.
    uint32_t Delay();
    // Sleeps on the clock until the next swap is due.
    void Wait();
    // Notes a swap made now: the next is due one refresh period after this
    // one's slot. While the window system synchronises, watches that its
    // swaps do come at the refresh rate and takes over when they do not.
    void Swapped();

private:
    // Milliseconds on a line that carries on across the clock's wrap.
    double Now();

    platform::TimeSource& clock_;
    int refreshRate_ = kDefaultRefreshRate;
    double period_ = 1000.0 / kDefaultRefreshRate;
    bool pacing_ = true;
    bool scheduled_ = false;
    double due_ = 0;
    // The watch over a swap control: swaps since the start of the window.
    bool watching_ = false;
    double watchStart_ = 0;
    int watchedSwaps_ = 0;
    bool clockStarted_ = false;
    uint32_t lastReading_ = 0;
    double line_ = 0;
};

}  // namespace calidor
