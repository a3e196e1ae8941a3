// Bitmaps saved as ".bmp" files, and JPEG writing and reading through libjpeg
// (see ImageFiles.h).
#include "app/ImageFiles.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "assets/JpegFile.h"
#include "core/Error.h"

namespace calidor {

namespace {

// Writes the low byte first and keeps only the low 16 bits of v.
void PutLE16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// For example, 54 is written as the bytes 36 00 00 00 in hex.
void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
    PutLE16(out, v & 0xFFFF);
    PutLE16(out, v >> 16);
}

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenFile(const std::string& fileName, const char* mode, const char* what) {
    File file(std::fopen(fileName.c_str(), mode));
    if (!file) throw Error(std::string(what) + " " + fileName + ": " + std::strerror(errno));
    return file;
}

}  // namespace

// Negative sizes become 0. The pixel buffer holds width times 3 times height bytes.
TBitmap24::TBitmap24(int32_t width, int32_t height)
    : FWidth(std::max(width, 0)), FHeight(std::max(height, 0)), FPixels(size_t(FWidth) * 3 * size_t(FHeight)) {}

void TBitmap24::SaveToBmp(const std::string& fileName) const {
    // Each BMP row is rounded up to a multiple of 4 bytes: width 5 needs 15 bytes and is padded to
    // 16.
    const uint32_t stride = (uint32_t(FWidth) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(FHeight);
    const uint32_t headerSize = 14 + 40;
    std::vector<uint8_t> data;
    data.reserve(headerSize + imageSize);
    // BITMAPFILEHEADER
    data.push_back('B');
    data.push_back('M');
    // The whole file size: a 5 x 2 picture gives 54 + 2 x 16 = 86.
    PutLE32(data, headerSize + imageSize);
    PutLE32(data, 0);
    // The pixel data starts right after the two headers.
    PutLE32(data, headerSize);
    // BITMAPINFOHEADER: positive height, so rows are stored bottom up.
    PutLE32(data, 40);
    PutLE32(data, uint32_t(FWidth));
    PutLE32(data, uint32_t(FHeight));
    PutLE16(data, 1);
    PutLE16(data, 24);
    PutLE32(data, 0);  // BI_RGB
    PutLE32(data, imageSize);
    PutLE32(data, 2835);  // 72 dpi
    PutLE32(data, 2835);
    PutLE32(data, 0);
    PutLE32(data, 0);
    // The last bitmap row is written first, to match the bottom-up order. Each row is padded with
    // zeros up to the stride.
    for (int32_t y = FHeight - 1; y >= 0; --y) {
        const uint8_t* row = ScanLine(y);
        data.insert(data.end(), row, row + RowBytes());
        data.resize(data.size() + (stride - RowBytes()), 0);
    }
    File file = OpenFile(fileName, "wb", "Cannot write");
    // fflush is checked too, so a buffered write that fails is reported before the file closes.
    if (std::fwrite(data.data(), 1, data.size(), file.get()) != data.size() || std::fflush(file.get()) != 0)
        throw Error("Cannot write " + fileName + ": " + std::strerror(errno));
}

int DefaultJpegQuality() { return 75; }

namespace {

// Encodes `bitmap` into the destination that `destination` installs; `rgb`
// is one row of scratch space owned by the caller.
bool EncodeJpeg(const std::function<void(j_compress_ptr)>& destination, const TBitmap24& bitmap, int quality,
                std::vector<uint8_t>* rgb, char* message) {
    jpeg_compress_struct info{};
    TJpegErrors errors;
    info.err = UseJpegErrors(errors);
    // A jump back to errors.jump makes setjmp return nonzero. The compressor is then destroyed and
    // its message copied into the caller's buffer.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::memcpy(message, errors.message, sizeof errors.message);
        return false;
    }
    jpeg_create_compress(&info);
    destination(&info);
    info.image_width = JDIMENSION(bitmap.Width());
    info.image_height = JDIMENSION(bitmap.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Quality is clamped, so 0 becomes 1 and 150 becomes 100. TRUE forces baseline-compatible
    // tables.
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    // One scanline is written at a time. rgb must hold at least Width() x 3 bytes, and both
    // callers size it with RowBytes().
    while (info.next_scanline < info.image_height) {
        // The bitmap holds blue, green, red; JPEG wants red first.
        const uint8_t* bgr = bitmap.ScanLine(int32_t(info.next_scanline));
        uint8_t* out = rgb->data();
        for (int32_t x = 0; x < bitmap.Width(); ++x, bgr += 3, out += 3) {
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
        }
        JSAMPROW row = rgb->data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

void TBitmap24::SaveToJpeg(const std::string& fileName, int quality) const {
    // The empty-picture check comes before the file is opened, so an empty picture creates no
    // file.
    if (FWidth <= 0 || FHeight <= 0) throw Error("Cannot write " + fileName + ": the picture is empty");
    File file = OpenFile(fileName, "wb", "Cannot write");
    std::vector<uint8_t> rgb(RowBytes());
    char message[JMSG_LENGTH_MAX] = {};
    const auto toFile = [&](j_compress_ptr info) { jpeg_stdio_dest(info, file.get()); };
    if (!EncodeJpeg(toFile, *this, quality, &rgb, message)) throw Error("Cannot write " + fileName + ": " + message);
    // ferror also catches write errors met by libjpeg's stdio destination while it wrote.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        throw Error("Cannot write " + fileName + ": " + std::strerror(errno));
}

std::vector<uint8_t> TBitmap24::JpegBytes(int quality) const {
    if (FWidth <= 0 || FHeight <= 0) throw Error("Cannot encode a JPEG picture: the picture is empty");
    // libjpeg allocates the output; it lives in this frame, which a jump back
    // from an error does not leave.
    struct Output {
        unsigned char* bytes = nullptr;
        unsigned long size = 0;
        ~Output() { std::free(bytes); }
    } output;
    std::vector<uint8_t> rgb(RowBytes());
    char message[JMSG_LENGTH_MAX] = {};
    const auto toMemory = [&](j_compress_ptr info) { jpeg_mem_dest(info, &output.bytes, &output.size); };
    if (!EncodeJpeg(toMemory, *this, quality, &rgb, message)) throw Error(std::string("Cannot encode a JPEG picture: ") + message);
    // The bytes are copied out, and the destructor of Output then frees libjpeg's buffer.
    return std::vector<uint8_t>(output.bytes, output.bytes + output.size);
}

TRgbImage LoadJpegRgb(const std::string& fileName) {
    File file = OpenFile(fileName, "rb", "Cannot read");
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    // Reads the whole file in 64 KiB chunks, stopping when fread returns 0.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    TBitmap bitmap;
    try {
        bitmap = DecodeJpeg(bytes);
    } catch (const Error& e) {
        // A decoding error is raised again with the file name in front.
        throw Error("Cannot read " + fileName + ": " + e.what());
    }
    TRgbImage image;
    image.Width = bitmap.Width();
    image.Height = bitmap.Height();
    image.Pixels.reserve(size_t(image.Width) * 3 * size_t(image.Height));
    // Pixels are stored row by row from the top, in red, green, blue order, unlike TBitmap24's
    // blue-first rows.
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) {
            TPaletteEntry c = bitmap.Pixel(x, y);
            image.Pixels.insert(image.Pixels.end(), {c.r, c.g, c.b});
        }
    return image;
}

}  // namespace calidor
