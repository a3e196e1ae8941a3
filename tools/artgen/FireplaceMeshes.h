// The fireplace's meshes, modelled in place in scene units (FireplaceLayout.h)
// so the scene draws them without a transform of their own.
#pragma once

#include <cstdint>
#include <vector>

namespace calidor::artgen {

// Fireplace.3dm: the room's wall, the stone surround with its mantel, the
// hearth slab and the firebox (walls, ceiling and ash-covered floor).
std::vector<uint8_t> FireplaceModel();
// Logs.3dm: the logs on the firebox floor and the bed of glowing coals under them.
std::vector<uint8_t> LogsModel();

}  // namespace calidor::artgen
