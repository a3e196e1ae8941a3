// The flame's colours: the seven schemes, segment bounds, interpolation,
// alpha, the dither table and the red/blue exchange.
#include "fire/FlameClasses.h"
#include "fire/FlameTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace calidor {
namespace {

using test::ByteAt;
using test::Rgba;
using Stop = std::array<int, 4>;

// Each test builds its own flame, so scheme, alpha and stop changes made by one test never carry
// into another.
std::unique_ptr<TFlame2D> NewFlame() { return std::make_unique<TFlame2D>(std::make_unique<FastFlameRandom>(1)); }

// Five stops of one colour.
std::array<uint8_t, 20> Flat(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Stop k occupies bytes 4k to 4k+3 in R, G, B, A order, the layout SetColorStops reads.
    std::array<uint8_t, 20> stops{};
    for (int k = 0; k < 5; ++k) {
        stops[4 * k] = r;
        stops[4 * k + 1] = g;
        stops[4 * k + 2] = b;
        stops[4 * k + 3] = a;
    }
    return stops;
}

TEST(FlamePalette, EachSchemeStandsItsStopsAtTheSegmentBounds) {
    // (R, G, B, A) at heat 0, 256, 400, 500, 1024.
    const std::array<Stop, 5> schemes[] = {
        {{{0, 0, 64, 0}, {0, 0, 128, 0}, {255, 100, 0, 150}, {255, 255, 150, 200}, {255, 255, 255, 255}}},
        {{{0, 0, 64, 0}, {0, 0, 128, 0}, {255, 128, 0, 150}, {255, 255, 160, 200}, {255, 255, 255, 255}}},
        {{{0, 0, 64, 0}, {0, 0, 128, 0}, {255, 140, 0, 150}, {255, 255, 160, 200}, {255, 255, 255, 255}}},
        {{{0, 0, 0, 0}, {100, 0, 0, 100}, {255, 100, 0, 200}, {255, 255, 200, 255}, {255, 255, 255, 255}}},
        {{{0, 0, 0, 0}, {100, 50, 0, 100}, {255, 128, 0, 200}, {255, 255, 200, 255}, {255, 255, 255, 255}}},
        {{{0, 0, 0, 0}, {100, 70, 0, 100}, {255, 160, 0, 200}, {255, 255, 200, 255}, {255, 255, 255, 255}}},
        {{{25, 10, 0, 210}, {64, 16, 0, 180}, {255, 140, 0, 255}, {255, 255, 140, 255}, {255, 255, 255, 255}}},
    };
    // These are the uneven segment bounds, where each scheme's five stops land exactly, with no
    // interpolation.
    const int32_t bounds[] = {0, 256, 400, 500, 1024};
    auto flame = NewFlame();
    for (uint32_t scheme = 0; scheme < 7; ++scheme) {
        flame->SetColorScheme(scheme);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(Rgba(flame->Palette()[bounds[k]]), schemes[scheme][k]) << "scheme " << scheme << " stop " << k;
            // ColorStops holds the stops as packed pixels, so each must equal the palette entry at
            // its bound.
            EXPECT_EQ(flame->Palette()[bounds[k]], flame->ColorStops()[k]);
        }
    }
}

TEST(FlamePalette, NewFlameUsesSchemeZero) {
    auto flame = NewFlame();
    EXPECT_EQ(Rgba(flame->Palette()[0]), (Stop{0, 0, 64, 0}));
    EXPECT_EQ(Rgba(flame->Palette()[400]), (Stop{255, 100, 0, 150}));
    // Memory order blue, green, red, alpha.
    EXPECT_EQ(ByteAt(flame->Palette()[0], 0), 64);
    // Byte 2 holds red, so scheme 0's full red at heat 400 shows up there.
    EXPECT_EQ(ByteAt(flame->Palette()[400], 2), 255);
}

TEST(FlamePalette, AnySchemeAboveFiveIsTheDarkBrownOne) {
    // Schemes 6 and 7, a large value and UINT32_MAX must all yield the scheme-6 stops at both ends
    // of the table.
    for (uint32_t scheme : {6u, 7u, 100u, UINT32_MAX}) {
        auto flame = NewFlame();
        flame->SetColorScheme(scheme);
        EXPECT_EQ(Rgba(flame->Palette()[0]), (Stop{25, 10, 0, 210})) << scheme;
        EXPECT_EQ(Rgba(flame->Palette()[1024]), (Stop{255, 255, 255, 255})) << scheme;
    }
}

TEST(FlamePalette, InterpolationTruncatesTowardZero) {
    auto flame = NewFlame();
    flame->SetColorScheme(3);
    // At 128, halfway from 0 to 256, red is 0 + 100/2 = 50. At 450, green is 100 + 155*50/100 =
    // 177.5 and alpha is 200 + 55/2 = 227.5; truncation gives 177 and 227.
    EXPECT_EQ(Rgba(flame->Palette()[128]), (Stop{50, 0, 0, 50}));
    EXPECT_EQ(Rgba(flame->Palette()[450]), (Stop{255, 177, 100, 227}));  // half way from 400 to 500
    flame->SetColorScheme(7);
    // Falling alpha 210 -> 180 over 256: a floor would give 209 and 180.
    EXPECT_EQ(Rgba(flame->Palette()[1])[3], 210);
    // At 255 the step is -30*255/256 = -29.9, truncated to -29, so alpha is 181. At 1 the step is
    // -0.12, truncated to 0, leaving 210.
    EXPECT_EQ(Rgba(flame->Palette()[255])[3], 181);
    // At 128 in scheme 7: red 25 + 39/2 = 44.5 gives 44, green 10 + 6/2 = 13, alpha 210 - 30/2 =
    // 195.
    EXPECT_EQ(Rgba(flame->Palette()[128]), (Stop{44, 13, 0, 195}));
}

TEST(FlamePalette, EvenSegmentsTakeEffectAtTheNextRebuild) {
    auto flame = NewFlame();
    flame->SetColorScheme(3);
    const TFlame2D::Pixel before = flame->Palette()[512];
    // The bounds move at once, but the palette keeps its old entries until RebuildPalette is
    // called.
    flame->SetUnevenSegments(false);
    EXPECT_EQ(flame->SegmentBounds(), (std::array<int32_t, 5>{0, 256, 512, 768, 1024}));
    EXPECT_EQ(flame->Palette()[512], before);
    flame->RebuildPalette();
    EXPECT_EQ(Rgba(flame->Palette()[512]), (Stop{255, 100, 0, 200}));
    EXPECT_EQ(Rgba(flame->Palette()[768]), (Stop{255, 255, 200, 255}));
    // 384 is halfway between the new bounds 256 and 512: red 100 + 155/2 = 177, green 50, alpha
    // 100 + 100/2 = 150.
    EXPECT_EQ(Rgba(flame->Palette()[384]), (Stop{177, 50, 0, 150}));
    // SetColorScheme switches the segments back to uneven before it builds, so this scheme's stop
    // sits at 400 again.
    flame->SetColorScheme(4);  // a scheme always stands on the uneven bounds
    EXPECT_TRUE(flame->UnevenSegments());
    EXPECT_EQ(flame->SegmentBounds(), (std::array<int32_t, 5>{0, 256, 400, 500, 1024}));
    EXPECT_EQ(Rgba(flame->Palette()[400]), (Stop{255, 128, 0, 200}));
}

TEST(FlamePalette, DisabledAlphaMakesEveryEntryOpaque) {
    auto flame = NewFlame();
    const std::vector<TFlame2D::Pixel> withAlpha(flame->Palette(), flame->Palette() + TFlame2D::PaletteSize);
    flame->SetAlphaEnabled(false);
    for (int32_t v = 0; v < TFlame2D::PaletteSize; ++v) {
        ASSERT_EQ(ByteAt(flame->Palette()[v], 3), 255) << v;
        // Only the alpha byte changes; the low 24 colour bits stay as they were with alpha on.
        ASSERT_EQ(flame->Palette()[v] & 0xFFFFFFu, withAlpha[v] & 0xFFFFFFu) << v;
        for (int p = 0; p < 4; ++p) ASSERT_EQ(ByteAt(flame->DitherTable(v, p), 3), 255) << v << "/" << p;
    }
    flame->SetAlphaEnabled(true);
    // Turning alpha back on restores the scheme's own alpha, which is 0 at heat 0 in scheme 0.
    EXPECT_EQ(ByteAt(flame->Palette()[0], 3), 0);
}

TEST(FlamePalette, ColorStopsAreTakenAsRedGreenBlueAlpha) {
    auto flame = NewFlame();
    std::array<uint8_t, 20> stops = Flat(0, 0, 0, 0);
    const uint8_t last[4] = {10, 20, 30, 40};
    std::copy(last, last + 4, stops.begin() + 16);
    flame->SetColorStops(stops);
    EXPECT_EQ(Rgba(flame->Palette()[1024]), (Stop{10, 20, 30, 40}));
    EXPECT_EQ(flame->Palette()[1024], 0x280A141Eu);  // bytes 30, 20, 10, 40
    // 762 is halfway from 500 to 1024, and every earlier stop is zero, so each channel is half of
    // the last stop: 10*262/524 = 5.
    EXPECT_EQ(Rgba(flame->Palette()[762]), (Stop{5, 10, 15, 20}));
}

TEST(FlameDither, RaisesBytesWithBitThreeSetByPosition) {
    auto flame = NewFlame();
    // 0x48 = 72 has q mod 16 = 8, so it is raised at positions 1 and 2. 0x4C = 76 has 12, so it is
    // raised at 0, 1 and 2. 0xF8 = 248 is at least 240 and stays unchanged.
    flame->SetColorStops(Flat(0x48, 0x4C, 0xF8, 0x48));
    const int raised72[4] = {72, 88, 88, 72};
    const int raised76[4] = {92, 92, 92, 76};
    for (int32_t v : {0, 300, 1024}) {
        for (int p = 0; p < 4; ++p) {
            const auto rgba = Rgba(flame->DitherTable(v, p));
            EXPECT_EQ(rgba[0], raised72[p]) << v << "/" << p;
            EXPECT_EQ(rgba[1], raised76[p]) << v << "/" << p;
            EXPECT_EQ(rgba[2], 248) << v << "/" << p;
            EXPECT_EQ(rgba[3], raised72[p]) << v << "/" << p;
        }
    }
}

TEST(FlameDither, EveryByteValueFollowsTheOrderedDitherRule) {
    // The rule as worded: below 240 with q mod 16 in 8..11, +16 at positions 1
    // and 2; in 12..15, +16 at 0, 1 and 2; anything else unchanged.
    const auto expected = [](int q, int p) {
        // The 240 cut keeps q + 16 within a byte: 239 + 16 = 255.
        if (q >= 240 || q % 16 < 8) return q;
        const bool raised = q % 16 < 12 ? (p == 1 || p == 2) : p != 3;
        return raised ? q + 16 : q;
    };
    auto flame = NewFlame();
    for (int q = 0; q < 256; ++q) {
        const auto b = static_cast<uint8_t>(q);
        // Flat stops make every palette entry q in all four bytes, so heat 512 stands for any
        // heat.
        flame->SetColorStops(Flat(b, b, b, b));
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 4; ++k) ASSERT_EQ(ByteAt(flame->DitherTable(512, p), k), expected(q, p)) << q << "/" << p;
    }
}

TEST(FlameSwap, ExchangesRedAndBlueInBothTablesAtTheNextRebuild) {
    auto plain = NewFlame();
    auto swapped = NewFlame();
    plain->SetColorScheme(4);
    swapped->SetColorScheme(4);
    swapped->SwapPalBytes = true;
    // SwapPalBytes is a plain field and is read only when the palette is rebuilt.
    EXPECT_EQ(swapped->Palette()[300], plain->Palette()[300]) << "no effect before a rebuild";
    // Exchanges bytes 0 and 2 and keeps green and alpha in place.
    const auto swap = [](TFlame2D::Pixel p) { return (p & 0xFF00FF00u) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF); };
    // Each rebuild swaps from the unswapped colours, so repeating it is not a toggle.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {  // a second rebuild does not swap back
        swapped->RebuildPalette();
        for (int32_t v = 0; v < TFlame2D::PaletteSize; ++v) {
            ASSERT_EQ(swapped->Palette()[v], swap(plain->Palette()[v])) << v;
            for (int p = 0; p < 4; ++p) ASSERT_EQ(swapped->DitherTable(v, p), swap(plain->DitherTable(v, p))) << v;
        }
    }
    // Scheme 4 at 400 has red 255 and blue 0, so byte 0 holding 255 confirms the swap.
    EXPECT_EQ(ByteAt(swapped->Palette()[400], 0), 255);  // red first: the RGBA order
}

}  // namespace
}  // namespace calidor
