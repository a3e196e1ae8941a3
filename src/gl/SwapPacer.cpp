// TSwapPacer (see SwapPacer.h).
#include "gl/SwapPacer.h"

#include <cmath>

namespace calidor {

namespace {

// A swap control is judged over windows of this length; it does not hold
// when its swaps come this many times faster than the monitor refreshes.
constexpr double kWatchWindowMs = 1000.0;
constexpr double kTooFast = 1.25;

}  // namespace

void TSwapPacer::Reset(int refreshRate, bool swapControl) {
    refreshRate_ = refreshRate > 0 ? refreshRate : kDefaultRefreshRate;
    period_ = 1000.0 / refreshRate_;
    pacing_ = !swapControl;
    scheduled_ = false;
    watching_ = false;
}

double TSwapPacer::Now() {
    const uint32_t reading = clock_.TimeGetTime();
    // The difference as unsigned 32 bits carries on across the clock's wrap.
    if (clockStarted_) line_ += uint32_t(reading - lastReading_);
    clockStarted_ = true;
    lastReading_ = reading;
    return line_;
}

uint32_t TSwapPacer::Delay() {
    if (!pacing_ || !scheduled_) return 0;
    const double wait = due_ - Now();
    return wait > 0 ? uint32_t(std::ceil(wait)) : 0;
}

void TSwapPacer::Wait() {
    if (const uint32_t wait = Delay()) clock_.Sleep(wait);
}

void TSwapPacer::Swapped() {
    const double now = Now();
    if (!pacing_) {
        if (!watching_) {
            watching_ = true;
            watchStart_ = now;
            watchedSwaps_ = 0;
            return;
        }
        ++watchedSwaps_;
        const double elapsed = now - watchStart_;
        if (elapsed < kWatchWindowMs) return;
        pacing_ = watchedSwaps_ * 1000.0 / elapsed > refreshRate_ * kTooFast;
        watchStart_ = now;
        watchedSwaps_ = 0;
        if (!pacing_) return;
    }
    // Keep the cadence. A swap that missed its slot by a whole period or more
    // starts a new one rather than hurrying to catch up, and one made before
    // its slot (by a caller that did not wait) puts the next a period later.
    const double late = now - due_;
    due_ = scheduled_ && late >= 0 && late < period_ ? due_ + period_ : now + period_;
    scheduled_ = true;
}

}  // namespace calidor
