// The campfire's textures: the night sky over the trees, the forest floor, the
// stones of the ring, and the pictures of the bonfire's particles (each a
// colour picture and a grey picture of its opacity).
#pragma once

#include "Picture.h"

namespace calidor::artgen {

// NightSky.jpg, 1024 x 512: the sky's quad from SkyBottom to SkyTop: stars
// over a deep blue that lightens towards the horizon, a faint band of the
// galaxy, and the black line of fir trees standing at HorizonOnSky.
Picture NightSky();
// ForestFloor.jpg, 256 x 256, tiles seamlessly: earth, dry grass, needles and
// pebbles.
Picture ForestFloor();
// RingStone.jpg, 256 x 128: a field stone unrolled round its upright axis (u
// once round, the side facing the fire in the middle; v from its foot up),
// grey and brown granite, sooted on the fire's side, lichen on the other.
Picture RingStone();

// The particles: Spark.jpg / SparkA.jpg 16 x 16, a glowing speck; Smoke.jpg /
// SmokeA.jpg 64 x 64, a thin ragged puff; Tongue.jpg / TongueA.jpg 128 x 64, a
// flame licking upwards, painted five times too wide for the scene draws it
// narrowed.
Picture SparkColour();
Picture SparkOpacity();
Picture SmokeColour();
Picture SmokeOpacity();
Picture TongueColour();
Picture TongueOpacity();

}  // namespace calidor::artgen
