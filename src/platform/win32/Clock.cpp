// The multimedia clock on Windows: timeGetTime and the timer-period requests
// of winmm, counted so that the program can see what it holds.
#include "platform/Clock.h"

#include <map>
#include <mutex>

#include "platform/win32/Win32Internal.h"

#include <mmsystem.h>

namespace calidor::platform {

namespace {

// gPeriodMutex guards gPeriods. TimeBeginPeriod, TimeEndPeriod and TimerPeriodRequests each lock
// it, so the counts stay consistent when several threads ask for or release periods.
std::mutex gPeriodMutex;
std::map<uint32_t, uint32_t> gPeriods;  // period -> requests held

// Each TimeSource call is forwarded to the free functions below, so periods requested through this
// interface are counted in gPeriods as well.
class SystemClock : public TimeSource {
public:
    uint32_t TimeGetTime() override { return platform::TimeGetTime(); }
    bool TimeGetDevCaps(TimerCaps& caps) override { return platform::TimeGetDevCaps(caps); }
    bool TimeBeginPeriod(uint32_t period) override { return platform::TimeBeginPeriod(period); }
    bool TimeEndPeriod(uint32_t period) override { return platform::TimeEndPeriod(period); }
    void Sleep(uint32_t milliseconds) override { platform::Sleep(milliseconds); }
};

}  // namespace

uint32_t TimeGetTime() { return ::timeGetTime(); }

bool TimeGetDevCaps(TimerCaps& caps) {
    TIMECAPS system{};
    if (::timeGetDevCaps(&system, sizeof(system)) != TIMERR_NOERROR) return false;
    caps.periodMin = system.wPeriodMin;
    caps.periodMax = system.wPeriodMax;
    return true;
}

bool TimeBeginPeriod(uint32_t period) {
    // A zero period is refused before winmm is asked. The count rises only after the system
    // accepts the request, so a failed timeBeginPeriod leaves gPeriods as it was.
    if (period == 0 || ::timeBeginPeriod(period) != TIMERR_NOERROR) return false;
    std::lock_guard lock(gPeriodMutex);
    ++gPeriods[period];
    return true;
}

bool TimeEndPeriod(uint32_t period) {
    std::lock_guard lock(gPeriodMutex);
    auto it = gPeriods.find(period);
    // A period this program does not hold returns false without calling timeEndPeriod, so the
    // program never releases more requests than it made.
    if (it == gPeriods.end()) return false;
    ::timeEndPeriod(period);
    // The entry goes when its count reaches zero, so the map keeps only held periods. For example,
    // two begins of 1 and one end leave {1: 1}.
    if (--it->second == 0) gPeriods.erase(it);
    return true;
}

uint32_t TimerPeriodRequests(uint32_t period) {
    std::lock_guard lock(gPeriodMutex);
    // A period of 0 asks for the total over all periods. With {1: 2, 5: 1} the loop returns 3, and
    // a period that is not held gives 0.
    if (period != 0) {
        auto it = gPeriods.find(period);
        return it == gPeriods.end() ? 0 : it->second;
    }
    uint32_t total = 0;
    for (auto& [p, count] : gPeriods) total += count;
    return total;
}

void Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

TimeSource& SystemTimeSource() {
    // A function-local static, built on the first call, so every caller shares one instance.
    static SystemClock clock;
    return clock;
}

}  // namespace calidor::platform
