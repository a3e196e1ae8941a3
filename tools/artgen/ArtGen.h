// The art generator's shared vocabulary: an asset is a file of data/ made from
// code. Every maker is deterministic, so running the generator again writes the
// same bytes (a test checks that data/ matches a fresh run).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace calidor::artgen {

struct Asset {
    std::string Name;                 // file name inside data/
    std::vector<std::uint8_t> Bytes;  // the whole file
};
using Assets = std::vector<Asset>;

// One family of assets (the fireplace's meshes and textures, the sounds, ...).
struct Maker {
    const char* Family;
    Assets (*Make)();
};

// Every maker, in the order the generator runs them.
const std::vector<Maker>& Makers();

}  // namespace calidor::artgen
