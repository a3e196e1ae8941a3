// Fuzzes the font metrics files' parser: the first byte picks the cell size
// (some of them nonsensical), the rest is the file. Bad input may only end in
// an Error; what is accepted has every size within the cell.
#include "core/Error.h"
#include "scene/SceneFont.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t cellSize = int32_t(data[0]) - 4;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        for (const calidor::TGlyphMetrics& glyph : calidor::ParseFontMetrics(text, cellSize))
            if (glyph.Width < 0 || glyph.Width > cellSize || glyph.Height < 0 || glyph.Height > cellSize) std::abort();
    } catch (const calidor::Error&) {
    }
    return 0;
}
