// Where the campfire's parts stand, in scene units (about a centimetre; Y up,
// Z towards the viewer). The default camera sits at (0, 105, 240) looking
// along -Z with a 39 degree vertical field of view: it sees the fire from a
// little above, a fifth of the picture up from its bottom edge, with the
// night sky above the distant trees.
#pragma once

namespace calidor::artgen::campfire {

// The ground, from just in front of the camera's view to far away.
inline constexpr float GroundY = 30;
inline constexpr float GroundNear = 120, GroundFar = -2000, GroundHalfWidth = 1700;

// The fire's middle, on the ground.
inline constexpr float FireX = 0, FireZ = -110;
// The ring of stones round it: the distance of their middles from the fire's.
inline constexpr float RingRadius = 47;
// The bed of coals inside the ring.
inline constexpr float BedRadius = 34;

// The sky with its stars and the dark line of trees, far behind everything.
inline constexpr float SkyZ = -2400;
inline constexpr float SkyBottom = -100, SkyTop = 1150, SkyHalfWidth = 1850;
// Where the far edge of the ground meets the sky as the camera sees it (the
// trees stand there), as a height on the sky.
inline constexpr float HorizonOnSky = 18;

}  // namespace calidor::artgen::campfire
