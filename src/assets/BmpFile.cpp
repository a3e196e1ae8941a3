// The strict Windows bitmap reader (see BmpFile.h). The layout: a 14-byte
// file header ("BM", size, reserved, offset of the pixels), an information
// header (12 bytes in the old core form, 40 or more in the later ones), the
// palette, and the rows, each padded to four bytes.
#include "assets/BmpFile.h"

#include "core/Error.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace calidor {

namespace {

constexpr int64_t kFileHeaderSize = 14;
constexpr int64_t kCoreHeaderSize = 12;
constexpr int64_t kInfoHeaderSize = 40;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRle8 = 1;

[[noreturn]] void Fail(const std::string& reason) { throw Error(reason); }

// Little-endian fields at offsets that are checked against the file first.
class Fields {
public:
    explicit Fields(std::span<const uint8_t> file) : file_(file) {}
    int64_t Size() const { return int64_t(file_.size()); }
    const uint8_t* At(int64_t offset) const { return file_.data() + offset; }
    uint32_t U16(int64_t offset) const {
        Need(offset, 2);
        return uint32_t(file_[size_t(offset)]) | uint32_t(file_[size_t(offset) + 1]) << 8;
    }
    uint32_t U32(int64_t offset) const { return U16(offset) | U16(offset + 2) << 16; }
    int32_t I32(int64_t offset) const { return int32_t(U32(offset)); }
    void Need(int64_t offset, int64_t count) const {
        if (offset < 0 || count < 0 || offset + count > Size()) Fail("The bitmap is cut short");
    }

private:
    std::span<const uint8_t> file_;
};

struct Header {
    int64_t width = 0, height = 0;  // height > 0: rows stored bottom-up
    uint32_t bits = 0, compression = kUncompressed;
    int64_t paletteStart = 0, paletteEntries = 0, paletteEntrySize = 4;
    int64_t pixelOffset = 0, pixelBytes = 0;  // where the rows are, how many bytes may hold them
};

Header ReadHeader(const Fields& file) {
    if (file.Size() < kFileHeaderSize + 4 || file.At(0)[0] != 'B' || file.At(0)[1] != 'M')
        Fail("Not a bitmap file");
    Header h;
    h.pixelOffset = file.U32(10);
    const int64_t headerSize = file.U32(kFileHeaderSize);
    uint32_t colorsUsed = 0;
    if (headerSize == kCoreHeaderSize) {
        h.width = file.U16(18);
        h.height = file.U16(20);
        h.bits = file.U16(24);
        h.paletteEntrySize = 3;
    } else if (headerSize >= kInfoHeaderSize) {
        file.Need(kFileHeaderSize, headerSize);
        h.width = file.I32(18);
        h.height = file.I32(22);
        h.bits = file.U16(28);
        h.compression = file.U32(30);
        h.pixelBytes = file.U32(34);
        colorsUsed = file.U32(46);
    } else {
        Fail("A bitmap header of " + std::to_string(headerSize) + " bytes is not supported");
    }
    if (h.bits != 8 && h.bits != 24) Fail(std::to_string(h.bits) + "-bit bitmaps are not supported");
    if (h.compression != kUncompressed && !(h.compression == kRle8 && h.bits == 8))
        Fail("Bitmap compression " + std::to_string(h.compression) + " is not supported");
    if (h.height < 0 && h.compression != kUncompressed) Fail("A top-down bitmap cannot be compressed");
    const int64_t rows = h.height < 0 ? -h.height : h.height;
    if (!ImageSizeAllowed(h.width, rows))
        Fail("A bitmap of " + std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels is not supported");

    h.paletteStart = kFileHeaderSize + headerSize;
    if (h.bits == 8) {
        h.paletteEntries = colorsUsed == 0 ? 256 : colorsUsed;
        if (h.paletteEntries > 256) Fail("A palette of " + std::to_string(colorsUsed) + " colours is not supported");
    }
    const int64_t paletteEnd = h.paletteStart + h.paletteEntries * h.paletteEntrySize;
    if (paletteEnd > file.Size() || paletteEnd > h.pixelOffset) Fail("The palette is cut short");
    if (h.pixelOffset >= file.Size()) Fail("The pixel data lies outside the file");
    // The size field is 0 for uncompressed pictures; a larger one than the
    // file holds counts as the rest of the file.
    const int64_t available = file.Size() - h.pixelOffset;
    if (h.pixelBytes == 0 || h.pixelBytes > available) h.pixelBytes = available;
    return h;
}

TPalette ReadPalette(const Fields& file, const Header& h) {
    TPalette palette{};
    for (int64_t i = 0; i < h.paletteEntries; ++i) {
        const uint8_t* bgr = file.At(h.paletteStart + i * h.paletteEntrySize);
        palette[size_t(i)] = {bgr[2], bgr[1], bgr[0]};
    }
    return palette;
}

void ReadRows(const Fields& file, const Header& h, TBitmap& bitmap) {
    const int64_t rows = bitmap.Height();
    const int64_t stride = (h.width * h.bits + 31) / 32 * 4;
    // The last row needs no padding after it.
    if (stride * (rows - 1) + int64_t(bitmap.RowBytes()) > h.pixelBytes) Fail("The pixel data is cut short");
    for (int64_t i = 0; i < rows; ++i) {
        const int32_t y = int32_t(h.height < 0 ? i : rows - 1 - i);
        std::memcpy(bitmap.ScanLine(y), file.At(h.pixelOffset + i * stride), bitmap.RowBytes());
    }
}

// Pairs of bytes: a count and an index to repeat, or 0 and an escape: 0 ends
// the row, 1 ends the picture, 2 jumps right and up by the next two bytes,
// 3..255 copies that many indices that follow (padded to an even count).
// Rows count from the bottom; what no run reaches stays index 0.
void ReadRle8(const Fields& file, const Header& h, TBitmap& bitmap) {
    const int64_t width = bitmap.Width(), rows = bitmap.Height();
    int64_t pos = h.pixelOffset;
    const int64_t end = h.pixelOffset + h.pixelBytes;
    int64_t x = 0, y = 0;
    auto runAt = [&](int64_t count) {
        if (y >= rows) Fail("The run-length data goes past the last row");
        if (x + count > width) Fail("A run goes past the end of a row");
        uint8_t* at = bitmap.ScanLine(int32_t(rows - 1 - y)) + x;
        x += count;
        return at;
    };
    while (pos < end) {
        if (end - pos < 2) Fail("The run-length data is cut short");
        const uint8_t count = *file.At(pos), value = *file.At(pos + 1);
        pos += 2;
        if (count > 0) {
            std::memset(runAt(count), value, count);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (end - pos < 2) Fail("The run-length data is cut short");
            x += *file.At(pos);
            y += *file.At(pos + 1);
            pos += 2;
            if (x > width || y >= rows) Fail("A jump goes past the picture");
        } else {
            const int64_t padded = value + (value & 1);
            if (end - pos < padded) Fail("The run-length data is cut short");
            std::memcpy(runAt(value), file.At(pos), value);
            pos += padded;
        }
    }
}

}  // namespace

TBitmap DecodeBmp(std::span<const uint8_t> bytes) {
    const Fields file(bytes);
    const Header h = ReadHeader(file);
    const int32_t rows = int32_t(h.height < 0 ? -h.height : h.height);
    TBitmap bitmap(int32_t(h.width), rows, h.bits == 8 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
    bitmap.Palette = ReadPalette(file, h);
    if (h.compression == kRle8)
        ReadRle8(file, h, bitmap);
    else
        ReadRows(file, h, bitmap);
    return bitmap;
}

}  // namespace calidor
