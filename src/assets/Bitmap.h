// Decoded pictures as textures are made from: 24-bit (blue, green, red) or
// 8-bit palettised pixels, rows from the top, and the scaled copy that brings
// a picture to power-of-two sides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace calidor {

enum class TPixelFormat : uint8_t { pfNone, pf8bit, pf24bit };

struct TPaletteEntry {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const TPaletteEntry&) const = default;
};
using TPalette = std::array<TPaletteEntry, 256>;

// The largest pictures the decoders accept: a texture is at most 1024 x 1024
// after fitting, so anything larger than this is not a texture's source, and
// a declared size is never taken on trust.
constexpr int32_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = 4096 * 4096;
// Whether a declared size is within those limits (both sides above 0).
bool ImageSizeAllowed(int64_t width, int64_t height);

class TBitmap {
public:
    // An empty picture: 0 x 0, no pixel format.
    TBitmap() = default;
    // A black picture; the sides must be allowed (or 0).
    TBitmap(int32_t width, int32_t height, TPixelFormat format);
    // Takes rows already decoded: height x RowBytes bytes.
    TBitmap(int32_t width, int32_t height, TPixelFormat format, std::vector<uint8_t> pixels);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    TPixelFormat PixelFormat() const { return format_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // Bytes of one row: 3 per pixel at 24 bits, 1 at 8 bits, no padding.
    size_t RowBytes() const;
    // Row y, 0 the top row.
    uint8_t* ScanLine(int32_t y) { return pixels_.data() + size_t(y) * RowBytes(); }
    const uint8_t* ScanLine(int32_t y) const { return pixels_.data() + size_t(y) * RowBytes(); }
    // The colour of a pixel, through the palette for 8-bit pictures.
    TPaletteEntry Pixel(int32_t x, int32_t y) const;

    // The colours of 8-bit pixels; entries past the file's own are black.
    TPalette Palette{};

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    TPixelFormat format_ = TPixelFormat::pfNone;
    std::vector<uint8_t> pixels_;
};

// 1, 2, 4, ..., 1024: the sides a texture is made from without resizing.
bool IsTextureSide(int32_t side);
// The largest power of two not above side, at most 1024 (0 for 0).
int32_t TextureSideFor(int32_t side);
// A 24-bit copy of the picture scaled to width x height (nearest pixel).
TBitmap StretchBitmap(const TBitmap& source, int32_t width, int32_t height);
// The picture itself when both sides are texture sides, else a 24-bit copy
// stretched to the texture sides below them.
TBitmap FitToTextureSides(TBitmap source);

}  // namespace calidor
