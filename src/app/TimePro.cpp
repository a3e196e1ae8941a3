// TTime and TTimerPro (see TimePro.h).
#include "app/TimePro.h"

#include <algorithm>

namespace calidor {

namespace {

constexpr uint32_t kMsPerDay = 86400000;
constexpr uint32_t kMsPerHour = 3600000;
constexpr uint32_t kMsPerMinute = 60000;

}  // namespace

void TTime::SetTotal(uint32_t milliseconds) {
    FTotal = milliseconds;
    FDays = milliseconds / kMsPerDay;
    uint32_t rest = milliseconds % kMsPerDay;
    FHours = rest / kMsPerHour;
    rest %= kMsPerHour;
    FMinutes = rest / kMsPerMinute;
    rest %= kMsPerMinute;
    FSeconds = rest / 1000;
    FMilliseconds = rest % 1000;
}

TTimerPro::TTimerPro(platform::TimeSource& clock) : FClock(clock) {
    platform::TimerCaps caps;
    FPeriod = FClock.TimeGetDevCaps(caps) ? std::max<uint32_t>(1, caps.periodMin) : 1;
    if (!FClock.TimeBeginPeriod(FPeriod)) {
        // A refused period falls back to 1 ms.
        FPeriod = 1;
        FClock.TimeBeginPeriod(FPeriod);
    }
}

TTimerPro::~TTimerPro() { FClock.TimeEndPeriod(FPeriod); }

void TTimerPro::Start() {
    if (FStarted) return;
    FLastReading = FClock.TimeGetTime();
    FTime->Clear();
    FStarted = true;
}

const TTime& TTimerPro::Time() {
    if (!FStarted) return *FTime;
    uint32_t now = FClock.TimeGetTime();
    // Compared as plain numbers, not modulo 2^32: the frame in which the
    // clock wraps around counts nothing rather than a made-up time.
    int64_t elapsed = int64_t(now) - int64_t(FLastReading);
    if (elapsed > 0) FTime->SetTotal(FTime->Total() + uint32_t(elapsed));
    FLastReading = now;
    return *FTime;
}

}  // namespace calidor
