// The flame field: an integer fire simulation stepped at a fixed rate, and the
// palette and dither tables that turn its heat values into texture pixels.
#pragma once

#include "fire/FlameRandom.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace calidor {

class TGLTexture;

// Where CopyToPixels writes: rows of 32-bit pixels, row 0 being the first row
// handed to OpenGL (the bottom of the picture). Nothing outside
// width x height pixels of these rows is touched.
struct FlamePixels {
    uint8_t* rows = nullptr;  // first byte of row 0
    int32_t width = 0;        // pixels per row
    int32_t height = 0;       // rows
    ptrdiff_t stride = 0;     // bytes from the start of one row to the next
};

class TFlame2D {
public:
    // A pixel is four bytes in memory order blue, green, red, alpha (red and
    // blue exchanged when SwapPalBytes is set).
    using Pixel = uint32_t;

    static constexpr int32_t MaxHeat = 1024;
    static constexpr int32_t PaletteSize = MaxHeat + 1;
    static constexpr int32_t StopCount = 5;
    static constexpr int DitherPositions = 4;  // the pixels of a 2 x 2 dither cell

    // The field starts 256 x 256 and cold, with a saturated source line, colour
    // scheme 0 and 110 steps per second. Without a random source the fast
    // default, seeded anew, is used.
    explicit TFlame2D(std::unique_ptr<FlameRandom> random = nullptr);
    TFlame2D(const TFlame2D&) = delete;
    TFlame2D& operator=(const TFlame2D&) = delete;

    // Heat subtracted per row of rise; the settings form writes it directly.
    // A negative value is treated as 0 by Step.
    int32_t FlameDecay = 2;
    // Exchange red and blue in every palette and dither entry; takes effect at
    // the next RebuildPalette.
    bool SwapPalBytes = false;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Row 0 is the top of the flame, row Height-1 the bottom. Heat values
    // written through a row must stay within 0..MaxHeat, as the step keeps
    // them: they index the palette.
    int32_t* Row(int32_t r) { return cells_.data() + static_cast<size_t>(r) * width_; }
    const int32_t* Row(int32_t r) const { return cells_.data() + static_cast<size_t>(r) * width_; }
    const int32_t* HotLine() const { return hotLine_.data(); }
    int32_t HotJitter() const { return hotJitter_; }

    // Width of the burning part in cells; setting it clears the field (not the
    // source line). Step keeps the value it uses within 0..Width-2.
    int32_t FlameWidth() const { return flameWidth_; }
    void SetFlameWidth(int32_t width);
    // The columns L and R that bound the burning range in the next step.
    int32_t LeftEdge() const;
    int32_t RightEdge() const { return width_ - LeftEdge(); }

    // Rate 1..10 (clamped), giving 62..170 steps per second.
    void SetBurningRate(int32_t rate);
    int32_t GetBurningRate() const;
    int32_t StepsPerSecond() const { return stepsPerSecond_; }
    float TimeAccumulator() const { return timeAccumulator_; }

    // 0..5 select a built-in scheme, any other value the dark-brown one.
    void SetColorScheme(uint32_t scheme);
    // Five stops of (R, G, B, A), then RebuildPalette.
    void SetColorStops(const std::array<uint8_t, 4 * StopCount>& stops);
    bool AlphaEnabled() const { return alphaEnabled_; }
    void SetAlphaEnabled(bool enabled);
    bool UnevenSegments() const { return unevenSegments_; }
    // Recomputes the segment bounds; the palette is rebuilt only on request.
    void SetUnevenSegments(bool uneven);
    const std::array<int32_t, StopCount>& SegmentBounds() const { return segmentBounds_; }
    const std::array<Pixel, StopCount>& ColorStops() const { return colorStops_; }
    const Pixel* Palette() const { return palette_.data(); }
    // The dithered pixel of heat v at position p (0..3) of a 2 x 2 cell.
    Pixel DitherTable(int32_t v, int p) const { return ditherPlanes_[p][v]; }
    void RebuildPalette();

    // Runs as many steps as the elapsed time allows, at most 0.1 s worth.
    void Advance(float seconds);
    void Step();
    // Counts the changes to the picture the field gives (steps, a new width,
    // a rebuilt palette), so that a copy of an unchanged picture can be left
    // out. Writes through Row() are not counted.
    uint64_t Revision() const { return revision_; }

    // Writes the field through the palette (or, dithered, through the dither
    // table) into the pixel rows, field row 0 into the last row. Pixels that
    // have no field cell behind them show heat 0.
    void CopyToPixels(const FlamePixels& target, bool dithered) const;
    // CopyToPixels into the texture's current frame, then UpdateData sends it
    // to OpenGL. Nothing happens without a texture.
    void CopyToTexture(TGLTexture* texture, bool dithered) const;
    // The texture's current frame as a copy target: no more pixels per row
    // than its rows hold, nothing without a pixel buffer.
    static FlamePixels TexturePixels(const TGLTexture& texture);

private:
    void SetSize(int32_t width, int32_t height);
    void UpdateSegmentBounds();
    void BuildPalette();
    void BuildDitherTable();
    void SwapRedBlue();

    std::unique_ptr<FlameRandom> random_;
    FastFlameRandom* fastRandom_;  // random_ when it is the default kind, else null
    int32_t height_ = 0;
    int32_t width_ = 0;
    std::vector<int32_t> cells_;
    std::vector<int32_t> hotLine_;
    int32_t hotJitter_ = 100;
    float timeAccumulator_ = 0.0f;
    int32_t stepsPerSecond_ = 110;
    int32_t flameWidth_ = 254;
    bool unevenSegments_ = true;
    bool alphaEnabled_ = true;
    uint64_t revision_ = 0;
    // The dither table is held one plane per cell position, so that the copy
    // looks a pixel up by heat alone, as it does in the palette.
    std::array<std::array<Pixel, PaletteSize>, DitherPositions> ditherPlanes_{};
    std::array<Pixel, PaletteSize> palette_{};
    std::array<Pixel, StopCount> colorStops_{};
    std::array<int32_t, StopCount> segmentBounds_{};
};

}  // namespace calidor
