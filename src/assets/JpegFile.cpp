// JPEG decoding and libjpeg's error handling (see JpegFile.h).
#include "assets/JpegFile.h"

#include "core/Error.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace calidor {

namespace {

// A progressive file may split its data into many scans, each of which costs
// a pass over the whole picture; real files have a dozen.
constexpr int kMaxScans = 500;
// The whole-picture buffer a progressive file needs: enough for any texture
// source, and beyond that in proportion to the file.
constexpr long kMinDecoderMemory = 16L << 20;
constexpr long kMaxDecoderMemory = 256L << 20;
constexpr long kDecoderMemoryPerFileByte = 64;

[[noreturn]] void JumpBack(j_common_ptr info) {
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    std::longjmp(errors->jump, 1);
}

void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    JumpBack(info);
}

void OnMessage(j_common_ptr info, int level) {
    // Warnings of data that end early, at the end of the file or at a
    // marker: the rest of the picture would be made up.
    const int code = info->err->msg_code;
    if (level == -1 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) OnError(info);
}

void OnProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= kMaxScans) return;
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "The picture has more than %d scans", kMaxScans);
    JumpBack(info);
}

// Decodes into the caller's vector, so that nothing of this frame that
// changes after setjmp is needed once libjpeg has jumped back.
bool Decode(std::span<const uint8_t> file, std::vector<uint8_t>* pixels, int32_t* width, int32_t* height,
            TJpegErrors* errors) {
    jpeg_decompress_struct info{};
    jpeg_progress_mgr progress{};
    info.err = UseJpegErrors(*errors);
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    progress.progress_monitor = &OnProgress;
    info.progress = &progress;
    info.mem->max_memory_to_use = std::clamp(long(file.size()) * kDecoderMemoryPerFileByte, kMinDecoderMemory,
                                             kMaxDecoderMemory);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    if (!ImageSizeAllowed(info.image_width, info.image_height)) {
        std::snprintf(errors->message, sizeof errors->message, "A picture of %u x %u pixels is not supported",
                      info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    *width = int32_t(info.output_width);
    *height = int32_t(info.output_height);
    const size_t rowBytes = size_t(info.output_width) * 3;
    while (info.output_scanline < info.output_height) {
        // The rows grow as they are decoded: a header alone allocates nothing.
        pixels->resize(pixels->size() + rowBytes);
        JSAMPROW row = pixels->data() + pixels->size() - rowBytes;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) ERREXIT(&info, JERR_INPUT_EMPTY);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

jpeg_error_mgr* UseJpegErrors(TJpegErrors& errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = &OnError;
    manager->emit_message = &OnMessage;
    errors.message[0] = '\0';
    return manager;
}

TBitmap DecodeJpeg(std::span<const uint8_t> file) {
    if (file.empty()) throw Error("Empty input file");
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    TJpegErrors errors;
    if (!Decode(file, &pixels, &width, &height, &errors)) throw Error(errors.message);
    pixels.shrink_to_fit();
    return TBitmap(width, height, TPixelFormat::pf24bit, std::move(pixels));
}

}  // namespace calidor
