// The pixel-format choice on made-up lists, and the palette of formats that
// need one.
#include <gtest/gtest.h>

#include "gl/PixelFormats.h"

namespace calidor {
namespace {

// Only colour, depth, double buffering, flags and the number are set here. Every other field keeps
// the TPixelFormatInfo default.
TPixelFormatInfo Format(int color, int depth, bool doubleBuffer = true, TPixelFormatFlags flags = pfDrawToWindow,
                        int number = 1) {
    TPixelFormatInfo f;
    f.ColorBits = color;
    f.DepthBits = depth;
    f.DoubleBuffer = doubleBuffer;
    f.Flags = flags;
    f.FormatNumber = number;
    return f;
}

TEST(PixelFormatChoice, ScoresA24BitCandidate21504) {
    const TPixelFormatInfo candidate = Format(24, 16);
    EXPECT_FALSE(PixelFormatMatches(DefaultPixelFormat, candidate));
    // 3072 for 24 colour bits (128 per bit, as the cases below show), plus 3072 for depth 16, plus
    // 3 × 5120 for the three conditions that hold, gives 21504.
    EXPECT_EQ(PixelFormatScore(DefaultPixelFormat, candidate), 21504);
    const TPixelFormatChoice choice = FindPixelFormat({candidate}, DefaultPixelFormat);
    EXPECT_FALSE(choice.exact);
    // When there is no exact match, the best positive score still wins, here index 0.
    EXPECT_EQ(choice.index, 0);
}

TEST(PixelFormatChoice, ExactMatchWinsOverEarlierHighScores) {
    // Extra stencil, alpha and window-plus-bitmap flags still match exactly:
    // zeros in the wanted format accept anything, flags need only a superset.
    TPixelFormatInfo exact = Format(32, 16, true, pfDrawToWindow | pfDrawToBitmap);
    exact.StencilBits = 8;
    exact.AlphaBits = 8;
    // The search goes past the higher-scoring earlier candidates and returns the exact match at
    // index 2.
    const TPixelFormatChoice choice = FindPixelFormat({Format(24, 16), Format(32, 24), exact}, DefaultPixelFormat);
    EXPECT_TRUE(choice.exact);
    EXPECT_EQ(choice.index, 2);
}

TEST(PixelFormatChoice, TiesKeepTheLowerIndex) {
    const TPixelFormatChoice choice =
        FindPixelFormat({Format(16, 32), Format(24, 16), Format(24, 16)}, DefaultPixelFormat);
    // 2048 for 16 colour bits, plus 3072 × 16 / 32 = 1536 for depth 32, plus 15360, gives 18944.
    // That is below the 21504 of both 24/16 formats.
    EXPECT_EQ(PixelFormatScore(DefaultPixelFormat, Format(16, 32)), 2048 + 1536 + 15360);
    EXPECT_FALSE(choice.exact);
    // Both 24/16 candidates score the same, and the first one (index 1) is kept.
    EXPECT_EQ(choice.index, 1);
}

TEST(PixelFormatChoice, NothingChosenFromAnEmptyOrWorthlessList) {
    EXPECT_EQ(FindPixelFormat({}, DefaultPixelFormat).index, -1);
    TPixelFormatInfo wanted;  // wants nothing in particular...
    wanted.DoubleBuffer = true;
    TPixelFormatInfo worthless;  // ...but the one flag condition that could score fails, and so do the others
    worthless.DoubleBuffer = false;
    worthless.SupportGDI = true;
    worthless.Flags = 0;
    wanted.Flags = pfDrawToWindow;
    // A score of zero counts as no choice, so the result is -1, the same as for the empty list.
    EXPECT_EQ(PixelFormatScore(wanted, worthless), 0);
    EXPECT_EQ(FindPixelFormat({worthless}, wanted).index, -1);
}

TEST(PixelFormatChoice, ScoreWeighsEachField) {
    struct Case {
        TPixelFormatInfo candidate;
        int32_t score;
    } cases[] = {
        {Format(32, 16, false), 4096 + 3072 + 2 * 5120},                // double buffer differs
        {Format(32, 24), 4096 + 2048 + 3 * 5120},                       // 3072 * 16 / 24
        {Format(32, 16, true, pfDrawToBitmap), 4096 + 3072 + 2 * 5120}, // window flag missing
        {Format(8, 0), 1024 + 0 + 3 * 5120},                            // no depth buffer
    };
    // The weights in the cases are 128 per colour bit, 3072 × wanted / actual depth (0 with no
    // depth buffer), and 5120 for each of three conditions.
    for (const Case& c : cases) EXPECT_EQ(PixelFormatScore(DefaultPixelFormat, c.candidate), c.score);
}

TEST(PixelFormatChoice, InfoComesFromTheDescriptor) {
    platform::PixelFormatDescriptor d;
    d.formatNumber = 7;
    d.colorBits = 24;
    d.depthBits = 24;
    d.stencilBits = 8;
    d.alphaBits = 8;
    d.accumBits = 64;
    d.drawToWindow = true;
    d.drawToBitmap = true;
    d.doubleBuffer = true;
    // FromDescriptor copies the bit counts and turns the two drawTo booleans into pf flags. The
    // GDI flag, left unset in the descriptor, reads back false.
    const TPixelFormatInfo info = TPixelFormatInfo::FromDescriptor(d);
    EXPECT_EQ(info.FormatNumber, 7);
    EXPECT_EQ(info.ColorBits, 24);
    EXPECT_EQ(info.StencilBits, 8);
    EXPECT_EQ(info.AccumBits, 64);
    EXPECT_EQ(info.Flags, pfDrawToWindow | pfDrawToBitmap);
    EXPECT_TRUE(info.DoubleBuffer);
    EXPECT_FALSE(info.SupportGDI);
}

TEST(PixelFormatPalette, RampsEachChannelByItsBitsAndShift) {
    platform::PixelFormatDescriptor d;  // the classic 3-3-2 layout
    d.colorBits = 8;
    d.redBits = 3, d.greenBits = 3, d.blueBits = 2;
    d.redShift = 0, d.greenShift = 3, d.blueShift = 6;
    // There is one entry for each value of the 8-bit index. Each channel takes its own bits at its
    // own shift and scales 0..2^bits - 1 onto 0..255.
    const auto entries = BuildPaletteEntries(d);
    ASSERT_EQ(entries.size(), 256u);
    EXPECT_EQ(entries[0].red, 0);
    EXPECT_EQ(entries[7].red, 255);
    // Index 3 has a red field of 3 out of 7, so red is 765 / 7 = 109 in integer division.
    EXPECT_EQ(entries[3].red, 3 * 255 / 7);
    // 0x38 is 7 << 3, which is the green field at its maximum.
    EXPECT_EQ(entries[0x38].green, 255);
    // 0x40 is 1 << 6, a blue field of 1 out of 3, so blue is 85.
    EXPECT_EQ(entries[0x40].blue, 255 / 3);
    EXPECT_EQ(entries[0xFF].blue, 255);
    d.colorBits = 32;  // a true-colour format never gets a palette
    EXPECT_TRUE(BuildPaletteEntries(d).empty());
}

}  // namespace
}  // namespace calidor
