// Pictures written to files: a 24-bit bitmap in memory (rows top to bottom,
// each pixel blue, green, red), saved as a ".bmp" file or as JPEG through libjpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace calidor {

class TBitmap24 {
public:
    TBitmap24() = default;
    TBitmap24(int32_t width, int32_t height);

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // Row y, 0 the top row: Width() pixels of blue, green, red.
    uint8_t* ScanLine(int32_t y) { return FPixels.data() + size_t(y) * RowBytes(); }
    const uint8_t* ScanLine(int32_t y) const { return FPixels.data() + size_t(y) * RowBytes(); }
    size_t RowBytes() const { return size_t(FWidth) * 3; }

    // An uncompressed 24-bit Windows bitmap file (rows stored bottom up,
    // each padded to four bytes). Raises calidor::Error when the file cannot
    // be written.
    void SaveToBmp(const std::string& fileName) const;
    // A baseline JPEG file at `quality` (1..100; clamped). Raises
    // calidor::Error when the file cannot be written or encoding fails.
    void SaveToJpeg(const std::string& fileName, int quality) const;
    // The bytes such a JPEG file holds (the art generator keeps them in memory).
    std::vector<uint8_t> JpegBytes(int quality) const;

private:
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::vector<uint8_t> FPixels;
};

// The JPEG encoder's own default quality.
int DefaultJpegQuality();

// Reads a JPEG file into RGB rows, top row first (tests and tools). Raises
// calidor::Error when the file cannot be read or decoded.
struct TRgbImage {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;  // Height rows of Width x (red, green, blue)
};
TRgbImage LoadJpegRgb(const std::string& fileName);

}  // namespace calidor
