// TTime, TTimerPro and the frame loop of TCustomGraphicApplicationPro on a
// clock the test moves: timer periods, a wrapping clock, the frame rate, the
// FixedFPS limiter and its stored setting.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"
#include "app/GraphicApp.h"
#include "app/TimePro.h"
#include "core/Error.h"
#include "platform/Settings.h"

namespace calidor {
namespace {

using test::FakeClock;

TEST(Time, TheTotalSplitsIntoItsParts) {
    TTime time;
    time.SetTotal(2 * 86400000u + 3 * 3600000u + 4 * 60000u + 5 * 1000u + 678u);
    EXPECT_EQ(time.Days(), 2u);
    EXPECT_EQ(time.Hours(), 3u);
    EXPECT_EQ(time.Minutes(), 4u);
    EXPECT_EQ(time.Seconds(), 5u);
    EXPECT_EQ(time.Milliseconds(), 678u);
    EXPECT_DOUBLE_EQ(double(time.AsSeconds()), 2 * 86400.0 + 3 * 3600.0 + 4 * 60.0 + 5.678);
    time.Clear();
    EXPECT_EQ(time.Total(), 0u);
    EXPECT_EQ(time.Days() + time.Hours() + time.Minutes() + time.Seconds() + time.Milliseconds(), 0u);
}

TEST(Timer, AsksForTheFinestPeriodAndGivesBackExactlyThat) {
    struct Case {
        bool capsReadable;
        uint32_t periodMin;
        bool refuse;
        uint32_t asked;
    } cases[] = {
        {true, 1, false, 1},
        {true, 5, false, 5},
        {true, 0, false, 1},   // max(1, minimum)
        {false, 5, false, 1},  // capabilities unreadable
        {true, 5, true, 1},    // request refused: 1 ms
    };
    for (const Case& c : cases) {
        FakeClock clock;
        clock.capsReadable = c.capsReadable;
        clock.periodMin = c.periodMin;
        clock.refuseAllBut1 = c.refuse;
        {
            TTimerPro timer(clock);
            EXPECT_EQ(timer.Period(), c.asked);
            EXPECT_EQ(clock.begun, std::vector<uint32_t>{c.asked});
        }
        EXPECT_EQ(clock.ended, std::vector<uint32_t>{c.asked});
    }
}

TEST(Timer, CountsFromStartAndAWrappingClockAddsNothing) {
    FakeClock clock;
    clock.now = 0xFFFFFF00u;
    TTimerPro timer(clock);
    EXPECT_EQ(timer.Time().Total(), 0u);  // not started: unchanged
    clock.now += 50;
    EXPECT_EQ(timer.Time().Total(), 0u);
    timer.Start();
    clock.now += 100;  // 0xFFFFFF64
    EXPECT_EQ(timer.Time().Total(), 100u);
    timer.Start();  // already started: nothing
    clock.now += 200;  // wraps to 0x2C
    EXPECT_EQ(timer.Time().Total(), 100u);  // the wrapping frame adds nothing
    clock.now += 30;
    EXPECT_EQ(timer.Time().Total(), 130u);  // counting goes on from the new reading
    EXPECT_DOUBLE_EQ(double(timer.Time().AsSeconds()), 0.13);
}

TEST(Timer, RunsOnTheSystemClockByDefault) {
    uint32_t before = platform::TimerPeriodRequests(1);
    {
        TTimerPro timer;
        EXPECT_EQ(platform::TimerPeriodRequests(1), before + 1);
        timer.Start();
        platform::Sleep(20);
        EXPECT_GE(timer.Time().Total(), 20u);
    }
    EXPECT_EQ(platform::TimerPeriodRequests(1), before);
}

TEST(FixedFpsLimiter, SleepsToHoldSixtyFramesASecondAndAtLeastOneMillisecond) {
    struct Case {
        long double sinceLastFrame;
        uint32_t sleep;
    } cases[] = {
        {0.020L, 1},   // max(0, 0.016667 - 0.0248) * 1000 + 1
        {0.005L, 11},  // (0.016667 - 0.0062) * 1000 + 1 = 11.47
        {0.0L, 18},    // 16.67 + 1
        {0.010L, 5},   // (0.016667 - 0.0124) * 1000 + 1 = 5.27
        {1.0L, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(FixedFpsSleep(c.sinceLastFrame), c.sleep) << double(c.sinceLastFrame);
}

class FrameLoop : public test::AppTest {
protected:
    // One idle pass after the clock moved `ms` milliseconds.
    void Frame(uint32_t ms) {
        clock.now += ms;
        bool done = true;
        host.Idle(done);
        EXPECT_FALSE(done);
    }
    FakeClock clock;
    TCustomGraphicApplicationPro host{app, nullptr, clock};
};

TEST_F(FrameLoop, TheFrameRateIsMeasuredOnceASecondAndNeverReadsZero) {
    int changes = 0;
    host.OnFPSChanged = [&] { ++changes; };
    EXPECT_EQ(host.FPS(), 1);  // nothing measured yet
    Frame(0);                  // starts the application and is its first frame
    EXPECT_EQ(host.State(), TCustomApplicationPro::StateStarted);
    for (int i = 0; i < 99; ++i) Frame(10);
    EXPECT_EQ(host.FPS(), 1);  // 990 ms: not measured yet
    EXPECT_EQ(changes, 0);
    Frame(10);  // one second, 101 frames counted from the one at its start
    EXPECT_EQ(host.FPS(), 101);
    EXPECT_EQ(changes, 1);
    for (int i = 0; i < 50; ++i) Frame(20);  // the count restarts at 1: 51 frames
    EXPECT_EQ(host.FPS(), 51);
    EXPECT_EQ(changes, 2);
    for (int i = 0; i < 50; ++i) Frame(20);
    EXPECT_EQ(host.FPS(), 51);
    EXPECT_EQ(changes, 2);  // unchanged: not called
    for (int i = 0; i < 2; ++i) Frame(700);  // slow frames: 3 (with the window's first) in 1.4 s
    EXPECT_EQ(host.FPS(), 2);
}

TEST_F(FrameLoop, TheFrameRateIsKeptWithoutAHandler) {
    Frame(0);
    for (int i = 0; i < 100; ++i) Frame(10);
    EXPECT_EQ(host.FPS(), 101);
}

TEST_F(FrameLoop, TheLimiterSleepsOnTheFrameClock) {
    host.FixedFPS = true;
    Frame(0);   // the first frame: the timer starts, 0 s since the last frame
    Frame(5);   // 5 ms after the end of the last sleep
    Frame(20);
    EXPECT_EQ(clock.slept, (std::vector<uint32_t>{18, 11, 1}));
}

TEST_F(FrameLoop, WithoutTheLimiterNothingSleeps) {
    for (int i = 0; i < 10; ++i) Frame(1);
    EXPECT_TRUE(clock.slept.empty());
}

TEST_F(FrameLoop, FixedFpsIsAStoredSetting) {
    host.Title = "Calidor";
    host.FixedFPS = true;
    host.SaveOptions();
    auto key = platform::SettingsKey::OpenForRead(host.RegistryKey());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ReadString("FixedFPS"), "-1");
    host.FixedFPS = false;
    host.EncodedNames = false;  // the loading switches to encoded names itself
    host.LoadOptions();
    EXPECT_TRUE(host.FixedFPS);
}

TEST_F(FrameLoop, FixedFpsDefaultsToOffAndAFailedSaveIsRaised) {
    host.Title = "Calidor";
    host.FixedFPS = true;
    host.LoadOptions();
    EXPECT_FALSE(host.FixedFPS);
    test::WriteText(sandbox.RegistryFolder(), "in the way");
    EXPECT_THROW(host.SaveOptions(), Error);
}

}  // namespace
}  // namespace calidor
