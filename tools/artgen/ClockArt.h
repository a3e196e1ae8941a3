// The clock's art: one 256 by 256 picture of every character the digital
// clock shows (the digits, the colon, the date's separator, AM and PM and the
// weekdays), cut into sprites by the scene file, as an 8-bit colour image
// (white glyphs in a black outline) and its 8-bit alpha image.
#pragma once

#include "ArtGen.h"

#include <array>

namespace calidor::artgen {

// Where a sprite's character sits in the picture (texels from the top-left
// corner), as the scene file's "StartU", "StartV", "Width" and "Height" say.
struct ClockCell {
    const char* Sprite;  // the sprite's name in the scene
    const char* Text;    // what it shows
    int CellHeight;      // the font's cell height in texels
    int U, V, Width, Height;
};
extern const std::array<ClockCell, 21> kClockCells;

// clock.bmp and ClockA.bmp.
Assets MakeClockArt();

}  // namespace calidor::artgen
