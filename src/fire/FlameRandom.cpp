// Seeding of the flame's default random source.
#include "fire/FlameRandom.h"

#include <random>

namespace calidor {

FastFlameRandom::FastFlameRandom()
    : state_((static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()) {}

}  // namespace calidor
