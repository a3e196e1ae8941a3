// The fireplace's textures, each painted from noise for the part of the
// fireplace it covers (FireplaceLayout.h), and where the parts that share one
// texture sit in it.
#pragma once

#include "Picture.h"

namespace calidor::artgen {

// Stone.jpg, 1024 x 512: the surround's front face from SurroundLeft to
// SurroundRight and SurroundBottom to SurroundTop, coursed stones with a flat
// arch of wedge stones over the opening and soot above it.
Picture StoneSurround();
// Hearth.jpg, 1024 x 256: the slab's top (upper three quarters, from the wall
// at the top of the band to the front edge at its bottom) and its front edge
// (lowest quarter, top edge first).
Picture HearthSlab();
// Wall.jpg, 256 x 256, tiles seamlessly: the room's dark plaster.
Picture WallPlaster();

// Firebox.jpg, 1024 x 512: the firebox's left, back and right walls unfolded
// side by side (the left wall's front edge at the left), firebrick darkened by
// soot that is thickest above the fire; its top rows serve the ceiling.
Picture FireboxWalls();
// Ash.jpg, 256 x 256, tiles seamlessly: the firebox floor.
Picture AshBed();
// Embers.jpg, 256 x 256, tiles seamlessly: glowing coals beneath the logs.
Picture EmberBed();

// Mantel.jpg, 1024 x 256: the oak shelf, its front face in the upper half and
// its underside in the lower half (the wall side at the bottom).
Picture MantelWood();
// Logs.jpg, 1024 x 512: bark round the logs in the upper half (u along the
// log, v once round it, charred where v is near the middle of the band), and
// in the lower half two end-grain discs and a split face.
Picture LogAtlas();

// Texture coordinates of the parts of Logs.jpg (u, v from the bottom left).
namespace logatlas {
inline constexpr float BarkV0 = 0.5f, BarkV1 = 1.0f;
inline constexpr float EndGrainU0[2] = {0.0f, 0.25f};  // each 0.25 wide, v 0..0.5
inline constexpr float SplitU0 = 0.5f, SplitU1 = 1.0f;
inline constexpr float LowerV1 = 0.5f;
}  // namespace logatlas

}  // namespace calidor::artgen
