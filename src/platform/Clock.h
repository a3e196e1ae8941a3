// The multimedia clock: a millisecond counter that wraps at 2^32, the timer
// period requests that sharpen it, and sleeping.
#pragma once

#include <cstdint>

namespace calidor::platform {

struct TimerCaps {
    uint32_t periodMin = 0;  // the finest timer period in milliseconds
    uint32_t periodMax = 0;
};

// Milliseconds since an arbitrary start; wraps around after 2^32 ms (49.7 days).
uint32_t TimeGetTime();
// The timer's range of periods; false when it cannot be read.
bool TimeGetDevCaps(TimerCaps& caps);
// Asks for a timer period of `period` ms; false when refused (0 is refused).
// Every successful request must be released with the same period.
bool TimeBeginPeriod(uint32_t period);
// Releases one request made with TimeBeginPeriod; false when none is held.
bool TimeEndPeriod(uint32_t period);
// The number of requests for `period` held now (all periods with 0).
uint32_t TimerPeriodRequests(uint32_t period = 0);
// Suspends the calling thread for about `milliseconds` (0 gives up the time slice).
void Sleep(uint32_t milliseconds);

// The clock and sleep as one replaceable object, so that timing code can be
// tested with a clock that the test moves.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual uint32_t TimeGetTime() = 0;
    virtual bool TimeGetDevCaps(TimerCaps& caps) = 0;
    virtual bool TimeBeginPeriod(uint32_t period) = 0;
    virtual bool TimeEndPeriod(uint32_t period) = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// The system's clock through the functions above.
TimeSource& SystemTimeSource();

}  // namespace calidor::platform
