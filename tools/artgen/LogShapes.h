// A log as a mesh: a lumpy, tapering cylinder of bark round an axis (or half
// of one with its split face), its cut ends showing end grain, all textured
// from the log atlas (Logs.jpg).
#pragma once

#include <cstdint>

#include "MeshBuilder.h"

namespace calidor::artgen {

struct Log {
    Vec3 Start, End;
    float Radius;
    Vec3 Bark;      // the direction the middle of the bark faces (its charred side)
    bool Split;     // halved along its length, the split face opposite the bark's middle
    int EndGrain;   // which end-grain disc of the atlas its cut ends show
    uint32_t Seed;
};

void AddLog(MeshBuilder& mesh, const Log& log);

}  // namespace calidor::artgen
