// The "sounds" family of the art generator: the fire's two looping
// recordings, synthesized.
#pragma once

#include "ArtGen.h"

namespace calidor::artgen {

// fireplace1.wav (sparse snaps and pops of burning wood) and fireplace2.wav
// (a dense soft crackle over a low breathy rumble of flame): 22050 Hz,
// 16-bit stereo, seamless loops of a few seconds.
Assets MakeSounds();

}  // namespace calidor::artgen
