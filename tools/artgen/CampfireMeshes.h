// The campfire's meshes, modelled in place in scene units (CampfireLayout.h)
// so the scene draws them without a transform of their own.
#pragma once

#include <cstdint>
#include <vector>

namespace calidor::artgen {

// Campfire.3dm: the night sky, the forest floor, the ring of stones, the bed
// of coals and the logs over it.
std::vector<uint8_t> CampfireModel();
// CampFlame.3dm: the fire simulation's flame on a sheet drawn in towards its
// top, the shape of a campfire's flame.
std::vector<uint8_t> CampFlameModel();

}  // namespace calidor::artgen
