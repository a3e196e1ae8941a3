// Fuzzes the picture decoders: every input goes through the Windows bitmap
// reader and the JPEG decoder, and any picture they yield is fitted to
// texture sides. Bad input may only end in an Error, never read out of
// bounds or allocate beyond what the input can hold.
#include "assets/BmpFile.h"
#include "assets/JpegFile.h"
#include "core/Error.h"

#include <cstddef>
#include <cstdint>

using namespace calidor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    for (TBitmap (*decode)(std::span<const uint8_t>) : {DecodeBmp, DecodeJpeg}) {
        try {
            TBitmap fitted = FitToTextureSides(decode(file));
            if (!fitted.Empty()) (void)fitted.Pixel(fitted.Width() - 1, fitted.Height() - 1);
        } catch (const Error&) {
        }
    }
    return 0;
}
