// TTime (elapsed time split into days, hours, minutes, seconds and
// milliseconds) and TTimerPro, the millisecond timer on the multimedia clock.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Clock.h"

namespace calidor {

class TTime {
public:
    uint32_t Total() const { return FTotal; }
    // Sets the total milliseconds and recomputes the parts.
    void SetTotal(uint32_t milliseconds);
    void Clear() { SetTotal(0); }
    uint32_t Milliseconds() const { return FMilliseconds; }  // 0..999
    uint32_t Seconds() const { return FSeconds; }            // 0..59
    uint32_t Minutes() const { return FMinutes; }            // 0..59
    uint32_t Hours() const { return FHours; }                // 0..23
    uint32_t Days() const { return FDays; }
    // The total in seconds.
    long double AsSeconds() const { return (long double)FTotal / 1000.0L; }

private:
    uint32_t FTotal = 0, FMilliseconds = 0, FSeconds = 0, FMinutes = 0, FHours = 0, FDays = 0;
};

// Counts milliseconds on the multimedia clock from Start on. Creating it asks
// for the finest timer period; destroying it gives exactly that period back.
class TTimerPro {
public:
    explicit TTimerPro(platform::TimeSource& clock = platform::SystemTimeSource());
    ~TTimerPro();
    TTimerPro(const TTimerPro&) = delete;
    TTimerPro& operator=(const TTimerPro&) = delete;

    // Starts counting from 0 (nothing when it already counts).
    void Start();
    bool Started() const { return FStarted; }
    // The time counted so far. A clock reading below the last one (the
    // clock wrapped around at 2^32) adds nothing.
    const TTime& Time();
    // The timer period that was asked for.
    uint32_t Period() const { return FPeriod; }
    platform::TimeSource& Clock() const { return FClock; }

private:
    platform::TimeSource& FClock;
    std::unique_ptr<TTime> FTime = std::make_unique<TTime>();
    uint32_t FLastReading = 0;
    bool FStarted = false;
    uint32_t FPeriod = 1;
};

}  // namespace calidor
