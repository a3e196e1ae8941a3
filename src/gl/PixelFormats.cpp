// The pixel-format choice and the palette of formats that need one.
#include "gl/PixelFormats.h"

#include <algorithm>

namespace calidor {

TPixelFormatInfo TPixelFormatInfo::FromDescriptor(const platform::PixelFormatDescriptor& d) {
    TPixelFormatInfo info;
    info.ColorBits = d.colorBits;
    info.DepthBits = d.depthBits;
    info.StencilBits = d.stencilBits;
    info.AlphaBits = d.alphaBits;
    info.AccumBits = d.accumBits;
    // Only the window and bitmap drawing flags go into Flags; the full descriptor is kept in
    // Descriptor.
    info.Flags = static_cast<TPixelFormatFlags>((d.drawToWindow ? pfDrawToWindow : 0) |
                                                (d.drawToBitmap ? pfDrawToBitmap : 0));
    info.DoubleBuffer = d.doubleBuffer;
    info.SupportGDI = d.supportGDI;
    info.FormatNumber = d.formatNumber;
    info.Descriptor = d;
    return info;
}

namespace {

// A wanted value of 0 is a wildcard, so DefaultPixelFormat's 0 stencil bits accept any stencil
// depth.
bool NumberMatches(int32_t wanted, int32_t candidate) { return wanted == 0 || wanted == candidate; }

// The three conditions that weigh 5120 each in the score.
int FlagConditionsHeld(const TPixelFormatInfo& w, const TPixelFormatInfo& c) {
    // Wanted flag bits must be a subset of the candidate's, so extra bits are allowed. The two
    // bools must be equal, so wanting no GDI rejects a GDI format. The result runs from 0 to 3.
    return ((w.Flags & c.Flags) == w.Flags) + (w.DoubleBuffer == c.DoubleBuffer) + (w.SupportGDI == c.SupportGDI);
}

int32_t Ratio(int32_t wanted, int32_t candidate, int32_t weight) {
    if (wanted == 0) return 0;
    const int64_t high = std::max(wanted, candidate);
    if (high == 0) return 0;
    // The score is weight x smaller / larger, so too many bits and too few both lose. For wanted
    // colour 32 and weight 4096, a candidate with 24 scores 3072 and one with 64 scores 2048. The
    // product is formed in 64 bits, and the zero check avoids dividing by zero.
    return static_cast<int32_t>(weight * static_cast<int64_t>(std::min(wanted, candidate)) / high);
}

}  // namespace

bool PixelFormatMatches(const TPixelFormatInfo& w, const TPixelFormatInfo& c) {
    return NumberMatches(w.ColorBits, c.ColorBits) && NumberMatches(w.DepthBits, c.DepthBits) &&
           NumberMatches(w.StencilBits, c.StencilBits) && NumberMatches(w.AlphaBits, c.AlphaBits) &&
           NumberMatches(w.AccumBits, c.AccumBits) && FlagConditionsHeld(w, c) == 3;
}

int32_t PixelFormatScore(const TPixelFormatInfo& w, const TPixelFormatInfo& c) {
    // Colour outweighs depth, then stencil, then alpha; accumulation bits weigh at most 1. Each
    // flag condition that holds adds 5120, which is more than any single ratio can give.
    return Ratio(w.ColorBits, c.ColorBits, 4096) + Ratio(w.DepthBits, c.DepthBits, 3072) +
           Ratio(w.StencilBits, c.StencilBits, 2048) + Ratio(w.AlphaBits, c.AlphaBits, 1024) +
           Ratio(w.AccumBits, c.AccumBits, 1) + 5120 * FlagConditionsHeld(w, c);
}

TPixelFormatChoice FindPixelFormat(const std::vector<TPixelFormatInfo>& formats, const TPixelFormatInfo& wanted) {
    TPixelFormatChoice choice;
    int32_t best = 0;
    for (size_t i = 0; i < formats.size(); ++i) {
        // The first exact match returns at once, even if a later format would score higher. The
        // index is the position in `formats`, not FormatNumber.
        if (PixelFormatMatches(wanted, formats[i])) return {true, static_cast<int32_t>(i)};
        const int32_t score = PixelFormatScore(wanted, formats[i]);
        // The strict comparison keeps the earlier format on ties. Because best starts at 0,
        // formats scoring 0 leave index at -1.
        if (score > best) {
            best = score;
            choice.index = static_cast<int32_t>(i);
        }
    }
    return choice;
}

std::vector<platform::PaletteEntry> BuildPaletteEntries(const platform::PixelFormatDescriptor& d) {
    // A palette only makes sense for the small colour depths that need one;
    // anything beyond 16 bits would be a bogus descriptor.
    if (d.colorBits <= 0 || d.colorBits > 16) return {};
    auto channel = [](uint32_t i, int shift, int bits) -> uint8_t {
        if (bits <= 0) return 0;
        const uint32_t mask = (1u << bits) - 1;
        // The channel's field is scaled to a full byte: with 3 red bits at shift 0 and i = 5, the
        // mask is 7 and 5 x 255 / 7 = 182.
        return static_cast<uint8_t>(((i >> shift) & mask) * 255 / mask);
    };
    // With colorBits capped at 16, the palette holds at most 65536 entries.
    std::vector<platform::PaletteEntry> entries(size_t{1} << d.colorBits);
    for (uint32_t i = 0; i < entries.size(); ++i) {
        entries[i].red = channel(i, d.redShift, d.redBits);
        entries[i].green = channel(i, d.greenShift, d.greenBits);
        entries[i].blue = channel(i, d.blueShift, d.blueBits);
    }
    return entries;
}

}  // namespace calidor
