// The multimedia clock on Linux: CLOCK_MONOTONIC in milliseconds, cut to 32
// bits. The kernel's timers are already fine-grained, so period requests only
// have to be counted (and paired).
#include "platform/Clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace calidor::platform {

namespace {

// The period range that TimeGetDevCaps reports and that TimeBeginPeriod accepts; a request outside
// it is refused with false.
constexpr uint32_t kPeriodMin = 1;
constexpr uint32_t kPeriodMax = 1000000;

std::mutex gPeriodMutex;
// Guarded by gPeriodMutex. TimeEndPeriod erases a key when its count reaches zero, so every key
// present holds at least one request.
std::map<uint32_t, uint32_t> gPeriods;  // period -> requests held

class SystemClock : public TimeSource {
public:
    // Each override forwards to the free function of the same name, so the TimeSource and direct
    // calls share gPeriods.
    uint32_t TimeGetTime() override { return platform::TimeGetTime(); }
    bool TimeGetDevCaps(TimerCaps& caps) override { return platform::TimeGetDevCaps(caps); }
    bool TimeBeginPeriod(uint32_t period) override { return platform::TimeBeginPeriod(period); }
    bool TimeEndPeriod(uint32_t period) override { return platform::TimeEndPeriod(period); }
    void Sleep(uint32_t milliseconds) override { platform::Sleep(milliseconds); }
};

}  // namespace

uint32_t TimeGetTime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, tv_sec 5 and tv_nsec 1999999 give 5000 + 1 = 5001 ms; sub-millisecond parts are
    // truncated.
    uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    // 2^32 ms is about 49.7 days, after which the count starts again from 0, so callers should
    // compare times by unsigned difference.
    return uint32_t(ms);  // wraps like the multimedia timer
}

bool TimeGetDevCaps(TimerCaps& caps) {
    caps.periodMin = kPeriodMin;
    caps.periodMax = kPeriodMax;
    return true;
}

bool TimeBeginPeriod(uint32_t period) {
    if (period < kPeriodMin || period > kPeriodMax) return false;
    std::lock_guard lock(gPeriodMutex);
    // operator[] inserts 0 for a period not yet held, so a first request counts 1 and repeated
    // requests stack.
    ++gPeriods[period];
    return true;
}

bool TimeEndPeriod(uint32_t period) {
    std::lock_guard lock(gPeriodMutex);
    auto it = gPeriods.find(period);
    // Ending a period that holds no request fails rather than letting a count go below zero.
    if (it == gPeriods.end()) return false;
    if (--it->second == 0) gPeriods.erase(it);
    return true;
}

uint32_t TimerPeriodRequests(uint32_t period) {
    std::lock_guard lock(gPeriodMutex);
    // Period 0 asks for the total over all periods; 0 itself is never a key, since TimeBeginPeriod
    // rejects it.
    if (period != 0) {
        auto it = gPeriods.find(period);
        return it == gPeriods.end() ? 0 : it->second;
    }
    uint32_t total = 0;
    for (auto& [p, count] : gPeriods) total += count;
    return total;
}

void Sleep(uint32_t milliseconds) {
    // For example, 2500 ms becomes 2 s and 500000000 ns.
    timespec wait{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // nanosleep writes the time still left into wait, so a sleep interrupted by a signal resumes
    // with only the remainder; any other error ends the sleep early.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

TimeSource& SystemTimeSource() {
    // A function-local static: one SystemClock for the process, built on the first call.
    static SystemClock clock;
    return clock;
}

}  // namespace calidor::platform
