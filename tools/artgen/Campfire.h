// The "campfire" family: the campfire scene's meshes and textures, and the
// pictures of the bonfire's sparks, smoke puffs and flame tongues.
#pragma once

#include "ArtGen.h"

namespace calidor::artgen {

Assets MakeCampfire();

}  // namespace calidor::artgen
