// Bitmaps saved as ".bmp" files, and JPEG writing and reading through libjpeg
// (see ImageFiles.h).
#include "app/ImageFiles.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include <jpeglib.h>

#include "core/Error.h"

namespace calidor {

namespace {

void PutLE16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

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

// libjpeg reports a fatal error by calling error_exit, which must not
// return; it jumps back to the call that started the work, which then raises.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

void OnJpegWarning(j_common_ptr, int) {}  // corrupt-data warnings: the picture is read as far as it goes

}  // namespace

TBitmap24::TBitmap24(int32_t width, int32_t height)
    : FWidth(std::max(width, 0)), FHeight(std::max(height, 0)), FPixels(size_t(FWidth) * 3 * size_t(FHeight)) {}

void TBitmap24::SaveToBmp(const std::string& fileName) const {
    const uint32_t stride = (uint32_t(FWidth) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(FHeight);
    const uint32_t headerSize = 14 + 40;
    std::vector<uint8_t> data;
    data.reserve(headerSize + imageSize);
    // BITMAPFILEHEADER
    data.push_back('B');
    data.push_back('M');
    PutLE32(data, headerSize + imageSize);
    PutLE32(data, 0);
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
    for (int32_t y = FHeight - 1; y >= 0; --y) {
        const uint8_t* row = ScanLine(y);
        data.insert(data.end(), row, row + RowBytes());
        data.resize(data.size() + (stride - RowBytes()), 0);
    }
    File file = OpenFile(fileName, "wb", "Cannot write");
    if (std::fwrite(data.data(), 1, data.size(), file.get()) != data.size() || std::fflush(file.get()) != 0)
        throw Error("Cannot write " + fileName + ": " + std::strerror(errno));
}

int DefaultJpegQuality() { return 75; }

namespace {

// Encodes `bitmap`; `rgb` is one row of scratch space owned by the caller.
bool EncodeJpeg(FILE* file, const TBitmap24& bitmap, int quality, std::vector<uint8_t>* rgb, char* message) {
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &OnJpegError;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::memcpy(message, error.message, sizeof error.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(bitmap.Width());
    info.image_height = JDIMENSION(bitmap.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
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
    if (FWidth <= 0 || FHeight <= 0) throw Error("Cannot write " + fileName + ": the picture is empty");
    File file = OpenFile(fileName, "wb", "Cannot write");
    std::vector<uint8_t> rgb(RowBytes());
    char message[JMSG_LENGTH_MAX] = {};
    if (!EncodeJpeg(file.get(), *this, quality, &rgb, message)) throw Error("Cannot write " + fileName + ": " + message);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        throw Error("Cannot write " + fileName + ": " + std::strerror(errno));
}

namespace {

// Decodes into `image`, which lives in the caller's frame so that nothing
// this frame changes after setjmp is needed once libjpeg has jumped back.
bool DecodeJpeg(FILE* file, TRgbImage* image, char* message) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &OnJpegError;
    error.manager.emit_message = &OnJpegWarning;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::memcpy(message, error.message, sizeof error.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image->Width = int32_t(info.output_width);
    image->Height = int32_t(info.output_height);
    image->Pixels.resize(size_t(image->Width) * 3 * size_t(image->Height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->Pixels.data() + size_t(info.output_scanline) * size_t(image->Width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

TRgbImage LoadJpegRgb(const std::string& fileName) {
    File file = OpenFile(fileName, "rb", "Cannot read");
    TRgbImage image;
    char message[JMSG_LENGTH_MAX] = {};
    if (!DecodeJpeg(file.get(), &image, message)) throw Error("Cannot read " + fileName + ": " + message);
    return image;
}

}  // namespace calidor
