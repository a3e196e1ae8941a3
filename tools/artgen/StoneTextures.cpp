// The masonry's textures: the stone surround, the hearth slab and the room's
// plaster wall (see FireplaceTextures.h).
#include <cmath>
#include <vector>

#include "FireplaceLayout.h"
#include "FireplaceTextures.h"
#include "Noise.h"

namespace calidor::artgen {

namespace {

using namespace layout;

// The flat arch over the opening: its joints are rays from a point below the
// opening, so its stones are wedges; the middle one is the keystone.
constexpr float ArchCentreY = OpeningTop - 100;
constexpr float ArchJoints[] = {-62, -48.5f, -35, -21.5f, -8, 8, 21.5f, 35, 48.5f, 62};
constexpr int ArchStones = int(std::size(ArchJoints)) - 1;

// Where the ray through the point meets the springing line (y = OpeningTop).
float SpringingX(float x, float y) { return x * (OpeningTop - ArchCentreY) / (y - ArchCentreY); }

float DistanceToRay(float x, float y, float springingX) {
    const float rise = OpeningTop - ArchCentreY;
    return std::fabs(x * rise - (y - ArchCentreY) * springingX) / std::sqrt(springingX * springingX + rise * rise);
}

// The courses of the two pillars beside the opening: below the springing line
// they end at the opening's edge, above it at the arch's end joint.
struct Course {
    float Bottom, Top;
    std::vector<float> Cuts[2];  // joints, as distances from the surround's outer edge, left and right pillar
};

std::vector<Course> PillarCourses() {
    Random random(0x5707E);
    std::vector<Course> courses;
    const float lower[] = {SurroundBottom, 61, 76, 93, 108, OpeningTop};
    const float upper[] = {OpeningTop, 138, SurroundTop};
    auto add = [&](const float* bounds, int n) {
        for (int i = 0; i + 1 < n; ++i) {
            Course course{bounds[i], bounds[i + 1], {}};
            for (auto& cuts : course.Cuts) {
                float at = random.Range(9, 24);
                while (at < SurroundRight - OpeningHalfWidth - 8) {
                    cuts.push_back(at);
                    at += random.Range(15, 27);
                }
            }
            courses.push_back(course);
        }
    };
    add(lower, int(std::size(lower)));
    add(upper, int(std::size(upper)));
    return courses;
}

struct StoneHit {
    uint32_t Id = 0;
    float Joint = 1e9f;  // distance to the nearest mortar joint
};

StoneHit SurroundStone(float x, float y, const std::vector<Course>& courses) {
    StoneHit hit;
    const float springing = y > OpeningTop ? SpringingX(x, y) : 0;
    if (y > OpeningTop && std::fabs(springing) < ArchJoints[ArchStones]) {
        int j = 0;
        while (j + 1 < ArchStones && springing >= ArchJoints[j + 1]) ++j;
        hit.Id = 1000 + uint32_t(j);
        hit.Joint = std::fmin(DistanceToRay(x, y, ArchJoints[j]), DistanceToRay(x, y, ArchJoints[j + 1]));
        hit.Joint = std::fmin(hit.Joint, SurroundTop - y);
        return hit;
    }
    const int side = x < 0 ? 0 : 1;
    const float fromEdge = side == 0 ? x - SurroundLeft : SurroundRight - x;
    size_t k = 0;
    while (k + 1 < courses.size() && y >= courses[k].Top) ++k;
    const Course& course = courses[k];
    const std::vector<float>& cuts = course.Cuts[side];
    size_t stone = 0;
    while (stone < cuts.size() && fromEdge >= cuts[stone]) ++stone;
    hit.Id = uint32_t(side * 500 + k * 20 + stone);
    hit.Joint = std::fmin(y - course.Bottom, course.Top - y);
    if (stone > 0) hit.Joint = std::fmin(hit.Joint, fromEdge - cuts[stone - 1]);
    if (stone < cuts.size()) hit.Joint = std::fmin(hit.Joint, cuts[stone] - fromEdge);
    if (y > OpeningTop) hit.Joint = std::fmin(hit.Joint, DistanceToRay(x, y, side == 0 ? ArchJoints[0] : ArchJoints[ArchStones]));
    return hit;
}

const Rgb StonePalette[] = {
    Rgb255(126, 116, 104), Rgb255(146, 130, 106), Rgb255(108, 106, 106), Rgb255(122, 100, 82),
    Rgb255(138, 116, 104), Rgb255(100, 94, 88),   Rgb255(132, 122, 110), Rgb255(116, 108, 98),
};

Rgb StoneColour(uint32_t id, float x, float y) {
    const uint32_t h = Hash(int32_t(id), 3, 0x570E);
    Rgb base = StonePalette[h % std::size(StonePalette)] * (0.84f + 0.32f * HashUnit(int32_t(id), 5, 0x570E));
    // Each stone has its own cloudy pattern, grain and small pits.
    const float seed = float(id % 97) * 13.7f;
    const float cloud = Fractal(x * 0.09f + seed, y * 0.09f, 11, 4);
    const float grain = ValueNoise(x * 2.6f, y * 2.6f, 12);
    const CellSample pits = Cellular(x * 0.9f, y * 0.9f, 13);
    const float pit = pits.F1 < 0.11f && HashUnit(pits.CellX, pits.CellY, 14) < 0.2f ? 0.86f : 1.0f;
    const float detail = Fractal(x * 0.6f + seed, y * 0.6f, 16, 4);
    base = base * (0.74f + 0.5f * cloud) * (0.78f + 0.44f * detail) * (0.9f + 0.2f * grain) * pit;
    const float warm = Fractal(x * 0.05f + 40, y * 0.05f, 15, 3);
    return Mix(base, base * Rgb{1.08f, 0.98f, 0.86f}, warm);
}

Rgb MortarColour(float x, float y) {
    const float n = Fractal(x * 1.3f, y * 1.3f, 21, 3);
    return Rgb255(88, 82, 74) * (0.75f + 0.4f * n);
}

// The stone face at (x, y): joints warped a little so no edge is ruler-straight.
Rgb SurroundAt(float x, float y, const std::vector<Course>& courses) {
    const float wx = x + (Fractal(x * 0.11f, y * 0.11f, 31, 3) - 0.5f) * 2.6f;
    const float wy = y + (Fractal(x * 0.11f, y * 0.11f, 32, 3) - 0.5f) * 2.6f;
    const StoneHit hit = SurroundStone(wx, wy, courses);
    const float mortar = 0.5f + 0.35f * ValueNoise(x * 0.7f, y * 0.7f, 33);
    Rgb colour;
    if (hit.Joint < mortar) {
        // Recessed: shaded where it meets the stones.
        colour = MortarColour(x, y) * (0.7f + 0.3f * SmoothStep(0, mortar, mortar - hit.Joint));
    } else {
        // Each face bulges a little and its arrises are rounded.
        const float arris = SmoothStep(mortar, mortar + 1.6f, hit.Joint);
        const float bulge = SmoothStep(mortar, mortar + 7, hit.Joint);
        colour = StoneColour(hit.Id, x, y) * (0.66f + 0.22f * arris + 0.12f * bulge);
    }
    // The corners of the opening are worn a little darker.
    if (y < OpeningTop + 1.5f && std::fabs(x) > OpeningHalfWidth - 1.5f)
        colour = colour * (0.8f + 0.2f * SmoothStep(0, 1.5f, std::fabs(x) - OpeningHalfWidth));
    if (y > OpeningTop - 1.5f && std::fabs(x) < OpeningHalfWidth + 1.5f)
        colour = colour * (0.8f + 0.2f * SmoothStep(0, 1.5f, y - OpeningTop));
    // Smoke has stained the arch above the opening.
    const float ex = x / 52, ey = (y - OpeningTop) / 22;
    const float smoke = Clamp01(1 - std::sqrt(ex * ex + ey * ey)) * (y > OpeningTop - 1 ? 1.0f : 0.0f);
    const float smokeNoise = Fractal(x * 0.15f, y * 0.25f, 34, 4);
    colour = colour * (1 - 0.8f * Clamp01(smoke * 1.6f * (0.5f + smokeNoise)));
    // The mantel shades the top courses; the hearth meets the bottom ones.
    colour = colour * (1 - 0.45f * SmoothStep(134, SurroundTop, y));
    colour = colour * (1 - 0.25f * SmoothStep(SurroundBottom + 6, SurroundBottom, y));
    return colour;
}

}  // namespace

Picture StoneSurround() {
    const std::vector<Course> courses = PillarCourses();
    Picture picture(1024, 512);
    picture.Fill([&](float u, float v) {
        const float x = SurroundLeft + (SurroundRight - SurroundLeft) * u;
        const float y = SurroundTop - (SurroundTop - SurroundBottom) * v;
        return SurroundAt(x, y, courses);
    });
    return picture;
}

Picture HearthSlab() {
    // Three slabs side by side; the middle one lies before the opening.
    const float joints[] = {HearthLeft, -58, 58, HearthRight};
    Picture picture(1024, 256);
    picture.Fill([&](float u, float v) {
        const float x = HearthLeft + (HearthRight - HearthLeft) * u;
        const bool top = v < 0.75f;
        // Top: z from the wall (v = 0) to the front edge; front: depth below the top edge.
        const float z = top ? WallZ + (HearthFront - WallZ) * (v / 0.75f) : HearthFront;
        const float below = top ? 0 : (v - 0.75f) / 0.25f * 16;
        const float wx = x + (Fractal(x * 0.2f, z * 0.2f + below, 41, 2) - 0.5f) * 1.2f;
        int slab = 0;
        while (slab + 2 < int(std::size(joints)) && wx >= joints[slab + 1]) ++slab;
        const float joint = std::fmin(wx - joints[slab], joints[slab + 1] - wx);
        const float sx = x + float(slab) * 71, sy = top ? z : z + below;
        Rgb colour = Rgb255(170, 158, 140) * (0.92f + 0.12f * HashUnit(slab, 1, 42));
        colour = colour * (0.82f + 0.3f * Fractal(sx * 0.06f, sy * 0.06f, 43, 4)) * (0.9f + 0.18f * ValueNoise(sx * 2.2f, sy * 2.2f, 44));
        // Faint darker veins.
        const float vein = std::fabs(Fractal(sx * 0.04f, sy * 0.09f, 45, 4) - 0.5f);
        colour = colour * (0.86f + 0.14f * SmoothStep(0.0f, 0.05f, vein));
        if (joint < 0.6f) colour = Rgb255(92, 84, 74) * (0.8f + 0.3f * ValueNoise(x, z + below, 46));
        else colour = colour * (0.7f + 0.3f * SmoothStep(0.6f, 2.2f, joint));
        if (top) {
            // Ash has drifted out of the firebox onto the middle slab, and the
            // surround shades the strip behind its front face.
            const float ax = x / 62, az = z / 16;
            const float ash = Clamp01(1 - std::sqrt(ax * ax + az * az)) * Fractal(x * 0.3f, z * 0.3f, 47, 3);
            colour = Mix(colour, Rgb255(150, 146, 140), Clamp01(ash * 1.6f));
            colour = colour * (1 - 0.5f * SmoothStep(4, SurroundZ, z));
            // The rounded front edge.
            colour = colour * (1 - 0.3f * SmoothStep(HearthFront - 2.5f, HearthFront, z));
        } else {
            colour = colour * (0.7f + 0.2f * SmoothStep(0, 2.5f, below)) * (1 - 0.25f * SmoothStep(4, 16, below));
        }
        return colour;
    });
    return picture;
}

Picture WallPlaster() {
    Picture picture(256, 256);
    picture.Fill([](float u, float v) {
        const float mottle = Fractal(u * 4, v * 4, 51, 4, 4, 4);
        const float grain = Fractal(u * 64, v * 64, 52, 2, 64, 64);
        return Rgb255(92, 78, 66) * (0.8f + 0.35f * mottle) * (0.9f + 0.16f * grain);
    });
    return picture;
}

}  // namespace calidor::artgen
