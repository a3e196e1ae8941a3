// The fire's wood: round and split logs lying across the firebox, and the bed
// of glowing coals beneath them (Logs.3dm).
#include <cmath>
#include <vector>

#include "FireplaceLayout.h"
#include "FireplaceMeshes.h"
#include "LogShapes.h"
#include "MeshBuilder.h"
#include "Noise.h"

namespace calidor::artgen {

namespace {

using namespace layout;

Object3dm Logs() {
    const float floor = SurroundBottom;
    // Two round logs side by side across the firebox (the front one hides the
    // flame's foot), and two halved logs laid crosswise over them, split faces
    // up and cut ends towards the room.
    const Log logs[] = {
        {{-45, floor + 7.2f, -13}, {45, floor + 7.0f, -9}, 7.5f, {0, 1, -0.3f}, false, 0, 201},
        {{-40, floor + 8.2f, -37}, {40, floor + 8.2f, -36}, 8.5f, {0, 0.8f, 1}, false, 1, 202},
        {{24, floor + 14.5f, 3}, {-20, floor + 18, -40}, 6.5f, {0.3f, -1, -0.2f}, true, 0, 203},
        {{-29, floor + 13.5f, 0}, {19, floor + 19, -41}, 6.0f, {-0.2f, -1, -0.4f}, true, 1, 204},
    };
    MeshBuilder mesh("Logs", "Logs");
    for (const Log& log : logs) AddLog(mesh, log);
    return mesh.Take();
}

Object3dm Embers() {
    MeshBuilder mesh("Embers", "Embers");
    const float x0 = -42, x1 = 42, z0 = -4, z1 = -44, floor = SurroundBottom;
    // A low mound of coals, sinking into the floor at its rim.
    const auto height = [&](float x, float z) {
        const float ex = (2 * x - x0 - x1) / (x1 - x0), ez = (2 * z - z0 - z1) / (z0 - z1);
        const float dome = Clamp01(1 - ex * ex) * Clamp01(1 - ez * ez);
        return floor - 0.4f + 3.2f * dome * (0.6f + 0.8f * ValueNoise(x * 0.2f, z * 0.2f, 211));
    };
    const int nu = 16, nv = 8;
    std::vector<int32_t> index;
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const float x = x0 + (x1 - x0) * float(i) / nu, z = z0 + (z1 - z0) * float(j) / nv;
            index.push_back(mesh.Vertex({x, height(x, z), z}, {x / 22, z / 22}));
        }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            mesh.Quad(index[j * (nu + 1) + i], index[j * (nu + 1) + i + 1], index[(j + 1) * (nu + 1) + i + 1],
                      index[(j + 1) * (nu + 1) + i], {0, 1, 0});
    return mesh.Take();
}

}  // namespace

std::vector<uint8_t> LogsModel() {
    return Write3dm(
        {
            TexturedMaterial("Logs", "Logs.jpg", 170, 190),
            TexturedMaterial("Embers", "Embers.jpg", 0, 0, 255),
        },
        {Logs(), Embers()});
}

}  // namespace calidor::artgen
