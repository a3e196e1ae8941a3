// Picture files made in memory for tests: Windows bitmaps of 24 and 8 bits
// (bottom-up or top-down, uncompressed or with run-length data given as raw
// bytes) and JPEG files written through the program's own encoder.
//
//   auto bmp = test::Bmp24(4, 2, [](int x, int y) { return test::Rgb{255, 0, 0}; });
//   auto jpg = test::Jpeg(300, 200, [](int x, int y) { return test::Rgb{...}; });
#pragma once

#include "app/ImageFiles.h"
#include "support/Sandbox.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace calidor::test {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};
using Bytes = std::vector<unsigned char>;
using PixelOf = std::function<Rgb(int x, int y)>;  // y = 0 is the top row

inline void PutU16(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void PutU32(Bytes& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// File header, 40-byte information header and palette; the pixel offset
// points right after the palette.
inline Bytes BmpHeaders(int width, int height, int bits, uint32_t compression, const std::vector<Rgb>& palette,
                        uint32_t pixelBytes) {
    Bytes out;
    const uint32_t offset = 14 + 40 + uint32_t(palette.size()) * 4;
    out.push_back('B');
    out.push_back('M');
    PutU32(out, offset + pixelBytes);
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, 40);
    PutU32(out, uint32_t(width));
    PutU32(out, uint32_t(height));
    PutU16(out, 1);
    PutU16(out, uint32_t(bits));
    PutU32(out, compression);
    PutU32(out, compression ? pixelBytes : 0);
    PutU32(out, 2835);
    PutU32(out, 2835);
    PutU32(out, bits == 8 ? uint32_t(palette.size()) : 0);
    PutU32(out, 0);
    for (const Rgb& c : palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    return out;
}

// A 24-bit bitmap; negative height stores the rows top-down.
inline Bytes Bmp24(int width, int height, const PixelOf& pixel) {
    const int rows = height < 0 ? -height : height;
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    Bytes out = BmpHeaders(width, height, 24, 0, {}, stride * uint32_t(rows));
    for (int i = 0; i < rows; ++i) {
        const int y = height < 0 ? i : rows - 1 - i;
        for (int x = 0; x < width; ++x) {
            Rgb c = pixel(x, y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
        out.resize(out.size() + (stride - uint32_t(width) * 3), 0);
    }
    return out;
}

// An uncompressed 8-bit bitmap, stored bottom-up.
inline Bytes Bmp8(int width, int height, const std::vector<Rgb>& palette,
                  const std::function<uint8_t(int x, int y)>& index) {
    const uint32_t stride = (uint32_t(width) + 3) & ~3u;
    Bytes out = BmpHeaders(width, height, 8, 0, palette, stride * uint32_t(height));
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) out.push_back(index(x, y));
        out.resize(out.size() + (stride - uint32_t(width)), 0);
    }
    return out;
}

// An 8-bit run-length bitmap whose data are the given bytes.
inline Bytes Rle8(int width, int height, const std::vector<Rgb>& palette, const Bytes& data) {
    Bytes out = BmpHeaders(width, height, 8, 1, palette, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A JPEG file (the program's encoder at the given quality).
inline Bytes Jpeg(int width, int height, const PixelOf& pixel, int quality = 95) {
    TBitmap24 bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            Rgb c = pixel(x, y);
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    TempDir folder;
    bitmap.SaveToJpeg(folder / "picture.jpg", quality);
    std::string text = ReadText(folder.Path() / "picture.jpg");
    return Bytes(text.begin(), text.end());
}

}  // namespace calidor::test
