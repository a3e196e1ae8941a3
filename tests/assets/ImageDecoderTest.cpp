// The picture decoders: Windows bitmaps of 24 and 8 bits in their layouts and
// the run-length form, JPEG through libjpeg, the fitting to power-of-two
// sides, and bad files of every kind ending in an Error, never a crash.
#include "assets/BmpFile.h"
#include "assets/JpegFile.h"
#include "core/Error.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace calidor {
namespace {

using test::Bytes;
using test::Rgb;

// Gives each pixel different channel values; for example, (2,1) gives {81, 50, 177}. The uint8_t
// casts wrap any value outside 0..255.
Rgb Pattern(int x, int y) { return Rgb{uint8_t(x * 40 + y), uint8_t(y * 50), uint8_t(200 - x * 10 - y * 3)}; }

// Returns the Error's message, or "(decoded)" when the decoder succeeds, so a bad file that
// decodes cannot match any expected message.
std::string DecodeError(const Bytes& file, TBitmap (*decode)(std::span<const uint8_t>) = DecodeBmp) {
    try {
        decode(file);
    } catch (const Error& e) {
        return e.what();
    }
    return "(decoded)";
}

// The ASSERTs on the sides leave only this helper, not the calling test, when a side is wrong.
void ExpectPixels(const TBitmap& bitmap, int width, int height, Rgb (*pixel)(int, int)) {
    ASSERT_EQ(bitmap.Width(), width);
    ASSERT_EQ(bitmap.Height(), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb want = pixel(x, y);
            EXPECT_EQ(bitmap.Pixel(x, y), (TPaletteEntry{want.r, want.g, want.b})) << x << "," << y;
        }
}

TEST(BmpFile, Reads24BitRowsStoredEitherWay) {
    // Width 5: 15 bytes per row and one of padding.
    for (int height : {3, -3}) {
        TBitmap bitmap = DecodeBmp(test::Bmp24(5, height, [](int x, int y) { return Pattern(x, y); }));
        EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
        ExpectPixels(bitmap, 5, 3, Pattern);
    }
}

TEST(BmpFile, Reads8BitPicturesThroughTheirPalette) {
    std::vector<Rgb> palette = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}};
    TBitmap bitmap = DecodeBmp(test::Bmp8(3, 2, palette, [](int x, int y) { return uint8_t((x + y) % 3); }));
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
    ExpectPixels(bitmap, 3, 2, [](int x, int y) {
        const Rgb palette[] = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}};
        return palette[(x + y) % 3];
    });
    // The file gives three palette entries; the fourth must be zeros.
    EXPECT_EQ(bitmap.Palette[3], (TPaletteEntry{0, 0, 0})) << "entries past the file's are black";
}

TEST(BmpFile, ReadsTheOldCoreHeader) {
    // 12-byte header: 16-bit sides, 3-byte palette entries (none at 24 bits).
    Bytes file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0,
                  /* one pixel */ 9, 8, 7, 0};
    TBitmap bitmap = DecodeBmp(file);
    ASSERT_EQ(bitmap.Width(), 1);
    EXPECT_EQ(bitmap.Pixel(0, 0), (TPaletteEntry{7, 8, 9}));
}

TEST(BmpFile, ReadsRunLengthData) {
    std::vector<Rgb> palette(4);
    // Bottom row: 3 x index 1, an absolute run of 3 (padded), end of row;
    // then a jump of 2 right and 1 up, 2 x index 3, end of picture.
    Bytes data = {3, 1, 0, 3, 2, 3, 2, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 1};
    TBitmap bitmap = DecodeBmp(test::Rle8(6, 3, palette, data));
    ASSERT_EQ(bitmap.Width(), 6);
    // Copies the six palette indices of scan line y. ScanLine counts from the top, so the file's
    // first, bottom row shows up in row(2).
    auto row = [&](int y) { return std::vector<uint8_t>(bitmap.ScanLine(y), bitmap.ScanLine(y) + 6); };
    EXPECT_EQ(row(2), (std::vector<uint8_t>{1, 1, 1, 2, 3, 2}));
    EXPECT_EQ(row(1), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row(0), (std::vector<uint8_t>{0, 0, 3, 3, 0, 0})) << "rows count from the bottom";
}

// One refused file: a name for the failure output, the bytes, and a substring the Error message
// must contain.
struct BadBitmap {
    const char* name;
    Bytes file;
    std::string message;
};

// Writes value little-endian into a copy at offset; for example, 5000 becomes the bytes 0x88,
// 0x13, 0, 0.
Bytes WithU32(Bytes file, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[offset + size_t(i)] = uint8_t(value >> (8 * i));
    return file;
}

// Writes the low two bytes of value, low byte first.
Bytes WithU16(Bytes file, size_t offset, uint32_t value) {
    file[offset] = uint8_t(value);
    file[offset + 1] = uint8_t(value >> 8);
    return file;
}

TEST(BmpFile, RefusesBadFilesWithAReason) {
    // The offsets used below follow the standard BMP layout: 10 is the pixel-data offset, 14 the
    // info-header size, 18 the width, 22 the height, 28 the bits per pixel, 30 the compression and
    // 46 the count of palette colours.
    const Bytes good24 = test::Bmp24(4, 4, [](int x, int y) { return Pattern(x, y); });
    const std::vector<Rgb> palette(4);
    const Bytes good8 = test::Bmp8(4, 4, palette, [](int, int) { return uint8_t(1); });
    // Wraps the given run-length bytes in an 8-bit picture, 4 wide and 2 high, with a four-colour
    // palette.
    auto rle = [&](Bytes data) { return test::Rle8(4, 2, palette, std::move(data)); };
    const std::vector<BadBitmap> cases = {
        {"empty", {}, "Not a bitmap file"},
        {"not a bitmap", Bytes{'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}, "Not a bitmap file"},
        {"header cut short", Bytes(good24.begin(), good24.begin() + 30), "The bitmap is cut short"},
        {"odd header", WithU32(good24, 14, 20), "A bitmap header of 20 bytes is not supported"},
        {"last row cut short", Bytes(good24.begin(), good24.end() - 4), "The pixel data is cut short"},
        {"palette longer than the room before the pixels", WithU32(good8, 46, 200), "The palette is cut short"},
        {"palette of more than 256 colours", WithU32(good8, 46, 300), "A palette of 300 colours is not supported"},
        {"pixels outside the file", WithU32(good24, 10, 5000), "The pixel data lies outside the file"},
        {"32 bits", WithU16(good24, 28, 32), "32-bit bitmaps are not supported"},
        {"RLE4", WithU32(good8, 30, 2), "Bitmap compression 2 is not supported"},
        {"RLE8 at 24 bits", WithU32(good24, 30, 1), "Bitmap compression 1 is not supported"},
        {"top-down run lengths", WithU32(rle({0, 1}), 22, uint32_t(-2)), "A top-down bitmap cannot be compressed"},
        {"no width", WithU32(good24, 18, 0), "A bitmap of 0 x 4 pixels is not supported"},
        {"huge", WithU32(WithU32(good24, 18, 100000), 22, 100000), "A bitmap of 100000 x 100000 pixels"},
        {"most negative height", WithU32(good24, 22, 0x80000000u), "pixels is not supported"},
        {"run past the row", rle({5, 1}), "A run goes past the end of a row"},
        {"absolute run past the row", rle({0, 5, 1, 2, 3, 4, 5, 0}), "A run goes past the end of a row"},
        {"jump past the picture", rle({0, 2, 1, 2}), "A jump goes past the picture"},
        {"runs past the last row", rle({0, 0, 0, 0, 1, 1}), "The run-length data goes past the last row"},
        {"absolute run cut short", rle({0, 4, 1, 2}), "The run-length data is cut short"},
        {"odd byte at the end", rle({1, 1, 0}), "The run-length data is cut short"},
    };
    for (const BadBitmap& bad : cases) {
        std::string message = DecodeError(bad.file);
        // Matched as a substring, so each case names only the part of the message that identifies
        // the reason.
        EXPECT_NE(message.find(bad.message), std::string::npos) << bad.name << ": " << message;
    }
}

TEST(BmpFile, EveryTruncationEndsInAnErrorOrAPicture) {
    const std::vector<Rgb> palette(16);
    // Truncates a plain 24-bit file and a run-length one. Every prefix, including the empty one
    // and the whole file, must decode to a picture of positive width or raise an Error.
    const Bytes files[] = {test::Bmp24(7, 5, [](int x, int y) { return Pattern(x, y); }),
                           test::Rle8(8, 4, palette, {4, 3, 0, 3, 1, 2, 3, 0, 0, 0, 0, 0, 2, 3, 2, 2, 4, 9, 0, 1})};
    for (const Bytes& file : files)
        for (size_t size = 0; size <= file.size(); ++size) {
            Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(size));
            try {
                TBitmap bitmap = DecodeBmp(cut);
                EXPECT_TRUE(bitmap.Width() > 0);
            } catch (const Error&) {
            }
        }
}

TEST(JpegFile, DecodesToBlueGreenRedRowsFromTheTop) {
    auto pixel = [](int x, int y) { return Rgb{uint8_t(x < 50 ? 240 : 10), uint8_t(y < 25 ? 200 : 30), 60}; };
    TBitmap bitmap = DecodeJpeg(test::Jpeg(100, 50, pixel));
    ASSERT_EQ(bitmap.Width(), 100);
    ASSERT_EQ(bitmap.Height(), 50);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    // JPEG is lossy, so each channel may differ by up to 8. The sample points lie away from the
    // colour edges at x = 50 and y = 25.
    for (auto [x, y] : {std::pair{5, 5}, {90, 5}, {5, 45}, {90, 45}}) {
        TPaletteEntry got = bitmap.Pixel(x, y);
        Rgb want = pixel(x, y);
        EXPECT_NEAR(got.r, want.r, 8) << x << "," << y;
        EXPECT_NEAR(got.g, want.g, 8) << x << "," << y;
        EXPECT_NEAR(got.b, want.b, 8) << x << "," << y;
    }
}

// Sets the sides in the start-of-frame segment.
Bytes WithJpegSize(Bytes file, uint16_t width, uint16_t height) {
    // Finds the first baseline (0xC0) or progressive (0xC2) start-of-frame marker. After the
    // marker come a two-byte length and a one-byte precision, so the height sits big-endian at +5
    // and +6 and the width at +7 and +8. The i + 9 bound keeps +8 inside the file.
    for (size_t i = 0; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            file[i + 5] = uint8_t(height >> 8);
            file[i + 6] = uint8_t(height);
            file[i + 7] = uint8_t(width >> 8);
            file[i + 8] = uint8_t(width);
            return file;
        }
    // Without a frame marker the failure is recorded and the file is returned unchanged, so the
    // case still runs.
    ADD_FAILURE() << "no frame header";
    return file;
}

TEST(JpegFile, RefusesBadFilesWithLibjpegsReason) {
    const Bytes good = test::Jpeg(64, 64, [](int x, int y) { return Pattern(x, y); });
    const std::vector<BadBitmap> cases = {
        {"empty", {}, "Empty input file"},
        {"not a JPEG", Bytes{'B', 'M', 1, 2, 3, 4}, "Not a JPEG file"},
        {"cut in the middle", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)), "Premature end"},
        {"huge sides", WithJpegSize(good, 60000, 60000), "A picture of 60000 x 60000 pixels is not supported"},
    };
    for (const BadBitmap& bad : cases) {
        std::string message = DecodeError(bad.file, DecodeJpeg);
        EXPECT_NE(message.find(bad.message), std::string::npos) << bad.name << ": " << message;
    }
}

TEST(JpegFile, AHeaderDeclaringALargePictureWithoutItsDataFails) {
    // 4000 x 4000 declared, 64 x 64 worth of data: the data end early.
    const Bytes good = test::Jpeg(64, 64, [](int x, int y) { return Pattern(x, y); });
    std::string message = DecodeError(WithJpegSize(good, 4000, 4000), DecodeJpeg);
    EXPECT_NE(message.find("premature end of data segment"), std::string::npos) << message;
}

TEST(JpegFile, EveryTruncationEndsInAnErrorOrAPicture) {
    const Bytes file = test::Jpeg(40, 24, [](int x, int y) { return Pattern(x, y); });
    // Steps through the prefixes seven bytes at a time. The span views the start of the file
    // without copying it.
    for (size_t size = 0; size <= file.size(); size += 7) {
        try {
            DecodeJpeg(std::span<const uint8_t>(file.data(), size));
        } catch (const Error&) {
        }
    }
}

TEST(Bitmap, PicturesAreFittedToTheTextureSidesBelowThem) {
    struct Case {
        int width, height, fittedWidth, fittedHeight;
    };
    // Each side becomes the largest power of two not above it, capped at 1024: 300 gives 256, 200
    // gives 128, 1025 gives 1024 and 2048 gives 1024. Sides already fitting, like 256 and 64,
    // stay.
    for (Case c : {Case{300, 200, 256, 128}, Case{256, 64, 256, 64}, Case{2048, 1, 1024, 1}, Case{3, 1025, 2, 1024}}) {
        TBitmap fitted = FitToTextureSides(TBitmap(c.width, c.height, TPixelFormat::pf24bit));
        EXPECT_EQ(fitted.Width(), c.fittedWidth);
        EXPECT_EQ(fitted.Height(), c.fittedHeight);
        EXPECT_EQ(fitted.PixelFormat(), TPixelFormat::pf24bit);
    }
    TBitmap palettised(64, 32, TPixelFormat::pf8bit);
    EXPECT_EQ(FitToTextureSides(std::move(palettised)).PixelFormat(), TPixelFormat::pf8bit)
        << "power-of-two sides keep the picture as it is";
    // A default picture has no pixels and comes back empty.
    TBitmap empty = FitToTextureSides(TBitmap());
    EXPECT_TRUE(empty.Empty());
}

TEST(Bitmap, StretchingTakesTheNearestPixelThroughThePalette) {
    // Top row: red (index 1) in columns 0 and 1, blue (index 2) in columns 2 and 3. Bottom row:
    // index 0, whose palette entry is left at zeros.
    TBitmap source(4, 2, TPixelFormat::pf8bit);
    source.Palette[1] = {255, 0, 0};
    source.Palette[2] = {0, 0, 255};
    for (int x = 0; x < 4; ++x) {
        source.ScanLine(0)[x] = uint8_t(x < 2 ? 1 : 2);
        source.ScanLine(1)[x] = 0;
    }
    // Stretches 4 x 2 to 2 x 4. The expected colours match source column 2·x and source row y/2,
    // and the result is 24-bit even from a palette picture.
    TBitmap stretched = StretchBitmap(source, 2, 4);
    EXPECT_EQ(stretched.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(stretched.Pixel(0, 0), (TPaletteEntry{255, 0, 0}));
    EXPECT_EQ(stretched.Pixel(1, 1), (TPaletteEntry{0, 0, 255}));
    EXPECT_EQ(stretched.Pixel(0, 3), (TPaletteEntry{0, 0, 0}));
}

}  // namespace
}  // namespace calidor
