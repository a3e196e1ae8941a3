// Windows bitmap files, read strictly: 24-bit and 8-bit palettised pictures,
// stored bottom-up or top-down, uncompressed or (8-bit) run-length encoded.
// Every size and offset the file declares is checked before it is used.
#pragma once

#include "assets/Bitmap.h"

#include <cstdint>
#include <span>

namespace calidor {

// The picture in the file; anything else raises Error with the reason ("The
// pixel data is cut short", "A run goes past the end of a row", ...).
TBitmap DecodeBmp(std::span<const uint8_t> file);

}  // namespace calidor
