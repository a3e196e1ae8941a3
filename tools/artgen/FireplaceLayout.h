// Where the fireplace's parts stand, in scene units (about a centimetre; Y up,
// Z towards the viewer). The default camera sits at (0, 105, 240) looking
// along -Z with a 39 degree vertical field of view. Both the meshes and the
// textures painted for them (the stones round the opening, the soot above the
// fire) are laid out from these numbers.
#pragma once

namespace calidor::artgen::layout {

// The room's back wall, against which the fireplace stands.
inline constexpr float WallZ = -8;

// The stone surround: its front face, with the firebox opening in it.
inline constexpr float SurroundLeft = -100, SurroundRight = 100;
inline constexpr float SurroundBottom = 45, SurroundTop = 150;
inline constexpr float SurroundZ = 0;
inline constexpr float OpeningHalfWidth = 55;
inline constexpr float OpeningTop = 125;
inline constexpr float LintelDepth = 8;  // the stone soffit above the opening

// The mantel shelf across the top of the surround.
inline constexpr float MantelLeft = -112, MantelRight = 112;
inline constexpr float MantelBottom = 150, MantelTop = 163;
inline constexpr float MantelFront = 24;

// The hearth slab in front; its top is level with the firebox floor.
inline constexpr float HearthLeft = -128, HearthRight = 128;
inline constexpr float HearthTop = SurroundBottom;
inline constexpr float HearthFront = 42;
inline constexpr float FloorY = -20;

// The firebox: its floor trapezoid runs from the opening back to the back wall,
// whose half width is smaller, so the side walls are angled.
inline constexpr float FireboxBackZ = -45;
inline constexpr float BackHalfWidth = 35;
// The half width of the firebox at depth z (0 at the opening, FireboxBackZ at the back).
constexpr float FireboxHalfWidthAt(float z) {
    return OpeningHalfWidth + (BackHalfWidth - OpeningHalfWidth) * (z / FireboxBackZ);
}

// The fire: logs lie across the firebox floor, and the flame stands behind the
// front log at FlameZ with its hot source line hidden by that log.
inline constexpr float FlameZ = -27;

}  // namespace calidor::artgen::layout
