// The campfire's model (Campfire.3dm): the night sky far behind, the forest
// floor, a ring of field stones, the logs crossed over a bed of coals.
// Modelled in place in scene units (CampfireLayout.h).
#include "CampfireMeshes.h"

#include <cmath>
#include <vector>

#include "CampfireLayout.h"
#include "Flame.h"
#include "LogShapes.h"
#include "MeshBuilder.h"
#include "Noise.h"

namespace calidor::artgen {

namespace {

using namespace campfire;

const Vec3 Up{0, 1, 0}, Front{0, 0, 1};

Object3dm Sky() {
    MeshBuilder mesh("Sky", "NightSky");
    mesh.Patch({-SkyHalfWidth, SkyBottom, SkyZ}, {SkyHalfWidth, SkyBottom, SkyZ}, {SkyHalfWidth, SkyTop, SkyZ},
               {-SkyHalfWidth, SkyTop, SkyZ}, 1, 1, Front, [](Vec3 p) {
                   return Vec2{(p.X + SkyHalfWidth) / (2 * SkyHalfWidth), (p.Y - SkyBottom) / (SkyTop - SkyBottom)};
               });
    return mesh.Take();
}

// 0 at the fire's middle to 1 at the ground's edge, in cells that grow with
// the distance from the fire, so its light falls off smoothly on the ground
// near it while the far ground costs few vertices.
float Spread(float t) { return 0.12f * t + 0.88f * t * std::fabs(t); }

Object3dm Ground() {
    MeshBuilder mesh("Ground", "ForestFloor");
    const int across = 64, nearRows = 10, farRows = 40;
    std::vector<float> zs;
    for (int j = farRows; j > 0; --j) zs.push_back(FireZ + (GroundFar - FireZ) * Spread(float(j) / farRows));
    for (int j = 0; j <= nearRows; ++j) zs.push_back(FireZ + (GroundNear - FireZ) * Spread(float(j) / nearRows));
    std::vector<int32_t> index;
    for (const float z : zs)
        for (int i = 0; i <= across; ++i) {
            const float x = FireX + GroundHalfWidth * Spread(2 * float(i) / across - 1);
            // Flat round the fire, gently rolling farther away.
            const float far = std::sqrt((x - FireX) * (x - FireX) + (z - FireZ) * (z - FireZ));
            const float roll = (Fractal(x * 0.004f, z * 0.004f, 351, 3) - 0.5f) * 18 * SmoothStep(120, 500, far);
            index.push_back(mesh.Vertex({x, GroundY + roll, z}, {x / 150, -z / 150}));
        }
    const int row = across + 1;
    for (size_t j = 0; j + 1 < zs.size(); ++j)
        for (int i = 0; i < across; ++i)
            mesh.Quad(index[j * row + i], index[j * row + i + 1], index[(j + 1) * row + i + 1], index[(j + 1) * row + i], Up);
    return mesh.Take();
}

// A field stone: a lumpy, squat ellipsoid sunk a little into the ground,
// textured once round (the side facing the fire in the middle of u).
void AddStone(MeshBuilder& mesh, float angle, uint32_t seed) {
    const Vec3 out{Cos(angle), 0, Sin(angle)}, side{-Sin(angle), 0, Cos(angle)};
    const float jitter = (HashUnit(int32_t(seed), 0, 361) - 0.5f) * 6;
    const Vec3 middle = Vec3{FireX, GroundY, FireZ} + out * (RingRadius + jitter);
    const float alongSide = 11 + 5 * HashUnit(int32_t(seed), 1, 361);
    const float alongOut = 8 + 4 * HashUnit(int32_t(seed), 2, 361);
    const float height = 8 + 5 * HashUnit(int32_t(seed), 3, 361);
    const int around = 16, rings = 7;
    const float lowest = -0.45f;  // radians below the widest line: under the ground
    std::vector<int32_t> index;
    for (int j = 0; j <= rings; ++j) {
        const float v = float(j) / rings;
        const float elevation = lowest + (Pi / 2 - lowest) * v;
        for (int i = 0; i <= around; ++i) {
            const float u = float(i) / around;
            const float turn = 2 * Pi * (u - 0.5f);  // 0 faces the fire
            const float lump = 0.85f + 0.3f * ValueNoise(float(i % around) * 0.7f, float(j) * 0.8f, seed, 0, 0);
            const Vec3 flat = (out * (-Cos(turn) * alongOut) + side * (Sin(turn) * alongSide)) * (Cos(elevation) * lump);
            const Vec3 p = middle + flat + Up * (height * (Sin(elevation) * (0.9f + 0.15f * lump) + 0.25f));
            index.push_back(mesh.Vertex(p, {u, v}));
        }
    }
    const int row = around + 1;
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < around; ++i) {
            const int32_t a = index[j * row + i], b = index[j * row + i + 1], c = index[(j + 1) * row + i + 1],
                          d = index[(j + 1) * row + i];
            // Outwards from the stone's own middle.
            const Vec3 centre = (mesh.Position(a) + mesh.Position(c)) * 0.5f;
            mesh.Quad(a, b, c, d, centre - (middle + Up * (height * 0.3f)));
        }
}

Object3dm Stones() {
    MeshBuilder mesh("Stones", "RingStone");
    const int count = 12;
    for (int k = 0; k < count; ++k) {
        const float angle = 2 * Pi * (float(k) + 0.3f * (HashUnit(k, 5, 362) - 0.5f)) / count;
        AddStone(mesh, angle, 370 + uint32_t(k));
    }
    return mesh.Take();
}

Object3dm Logs() {
    // Split logs stood together over the coals as a cone, their tops leaning
    // on each other above the fire, and two round logs lying across the bed.
    const float y = GroundY, z = FireZ;
    MeshBuilder mesh("Logs", "Logs");
    const int standing = 6;
    for (int k = 0; k < standing; ++k) {
        const float angle = 2 * Pi * (float(k) + 0.25f + 0.2f * HashUnit(k, 0, 380)) / standing;
        const float foot = 27 + 5 * HashUnit(k, 1, 380), lean = 4 + 3 * HashUnit(k, 2, 380);
        const Vec3 out{Cos(angle), 0, Sin(angle)};
        const Vec3 bottom = Vec3{FireX, y + 2, z} + out * foot;
        const Vec3 top = Vec3{FireX, y + 44 + 8 * HashUnit(k, 3, 380), z} + out * lean;
        // The bark faces out; the split face, charred, the fire.
        AddLog(mesh, {bottom, top, 3.6f + 1.2f * HashUnit(k, 4, 380), out, k % 2 == 0, k % 2, 381 + uint32_t(k)});
    }
    AddLog(mesh, {{-36, y + 4.5f, z + 8}, {28, y + 5.0f, z - 14}, 4.8f, {0, 1, 0.6f}, false, 0, 391});
    AddLog(mesh, {{-22, y + 4.0f, z - 26}, {34, y + 4.5f, z + 12}, 4.4f, {0, 1, 0.6f}, false, 1, 392});
    return mesh.Take();
}

// A low mound of coals and ash inside the ring.
Object3dm Coals() {
    MeshBuilder mesh("Coals", "Embers");
    const int around = 24, rings = 6;
    const int32_t middle = mesh.Vertex({FireX, GroundY + 2.5f, FireZ}, {0, 0});
    std::vector<int32_t> index;
    for (int j = 1; j <= rings; ++j)
        for (int i = 0; i <= around; ++i) {
            const float r = BedRadius * float(j) / rings, angle = 2 * Pi * float(i) / around;
            const float dome = 1 - float(j * j) / float(rings * rings);
            const float bump = ValueNoise(float(i % around) * 0.9f, float(j) * 0.9f, 391, 0, 0);
            const Vec3 p{FireX + r * Cos(angle), GroundY + 0.3f + dome * (1.5f + 2.5f * bump), FireZ + r * Sin(angle)};
            index.push_back(mesh.Vertex(p, {p.X / 25, p.Z / 25}));
        }
    const int row = around + 1;
    for (int i = 0; i < around; ++i) mesh.Triangle(middle, index[i], index[i + 1], Up);
    for (int j = 0; j + 1 < rings; ++j)
        for (int i = 0; i < around; ++i)
            mesh.Quad(index[j * row + i], index[j * row + i + 1], index[(j + 1) * row + i + 1], index[(j + 1) * row + i], Up);
    return mesh.Take();
}

}  // namespace

std::vector<uint8_t> CampFlameModel() {
    // The flame's material, as the fireplace's flame has it.
    const Material3dm material = FlameMaterial();
    // A 400 x 400 sheet standing on the ground, facing the viewer, drawn in
    // towards the top: the simulated flames, wide across their base, lean in
    // to one point as a campfire's do, and nothing of the picture's square
    // shows against the night.
    MeshBuilder mesh("CampFlame", "Flame01");
    const int across = 10, up = 12;
    std::vector<int32_t> index;
    for (int j = 0; j <= up; ++j) {
        const float v = float(j) / up;
        const float width = 1 - 0.82f * v * (0.6f + 0.4f * v);
        for (int i = 0; i <= across; ++i) {
            const float u = float(i) / across;
            index.push_back(mesh.Vertex({400 * (u - 0.5f) * width, 400 * v, 0}, {u * 0.9995f, v * 0.9995f}));
        }
    }
    const int row = across + 1;
    for (int j = 0; j < up; ++j)
        for (int i = 0; i < across; ++i)
            mesh.Quad(index[j * row + i], index[j * row + i + 1], index[(j + 1) * row + i + 1], index[(j + 1) * row + i], Front);
    return Write3dm({material}, {mesh.Take()});
}

std::vector<uint8_t> CampfireModel() {
    return Write3dm(
        {
            TexturedMaterial("NightSky", "NightSky.jpg", 0, 0, 255),
            TexturedMaterial("ForestFloor", "ForestFloor.jpg", 200, 210),
            TexturedMaterial("RingStone", "RingStone.jpg", 190, 220),
            TexturedMaterial("Logs", "Logs.jpg", 170, 190),
            TexturedMaterial("Embers", "Embers.jpg", 0, 0, 255),
        },
        {Sky(), Ground(), Stones(), Coals(), Logs()});
}

}  // namespace calidor::artgen
