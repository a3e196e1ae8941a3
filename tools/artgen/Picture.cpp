// Pictures and their files (see Picture.h).
#include "Picture.h"

#include "Noise.h"
#include "app/ImageFiles.h"

namespace calidor::artgen {

Rgb operator+(Rgb a, Rgb b) { return {a.R + b.R, a.G + b.G, a.B + b.B}; }
Rgb operator*(Rgb a, float k) { return {a.R * k, a.G * k, a.B * k}; }
Rgb operator*(Rgb a, Rgb b) { return {a.R * b.R, a.G * b.G, a.B * b.B}; }
Rgb Mix(Rgb a, Rgb b, float t) { return {Lerp(a.R, b.R, t), Lerp(a.G, b.G, t), Lerp(a.B, b.B, t)}; }
// For example, Rgb255(255, 128, 0) gives about {1, 0.502, 0}.
Rgb Rgb255(float r, float g, float b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

Picture::Picture(int32_t width, int32_t height)
    : FWidth(width), FHeight(height), FPixels(size_t(width) * size_t(height)) {}

namespace {

// Adds the dither before truncating. A value of 0.5 scales to 127.5, so it becomes 127 or 128
// depending on whether the dither is below or above 0.5. Results are held to 0..255.
uint8_t ToByte(float v, float dither) {
    const float scaled = Clamp01(v) * 255.0f + dither;
    return scaled <= 0 ? 0 : (scaled >= 255 ? 255 : uint8_t(scaled));
}

TBitmap24 ToBitmap(const Picture& picture) {
    TBitmap24 bitmap(picture.Width(), picture.Height());
    for (int32_t y = 0; y < picture.Height(); ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < picture.Width(); ++x, row += 3) {
            const Rgb& c = picture.At(x, y);
            // Adding triangular noise around 0.5 before truncating rounds without bands.
            const float d = (HashUnit(x, y, 17) + HashUnit(x, y, 29)) * 0.5f;
            // Bitmap rows store each pixel's bytes as blue, green, red.
            row[0] = ToByte(c.B, d);
            row[1] = ToByte(c.G, d);
            row[2] = ToByte(c.R, d);
        }
    }
    return bitmap;
}

}  // namespace

std::vector<uint8_t> Picture::Jpeg(int quality) const { return ToBitmap(*this).JpegBytes(quality); }

}  // namespace calidor::artgen
