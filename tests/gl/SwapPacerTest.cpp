// The swap pacer on a clock the test moves: the refresh cadence without a
// swap control, no drift and no catching up, the watch over a swap interval
// that does not hold, and the clock's wrap.
#include "gl/SwapPacer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/Sandbox.h"

using namespace calidor;
using calidor::test::FakeClock;

namespace {

// Swaps `count` frames the way a paced frame loop does: each frame takes
// `drawMs` of work, then the pacer's wait (which moves the fake clock), then
// the swap. Returns the clock's advance over the frames after the first.
uint32_t RunFrames(TSwapPacer& pacer, FakeClock& clock, int count, uint32_t drawMs) {
    uint32_t start = 0;
    for (int i = 0; i < count; ++i) {
        clock.now += drawMs;
        pacer.Wait();
        if (i == 0) start = clock.now;
        pacer.Swapped();
    }
    return clock.now - start;
}

}  // namespace

TEST(SwapPacer, WithoutSwapControlSwapsComeAtTheRefreshRate) {
    struct Case {
        int reported;  // the monitor's rate as the platform tells it, 0 unknown
        int used;
    };
    for (Case c : {Case{0, 60}, Case{60, 60}, Case{75, 75}, Case{144, 144}, Case{-5, 60}}) {
        FakeClock clock;
        TSwapPacer pacer(clock);
        pacer.Reset(c.reported, false);
        EXPECT_TRUE(pacer.Pacing());
        EXPECT_EQ(pacer.RefreshRate(), c.used);
        // 10 s worth of frames, each drawn in 2 ms: no more frames than the
        // monitor shows, and no drift from the millisecond clock either.
        uint32_t elapsed = RunFrames(pacer, clock, 10 * c.used + 1, 2);
        EXPECT_GE(elapsed, 10000u - 1) << c.reported;
        EXPECT_LE(elapsed, 10000u + 1) << c.reported;
    }
}

TEST(SwapPacer, DelayTellsWhenTheNextSwapIsDue) {
    FakeClock clock;
    TSwapPacer pacer(clock);
    pacer.Reset(60, false);
    EXPECT_EQ(pacer.Delay(), 0u) << "the first swap is due at once";
    clock.now = 1000;
    pacer.Swapped();
    EXPECT_EQ(pacer.Delay(), 17u);  // 16.67 ms, rounded up to the clock's milliseconds
    clock.now += 5;
    EXPECT_EQ(pacer.Delay(), 12u);
    clock.now += 12;
    EXPECT_EQ(pacer.Delay(), 0u);
    pacer.Wait();
    EXPECT_TRUE(clock.slept.empty()) << "a due swap does not sleep";
}

TEST(SwapPacer, ALateFrameStartsANewCadenceInsteadOfHurrying) {
    FakeClock clock;
    TSwapPacer pacer(clock);
    pacer.Reset(60, false);
    RunFrames(pacer, clock, 10, 2);
    // One frame takes 100 ms (six refreshes): the next ones keep full periods.
    clock.now += 100;
    pacer.Swapped();
    const uint32_t afterStall = clock.now;
    RunFrames(pacer, clock, 3, 0);
    EXPECT_GE(clock.now - afterStall, 3 * 16u);
    // A swap made before its slot (by a caller that did not wait) puts the
    // next one a period later, never further.
    pacer.Swapped();
    pacer.Swapped();
    EXPECT_LE(pacer.Delay(), 17u);
}

TEST(SwapPacer, AHoldingSwapControlIsLeftAlone) {
    FakeClock clock;
    TSwapPacer pacer(clock);
    pacer.Reset(60, true);
    // The window system itself swaps at the refresh rate for five seconds.
    for (int i = 0; i < 300; ++i) {
        clock.now += i % 3 == 0 ? 16 : 17;
        EXPECT_EQ(pacer.Delay(), 0u);
        pacer.Swapped();
    }
    EXPECT_FALSE(pacer.Pacing());
    EXPECT_TRUE(clock.slept.empty());
}

TEST(SwapPacer, ASwapIntervalThatDoesNotHoldIsPacedAfterASecond) {
    FakeClock clock;
    TSwapPacer pacer(clock);
    pacer.Reset(60, true);
    int swaps = 0;
    while (!pacer.Pacing() && swaps < 1000) {
        clock.now += 2;  // 500 swaps a second despite the interval
        pacer.Swapped();
        ++swaps;
    }
    ASSERT_TRUE(pacer.Pacing());
    EXPECT_LE(swaps * 2, 1100) << "judged within about a second";
    EXPECT_GT(pacer.Delay(), 0u);
    uint32_t elapsed = RunFrames(pacer, clock, 61, 2);
    EXPECT_GE(elapsed, 999u);
}

TEST(SwapPacer, TheClockWrappingAroundKeepsTheCadence) {
    FakeClock clock;
    clock.now = 0xFFFFFF00u;
    TSwapPacer pacer(clock);
    pacer.Reset(60, false);
    uint32_t elapsed = RunFrames(pacer, clock, 61, 1);  // crosses 2^32 after about 256 ms
    EXPECT_GE(elapsed, 999u);
    EXPECT_LE(elapsed, 1001u);
}

TEST(SwapPacer, ResetForgetsTheScheduleAndTheWatch) {
    FakeClock clock;
    TSwapPacer pacer(clock);
    pacer.Reset(60, true);
    for (int i = 0; i < 1200; ++i) {
        clock.now += 1;
        pacer.Swapped();
    }
    ASSERT_TRUE(pacer.Pacing());
    pacer.Reset(50, true);
    EXPECT_FALSE(pacer.Pacing());
    EXPECT_EQ(pacer.Delay(), 0u);
    pacer.Reset(50, false);
    pacer.Swapped();
    EXPECT_EQ(pacer.Delay(), 20u);
}
