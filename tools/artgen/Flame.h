// The flame's model and first picture. Flame.3dm is one square of 400 x 400
// scene units (200 in the file, doubled by its transform) standing on its lower
// edge and facing the viewer, material "Flame01" with FLAME.jpg as colour and
// opacity; the fire simulation replaces the picture every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "File3dmWriter.h"
#include "Picture.h"

namespace calidor::artgen {

// "Flame01": the fire simulation's picture as colour, its brightness as opacity.
Material3dm FlameMaterial();
std::vector<uint8_t> FlameModel();
// FLAME.jpg, 256 x 256 like the fire simulation's field.
Picture FlamePicture();

}  // namespace calidor::artgen
