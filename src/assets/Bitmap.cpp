// Pictures and their scaled copies (see Bitmap.h).
#include "assets/Bitmap.h"

#include "core/Error.h"

namespace calidor {

namespace {

// TextureSideFor never goes above this side, and IsTextureSide accepts nothing larger. It is a
// power of two, so the doubling loop stops exactly on it.
constexpr int32_t kLargestTextureSide = 1024;

size_t BytesPerPixel(TPixelFormat format) {
    switch (format) {
        case TPixelFormat::pf24bit: return 3;
        case TPixelFormat::pf8bit: return 1;
        case TPixelFormat::pfNone: break;
    }
    return 0;
}

}  // namespace

// The product is taken in 64 bits. 16384 x 16384 passes both side tests and fails only here, while
// 16384 x 1024 equals 4096 x 4096 and is allowed.
bool ImageSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// The delegated constructor checks the size before any pixels exist. The resize then fills height
// x RowBytes zero bytes.
TBitmap::TBitmap(int32_t width, int32_t height, TPixelFormat format)
    : TBitmap(width, height, format, {}) {
    pixels_.resize(size_t(height_) * RowBytes());
}

TBitmap::TBitmap(int32_t width, int32_t height, TPixelFormat format, std::vector<uint8_t> pixels)
    : width_(width), height_(height), format_(format), pixels_(std::move(pixels)) {
    // A side of 0 skips the limits, so 0 x 5 is accepted as an empty picture.
    if (width < 0 || height < 0 || (width > 0 && height > 0 && !ImageSizeAllowed(width, height)))
        throw Error("TBitmap error: A picture of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels is too large");
    if (!pixels_.empty() && pixels_.size() != size_t(height_) * RowBytes())
        throw Error("TBitmap error: Pixels do not match the size");
}

size_t TBitmap::RowBytes() const { return size_t(width_) * BytesPerPixel(format_); }

// There is no range check, so x and y must lie inside the picture. 24-bit rows store blue, green,
// red, so the bytes are read back to front.
TPaletteEntry TBitmap::Pixel(int32_t x, int32_t y) const {
    const uint8_t* row = ScanLine(y);
    if (format_ == TPixelFormat::pf8bit) return Palette[row[x]];
    const uint8_t* bgr = row + size_t(x) * 3;
    return {bgr[2], bgr[1], bgr[0]};
}

// side & (side - 1) clears the lowest set bit and leaves 0 only for a power of two. For example,
// 512 & 511 is 0, but 600 & 599 is 592.
bool IsTextureSide(int32_t side) { return side >= 1 && side <= kLargestTextureSide && (side & (side - 1)) == 0; }

// The loop doubles while the next power still fits: 600 stops at 512, 3000 stops at the cap of
// 1024, and 1 stays 1.
int32_t TextureSideFor(int32_t side) {
    if (side <= 0) return 0;
    int32_t fitted = 1;
    while (fitted * 2 <= side && fitted < kLargestTextureSide) fitted *= 2;
    return fitted;
}

TBitmap StretchBitmap(const TBitmap& source, int32_t width, int32_t height) {
    TBitmap target(width, height, TPixelFormat::pf24bit);
    if (target.Empty() || source.Empty()) return target;
    // The source column of every target column, sampled at pixel centres.
    std::vector<int32_t> columns(static_cast<size_t>(width));
    // Each column centre maps through (2x + 1) x sourceWidth / (2 x width), computed in 64 bits.
    // From 3 columns to 2, x = 0 takes 3/4 = 0 and x = 1 takes 9/4 = 2.
    for (int32_t x = 0; x < width; ++x) columns[size_t(x)] = int32_t((int64_t(2 * x + 1) * source.Width()) / (2 * width));
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sourceY = int32_t((int64_t(2 * y + 1) * source.Height()) / (2 * height));
        uint8_t* out = target.ScanLine(y);
        for (int32_t x = 0; x < width; ++x, out += 3) {
            TPaletteEntry colour = source.Pixel(columns[size_t(x)], sourceY);
            out[0] = colour.b;
            out[1] = colour.g;
            out[2] = colour.r;
        }
    }
    return target;
}

TBitmap FitToTextureSides(TBitmap source) {
    if (IsTextureSide(source.Width()) && IsTextureSide(source.Height())) return source;
    return StretchBitmap(source, TextureSideFor(source.Width()), TextureSideFor(source.Height()));
}

}  // namespace calidor
