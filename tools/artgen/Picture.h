// A picture being painted by the art generator: float colours (0..1 for each
// channel), rows from the top, turned into the bytes of a JPEG file at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace calidor::artgen {

struct Rgb {
    float R = 0, G = 0, B = 0;
};
Rgb operator+(Rgb a, Rgb b);
Rgb operator*(Rgb a, float k);
Rgb operator*(Rgb a, Rgb b);
Rgb Mix(Rgb a, Rgb b, float t);
// A colour from 0..255 components.
Rgb Rgb255(float r, float g, float b);

class Picture {
public:
    Picture(int32_t width, int32_t height);
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    Rgb& At(int32_t x, int32_t y) { return FPixels[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)]; }
    const Rgb& At(int32_t x, int32_t y) const { return FPixels[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)]; }

    // Calls paint(x, y) for every pixel (x, y: the pixel's centre, 0..1 across
    // the picture, y downwards) and stores what it returns.
    template <typename Paint>
    void Fill(Paint paint) {
        for (int32_t y = 0; y < FHeight; ++y)
            for (int32_t x = 0; x < FWidth; ++x)
                At(x, y) = paint((float(x) + 0.5f) / float(FWidth), (float(y) + 0.5f) / float(FHeight));
    }

    // The bytes of a JPEG file. Each channel is rounded to 8 bits with a
    // little deterministic noise added first, so smooth gradients do not band.
    std::vector<uint8_t> Jpeg(int quality) const;

private:
    int32_t FWidth, FHeight;
    std::vector<Rgb> FPixels;
};

}  // namespace calidor::artgen
