// The flame field's simulation: creation, the step's phases and their order,
// the burning range, time stepping, the burning rate, and what out-of-range
// widths and decays do.
#include "fire/FlameClasses.h"
#include "fire/FlameTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace calidor {
namespace {

using test::CellsOf;
using test::CountingRandom;
using test::HotLineOf;
using test::ReferenceFlame;
using test::ScriptedRandom;

constexpr int32_t kSaturated = 0x19191919;  // every byte 25

std::unique_ptr<FlameRandom> Seeded(uint64_t seed) { return std::make_unique<FastFlameRandom>(seed); }

// Every draw answered by a function of n.
std::unique_ptr<FlameRandom> Scripted(std::function<int32_t(int32_t)> answer) {
    return std::make_unique<ScriptedRandom>(std::move(answer));
}

// A flame whose source line goes entirely cold at the first step: width 10
// (L = 123, R = 133), the gap starting at L and 12 cells long. The field then
// stays zero, so a test sees exactly what a phase does to the values it sets.
std::unique_ptr<TFlame2D> ColdSourceFlame() {
    auto flame = std::make_unique<TFlame2D>(Scripted([](int32_t n) { return n == 12 ? 11 : 0; }));
    flame->SetFlameWidth(10);
    return flame;
}

TEST(FlameCreate, StartsColdWithASaturatedSourceLine) {
    TFlame2D flame(Seeded(1));
    EXPECT_EQ(flame.Width(), 256);
    EXPECT_EQ(flame.Height(), 256);
    EXPECT_EQ(flame.FlameWidth(), 254);
    EXPECT_EQ(flame.FlameDecay, 2);
    EXPECT_EQ(flame.HotJitter(), 100);
    EXPECT_EQ(flame.StepsPerSecond(), 110);
    EXPECT_EQ(flame.GetBurningRate(), 5);
    EXPECT_EQ(flame.TimeAccumulator(), 0.0f);
    EXPECT_TRUE(flame.UnevenSegments());
    EXPECT_TRUE(flame.AlphaEnabled());
    EXPECT_FALSE(flame.SwapPalBytes);
    EXPECT_EQ(flame.LeftEdge(), 1);
    EXPECT_EQ(flame.RightEdge(), 255);
    for (int32_t c : CellsOf(flame)) ASSERT_EQ(c, 0);
    for (int32_t h : HotLineOf(flame)) ASSERT_EQ(h, kSaturated);
    EXPECT_EQ(flame.Row(3) - flame.Row(0), 3 * 256);
}

TEST(FlameStep, FirstStepSaturatesTheSourceLineExceptOneGap) {
    for (int32_t width : {254, 221}) {
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            TFlame2D flame(Seeded(seed));
            flame.SetFlameWidth(width);
            flame.Step();
            const int32_t L = flame.LeftEdge(), R = flame.RightEdge();
            const int32_t* hot = flame.HotLine();
            int32_t firstZero = -1, zeros = 0;
            for (int32_t i = L; i <= R; ++i) {
                ASSERT_TRUE(hot[i] == 0 || hot[i] == 1024) << "cell " << i << " seed " << seed;
                if (hot[i] == 0) {
                    if (firstZero < 0) firstZero = i;
                    ++zeros;
                }
            }
            ASSERT_GE(zeros, 1) << seed;
            EXPECT_LE(zeros, 12) << seed;
            for (int32_t i = firstZero; i < firstZero + zeros; ++i) EXPECT_EQ(hot[i], 0) << "the gap is one run";
            for (int32_t i = 0; i < 256; ++i) {
                if (i < L || i > R) {
                    EXPECT_EQ(hot[i], kSaturated) << "outside the range, cell " << i;
                }
            }
        }
    }
}

TEST(FlameStep, EdgeColumnsStayColdAndOutsideColumnsAreNeverWritten) {
    struct Case {
        int32_t width, left, right;
    } cases[] = {{254, 1, 255}, {221, 17, 239}, {120, 68, 188}, {2, 127, 129}, {0, 128, 128}};
    constexpr int32_t kSentinel = 777;
    for (const Case& c : cases) {
        TFlame2D flame(Seeded(7));
        flame.SetFlameWidth(c.width);
        EXPECT_EQ(flame.LeftEdge(), c.left) << c.width;
        EXPECT_EQ(flame.RightEdge(), c.right) << c.width;
        for (int32_t r = 0; r < 256; ++r)
            for (int32_t x = 0; x < 256; ++x)
                if (x < c.left || x > c.right) flame.Row(r)[x] = kSentinel;
        bool burning = false;
        for (int step = 0; step < 80; ++step) {
            flame.Step();
            for (int32_t r = 0; r < 256; ++r) {
                const int32_t* row = flame.Row(r);
                ASSERT_EQ(row[c.left], 0) << c.width << " row " << r;
                ASSERT_EQ(row[c.right], 0) << c.width << " row " << r;
                for (int32_t x = 0; x < 256; ++x) {
                    if (x < c.left || x > c.right)
                        ASSERT_EQ(row[x], kSentinel) << c.width << " row " << r << " column " << x;
                    else
                        ASSERT_TRUE(row[x] >= 0 && row[x] <= 1024) << row[x];
                    burning |= x > c.left && x < c.right && row[x] > 0;
                }
            }
        }
        EXPECT_EQ(burning, c.width >= 2) << c.width;
    }
}

// Row order: the fed row rises first, and only then is replaced by its faded
// value. A source line of 1024 (no flicker, the gap on the cold edge) over a
// cold field gives, in a middle column: fed 768, rows above 576 - 2 and
// 430 - 2; the fade then computes from the risen row above.
TEST(FlameStep, FedRowRisesBeforeItFades) {
    TFlame2D flame(Scripted([](int32_t n) { return n == 201 ? 100 : 0; }));
    flame.Step();
    const int32_t x = 128;
    EXPECT_EQ(flame.HotLine()[x], 1024);
    EXPECT_EQ(flame.HotLine()[flame.LeftEdge()], 0);
    EXPECT_EQ(flame.Row(256 - 9)[x], 428);
    EXPECT_EQ(flame.Row(256 - 8)[x], 574);
    EXPECT_EQ(flame.Row(256 - 7)[x], (574 * 3 + 768) / 45 * 10);  // 550
    EXPECT_EQ(flame.Row(256 - 6)[x], 550 * 3 / 45 * 10);          // 360
    EXPECT_EQ(flame.Row(256 - 5)[x], 360 * 3 / 45 * 10);          // 240
    EXPECT_EQ(flame.Row(256 - 1)[x], 40);  // 240, 160, 100, 60, 40 down the fade zone
}

TEST(FlameStep, DecayLeavesSmallerValuesAndZeroesEqualOnes) {
    // The top row rises from a cold row below: v = its own value / 4.
    struct Case {
        int32_t decay, value, expected;
    } cases[] = {
        {2, 4, 1},  {2, 8, 0},  {2, 12, 1},  {2, 0, 0},  {2, 1024, 254},
        {5, 16, 4}, {5, 20, 0}, {5, 24, 1},  {0, 16, 4}, {1, 4, 0},
    };
    for (const Case& c : cases) {
        auto flame = ColdSourceFlame();
        flame->FlameDecay = c.decay;
        flame->Row(0)[128] = c.value;
        flame->Step();
        EXPECT_EQ(flame->Row(0)[128], c.expected) << "decay " << c.decay << " value " << c.value;
    }
}

TEST(FlameStep, FadeZoneTakesTheSumDividedBy45TimesTen) {
    // The bottom row fades from a cold row above: its own value is the sum.
    struct Case {
        int32_t sum, expected;
    } cases[] = {{44, 0}, {45, 10}, {89, 10}, {90, 20}, {1024, 220}, {0, 0}};
    auto flame = ColdSourceFlame();
    for (size_t k = 0; k < std::size(cases); ++k) flame->Row(255)[124 + k] = cases[k].sum;
    flame->Step();
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(flame->Row(255)[124 + k], cases[k].expected) << "sum " << cases[k].sum;
}

// The fast step against the rules read literally, step after step, across
// widths (even, odd, empty), decays, and changes made while it burns.
TEST(FlameStep, MatchesThePlainReadingOfTheRules) {
    struct Phase {
        int32_t width, decay, steps;
    } phases[] = {{254, 2, 150}, {221, 1, 60}, {120, 5, 60}, {0, 2, 5}, {1, 0, 40},
                  {253, 3, 60},  {2, 7, 20},   {254, 0, 60}, {219, 9, 40}};
    TFlame2D flame(Seeded(99));
    ReferenceFlame reference(Seeded(99));
    for (const Phase& p : phases) {
        flame.SetFlameWidth(p.width);
        reference.SetFlameWidth(p.width);
        flame.FlameDecay = reference.FlameDecay = p.decay;
        for (int s = 0; s < p.steps; ++s) {
            flame.Step();
            reference.Step();
            ASSERT_EQ(HotLineOf(flame), reference.HotLine()) << "width " << p.width << " step " << s;
            ASSERT_EQ(CellsOf(flame), reference.Cells()) << "width " << p.width << " step " << s;
        }
    }
}

TEST(FlameStep, SetFlameWidthClearsTheFieldButNotTheSourceLine) {
    TFlame2D flame(Seeded(3));
    for (int i = 0; i < 20; ++i) flame.Step();
    const auto hot = HotLineOf(flame);
    flame.SetFlameWidth(221);
    EXPECT_EQ(flame.FlameWidth(), 221);
    for (int32_t c : CellsOf(flame)) ASSERT_EQ(c, 0);
    EXPECT_EQ(HotLineOf(flame), hot);
}

// A width outside 0..Width-2 would put an edge outside the field; a negative
// decay would heat past 1024. The step uses the nearest safe value, and the
// stored value stays as the caller gave it.
TEST(FlameSafety, OutOfRangeWidthsBurnAsTheNearestWidthThatFits) {
    struct Case {
        int32_t width, burnsAs;
    } cases[] = {{255, 254}, {256, 254}, {1000, 254}, {INT32_MAX, 254},
                 {-1, 0},    {-2, 0},    {-1000, 0},  {INT32_MIN, 0}};
    for (const Case& c : cases) {
        TFlame2D flame(Seeded(5));
        TFlame2D same(Seeded(5));
        flame.SetFlameWidth(c.width);
        same.SetFlameWidth(c.burnsAs);
        EXPECT_EQ(flame.FlameWidth(), c.width);
        EXPECT_EQ(flame.LeftEdge(), same.LeftEdge()) << c.width;
        for (int s = 0; s < 30; ++s) {
            flame.Step();
            same.Step();
        }
        EXPECT_EQ(CellsOf(flame), CellsOf(same)) << c.width;
        EXPECT_EQ(HotLineOf(flame), HotLineOf(same)) << c.width;
    }
}

TEST(FlameSafety, NegativeDecayBurnsAsZeroDecay) {
    TFlame2D flame(Seeded(8));
    TFlame2D same(Seeded(8));
    flame.FlameDecay = -50;
    same.FlameDecay = 0;
    for (int s = 0; s < 100; ++s) {
        flame.Step();
        same.Step();
    }
    EXPECT_EQ(flame.FlameDecay, -50);
    const auto cells = CellsOf(flame);
    EXPECT_EQ(cells, CellsOf(same));
    EXPECT_LE(*std::max_element(cells.begin(), cells.end()), 1024);
}

// Steps run by Advance, counted through the draws: a step of the default
// width draws 255 flicker values and 2 for the gap.
class FlameAdvance : public ::testing::Test {
protected:
    int64_t Steps() const { return draws_ / 257; }
    TFlame2D flame_{std::make_unique<CountingRandom>(11, &draws_, &outOfRange_)};
    int64_t draws_ = 0;
    bool outOfRange_ = false;
};

TEST_F(FlameAdvance, OneSecondRunsAtMostATenthOfASecondOfSteps) {
    flame_.Advance(1.0f);
    EXPECT_EQ(Steps(), 11);
    EXPECT_GE(flame_.TimeAccumulator(), 0.0f);
    EXPECT_LT(flame_.TimeAccumulator(), 1.0 / 110);
    EXPECT_FALSE(outOfRange_);
}

TEST_F(FlameAdvance, TimeBelowOnePeriodIsKeptForTheNextFrame) {
    flame_.Advance(0.005f);
    EXPECT_EQ(Steps(), 0);
    EXPECT_FLOAT_EQ(flame_.TimeAccumulator(), 0.005f);
    flame_.Advance(0.005f);
    EXPECT_EQ(Steps(), 1);
    EXPECT_NEAR(flame_.TimeAccumulator(), 0.01 - 1.0 / 110, 1e-7);
}

TEST_F(FlameAdvance, StepsPerCappedFrameFollowTheRate) {
    struct Case {
        int32_t rate;
        int64_t steps;
    } cases[] = {{1, 6}, {5, 11}, {10, 17}};
    for (const Case& c : cases) {
        TFlame2D flame(std::make_unique<CountingRandom>(1, &draws_, &outOfRange_));
        flame.SetBurningRate(c.rate);
        draws_ = 0;
        flame.Advance(5.0f);
        EXPECT_EQ(Steps(), c.steps) << "rate " << c.rate;
    }
}

TEST_F(FlameAdvance, TheRevisionMovesExactlyWhenThePictureMayChange) {
    struct Case {
        const char* what;
        std::function<void(TFlame2D&)> act;
        bool changes;
    };
    const Case cases[] = {
        {"a frame too short for a step", [](TFlame2D& f) { f.Advance(0.004f); }, false},
        {"a frame of no time", [](TFlame2D& f) { f.Advance(0.0f); }, false},
        {"a frame with steps", [](TFlame2D& f) { f.Advance(0.05f); }, true},
        {"one step", [](TFlame2D& f) { f.Step(); }, true},
        {"a new width (the field is cleared)", [](TFlame2D& f) { f.SetFlameWidth(200); }, true},
        {"a colour scheme", [](TFlame2D& f) { f.SetColorScheme(4); }, true},
        {"colour stops", [](TFlame2D& f) { f.SetColorStops({}); }, true},
        {"alpha switched", [](TFlame2D& f) { f.SetAlphaEnabled(false); }, true},
        {"a palette rebuilt", [](TFlame2D& f) { f.RebuildPalette(); }, true},
        {"the decay (used by the next step)", [](TFlame2D& f) { f.FlameDecay = 4; }, false},
        {"the rate (used by the next frame)", [](TFlame2D& f) { f.SetBurningRate(9); }, false},
        {"the segments (used by the next rebuild)", [](TFlame2D& f) { f.SetUnevenSegments(false); }, false},
    };
    for (const Case& c : cases) {
        const uint64_t before = flame_.Revision();
        c.act(flame_);
        EXPECT_EQ(flame_.Revision() != before, c.changes) << c.what;
    }
}

TEST(FlameRate, IsClampedToOneToTen) {
    struct Case {
        int32_t rate, stepsPerSecond, readBack;
    } cases[] = {{0, 62, 1}, {-7, 62, 1}, {1, 62, 1}, {3, 86, 3}, {5, 110, 5}, {10, 170, 10}, {99, 170, 10}};
    TFlame2D flame(Seeded(1));
    for (const Case& c : cases) {
        flame.SetBurningRate(c.rate);
        EXPECT_EQ(flame.StepsPerSecond(), c.stepsPerSecond) << c.rate;
        EXPECT_EQ(flame.GetBurningRate(), c.readBack) << c.rate;
    }
}

TEST(FlameRandomSource, DrawsStayInRangeAndRepeatForASeed) {
    FastFlameRandom a(42), b(42), c(43);
    FastFlameRandom empty(42);
    for (int32_t n : {0, -1, INT32_MIN}) EXPECT_EQ(empty.Random(n), 0) << n;
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = a.Random(201);
        ASSERT_EQ(v, b.Random(201));
        differs |= v != c.Random(201);
        ASSERT_TRUE(v >= 0 && v < 201) << v;
        ASSERT_EQ(a.Random(1), 0);
        b.Random(1);
        c.Random(1);
    }
    EXPECT_TRUE(differs);
    const int32_t big = a.Random(INT32_MAX);
    EXPECT_TRUE(big >= 0 && big < INT32_MAX);
}

TEST(FlameRandomSource, DrawsAreUniform) {
    FastFlameRandom random(7);
    constexpr int kDraws = 120000;
    int counts[12] = {};
    for (int i = 0; i < kDraws; ++i) ++counts[random.Random(12)];
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(counts[k], kDraws / 12, kDraws / 12 / 20) << k;  // within 5 %
}

}  // namespace
}  // namespace calidor
