// JPEG pictures decoded through libjpeg into 24-bit bitmaps, and the error
// handling every libjpeg call of the program shares: a fatal error jumps back
// to the call that started the work, which then raises with libjpeg's text.
#pragma once

#include "assets/Bitmap.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <span>

#include <jpeglib.h>

namespace calidor {

// Installed on a libjpeg object with UseJpegErrors: error_exit formats the
// message and jumps to `jump`, which the caller sets with setjmp before the
// first libjpeg call. Warnings (corrupt data that can still be read) are
// ignored, except that data ending early (at the end of the file or at a
// marker) counts as an error.
struct TJpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};
jpeg_error_mgr* UseJpegErrors(TJpegErrors& errors);

// The picture in the file, rows from the top in blue, green, red. Anything
// that is not a readable JPEG, a picture beyond kMaxImagePixels and a
// progressive file of unreasonably many scans raise Error with the reason.
// Memory grows with what the data actually holds, not with the size the
// header declares.
TBitmap DecodeJpeg(std::span<const uint8_t> file);

}  // namespace calidor
