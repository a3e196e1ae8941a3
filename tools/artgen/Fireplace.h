// The fireplace's art: the flame's model and picture, the masonry and the logs
// with their textures, as the shipped scene firedemo.gsc places them.
#pragma once

#include "ArtGen.h"

namespace calidor::artgen {

Assets MakeFireplace();

}  // namespace calidor::artgen
