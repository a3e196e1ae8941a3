// Pixel formats as the rendering context sees them: TPixelFormatInfo, the
// wanted DefaultPixelFormat, the exact-match-then-score choice and the colour
// palette of formats that need one. Pure functions, testable on made-up lists.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/GLPlatform.h"

namespace calidor {

enum TPixelFormatFlag : uint8_t { pfDrawToWindow = 1, pfDrawToBitmap = 2 };
using TPixelFormatFlags = uint8_t;  // a set of TPixelFormatFlag bits

struct TPixelFormatInfo {
    int32_t ColorBits = 0;
    int32_t DepthBits = 0;
    int32_t StencilBits = 0;
    int32_t AlphaBits = 0;
    int32_t AccumBits = 0;
    TPixelFormatFlags Flags = 0;
    bool DoubleBuffer = false;
    bool SupportGDI = false;
    int32_t FormatNumber = 0;  // 1-based number of the format on its device context
    platform::PixelFormatDescriptor Descriptor;

    static TPixelFormatInfo FromDescriptor(const platform::PixelFormatDescriptor& descriptor);
};

// The wanted format: 32 colour bits, 16 depth bits, drawable to a window,
// double-buffered, no GDI. A zero accepts any value.
inline const TPixelFormatInfo DefaultPixelFormat{32, 16, 0, 0, 0, pfDrawToWindow, true, false, 0, {}};

struct TPixelFormatChoice {
    bool exact = false;  // the chosen format matches every wanted field
    int32_t index = -1;  // into the searched list; -1 when none was chosen
};

// The first exact match; else the best score (ties keep the earlier format,
// and a format scoring 0 is never chosen).
TPixelFormatChoice FindPixelFormat(const std::vector<TPixelFormatInfo>& formats, const TPixelFormatInfo& wanted);
// The score of one candidate, as used when there is no exact match.
int32_t PixelFormatScore(const TPixelFormatInfo& wanted, const TPixelFormatInfo& candidate);
bool PixelFormatMatches(const TPixelFormatInfo& wanted, const TPixelFormatInfo& candidate);

// The 2^ColorBits entries of the palette a format that needs one is given:
// each channel is ((i >> shift) & mask) * 255 / mask.
std::vector<platform::PaletteEntry> BuildPaletteEntries(const platform::PixelFormatDescriptor& descriptor);

}  // namespace calidor
