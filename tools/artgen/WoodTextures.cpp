// The wood: the oak mantel and the logs' bark, end grain and split faces
// (see FireplaceTextures.h).
#include <cmath>

#include "FireplaceLayout.h"
#include "FireplaceTextures.h"
#include "Noise.h"

namespace calidor::artgen {

namespace {

using namespace layout;

// Growth rings seen on a sawn face: r is the distance from the tree's heart.
float Latewood(float r, float spacing) {
    const float ring = r / spacing - std::floor(r / spacing);
    return SmoothStep(0.55f, 0.8f, ring) * SmoothStep(1.0f, 0.85f, ring);
}

// The oak beam at (x, y, z) of its surface.
Rgb Oak(float x, float y, float z) {
    // The heart runs along the beam, above and behind it.
    const float dy = y - (MantelTop + 9), dz = z - 2;
    float r = std::sqrt(dy * dy + dz * dz);
    r += 2.2f * Fractal(x * 0.015f, r * 0.08f, 91, 3);
    // Two knots on the front face swirl the grain round them.
    const float knots[][2] = {{-63, 156}, {47, 158.5f}};
    float knot = 0;
    for (const auto& k : knots) {
        const float kx = (x - k[0]) / 1.4f, ky = (y - k[1]) / 0.9f;
        const float d2 = kx * kx + ky * ky;
        r += 2.5f / (1 + d2 * 0.5f);
        knot = std::fmax(knot, 1 / (1 + d2 * 4));
    }
    const float late = Latewood(r, 1.1f);
    const float fibre = ValueNoise(x * 0.25f, (y + z) * 7, 92);
    Rgb colour = Mix(Rgb255(116, 78, 47), Rgb255(64, 40, 25), 0.75f * late);
    colour = colour * (0.86f + 0.2f * fibre) * (0.85f + 0.25f * Fractal(x * 0.05f, (y + z) * 0.3f, 93, 3));
    return Mix(colour, Rgb255(52, 32, 20), 0.8f * SmoothStep(0.3f, 0.9f, knot));
}

// Bark once round a log: a is the place along the log (0..1), f the way round
// (0..1, the fire-facing side at 0.5).
Rgb Bark(float a, float f) {
    // Thick plates of bark split by deep fissures running along the log.
    const float warp = (Fractal(a * 4, f * 8, 100, 3, 0, 8) - 0.5f) * 0.6f;
    const float plates = Fractal(a * 4 + warp, f * 18, 101, 4, 0, 18);
    const float ridge = std::fabs(2 * plates - 1);
    const float fissure = SmoothStep(0.3f, 0.06f, ridge);
    const float tone = Fractal(a * 10, f * 10, 102, 3, 0, 10);
    const float rough = Fractal(a * 200, f * 64, 103, 2, 0, 64);
    Rgb colour = Mix(Rgb255(88, 72, 58), Rgb255(118, 108, 96), SmoothStep(0.55f, 0.8f, tone));
    // The plates stand out: lighter on their backs, darker into the furrows.
    colour = colour * (0.75f + 0.45f * rough) * (0.6f + 0.5f * SmoothStep(0.1f, 0.7f, ridge));
    colour = Mix(colour, Rgb255(20, 15, 12), fissure);
    // Charred where it faces the fire, most in the middle of the log: black
    // and crazed into small blocks whose seams glow, scorched brown round it.
    const float middle = 1 - (2 * a - 1) * (2 * a - 1);
    const float around = SmoothStep(0.14f, 0.38f, f) * SmoothStep(0.86f, 0.62f, f);
    const float charNoise = Fractal(a * 8, f * 8, 104, 3, 0, 8);
    const float charred = Clamp01(around * (0.6f + 0.45f * middle) + (charNoise - 0.5f) * 0.7f);
    const CellSample blocks = Cellular(a * 30, f * 16, 105, 0, 16);
    const float seam = SmoothStep(0.1f, 0.0f, blocks.F2 - blocks.F1);
    const float sheen = HashUnit(blocks.CellX, blocks.CellY, 106);
    Rgb coal = Rgb255(20, 17, 15) * (0.7f + 0.8f * sheen * SmoothStep(0.0f, 0.5f, blocks.F2 - blocks.F1));
    coal = Mix(coal, Rgb255(8, 6, 5), seam);
    coal = Mix(coal, Rgb255(170, 44, 8), seam * SmoothStep(0.6f, 0.95f, charred) * SmoothStep(0.2f, 0.7f, middle));
    colour = Mix(colour, Rgb255(48, 34, 24) * (0.8f + 0.4f * rough), SmoothStep(0.1f, 0.4f, charred));
    return Mix(colour, coal, SmoothStep(0.35f, 0.62f, charred));
}

// A sawn end of a log: p, q from -1 to 1 across the disc; bark beyond 0.86.
Rgb EndGrain(float p, float q, uint32_t seed) {
    const float px = p - 0.07f * (HashUnit(1, 1, seed) - 0.5f), qy = q - 0.07f * (HashUnit(2, 2, seed) - 0.5f);
    const float r = std::sqrt(px * px + qy * qy);
    const float wobble = 0.03f * (Fractal(p * 3 + 10, q * 3, seed, 3) - 0.5f);
    const float rr = r + wobble;
    if (rr > 0.86f) return Bark(HashUnit(int32_t(p * 50), int32_t(q * 50), seed) * 0.2f, 0.1f) * 0.7f;
    const float late = Latewood(rr, 0.07f);
    Rgb colour = Mix(Rgb255(214, 176, 124), Rgb255(168, 120, 76), 0.8f * late);
    colour = colour * (0.85f + 0.2f * Fractal(p * 6, q * 6, seed + 1, 3));
    // The outer rings are darker sapwood, a thin pale cambium next to the bark.
    colour = colour * (1 - 0.25f * SmoothStep(0.6f, 0.84f, rr));
    // Drying has opened a few checks from the heart outwards.
    for (int k = 0; k < 2; ++k) {
        const float angle = 2 * Pi * HashUnit(k, 7, seed);
        const float ax = Cos(angle), ay = Sin(angle);
        const float along = px * ax + qy * ay;
        const float across = std::fabs(-px * ay + qy * ax + 0.03f * (ValueNoise(along * 12, float(k), seed + 3) - 0.5f));
        const float reach = 0.45f + 0.4f * HashUnit(k, 8, seed);
        const float width = 0.022f * (1 - along / reach) * (along / reach) * 4 * (0.5f + HashUnit(k, 9, seed));
        if (along > 0.0f && along < reach && across < width) colour = colour * 0.35f;
    }
    // Smoke has darkened the cut, most at its rim.
    return colour * (1 - 0.35f * SmoothStep(0.45f, 0.86f, rr)) * (0.9f + 0.1f * ValueNoise(p * 40, q * 40, seed + 2));
}

// The split face of a log: a along it, w across it (0..1).
Rgb SplitFace(float a, float w) {
    const float streak = Fractal(a * 3, w * 30, 111, 4);
    const float fibre = ValueNoise(a * 40, w * 160, 112);
    Rgb colour = Mix(Rgb255(200, 158, 108), Rgb255(150, 106, 66), SmoothStep(0.4f, 0.7f, streak));
    colour = colour * (0.85f + 0.2f * fibre);
    // Scorched towards its edges and in patches.
    const float scorch = Clamp01(SmoothStep(0.3f, 0.0f, std::fmin(w, 1 - w)) + (Fractal(a * 6, w * 4, 113, 3) - 0.55f) * 1.5f);
    return Mix(colour, Rgb255(38, 28, 22), scorch * 0.85f);
}

}  // namespace

Picture MantelWood() {
    Picture picture(1024, 256);
    picture.Fill([](float u, float v) {
        const float x = MantelLeft + (MantelRight - MantelLeft) * u;
        if (v < 0.5f) {
            const float y = MantelTop - (MantelTop - MantelBottom) * (v / 0.5f);
            // The arrises are worn darker.
            const float edge = std::fmin(MantelTop - y, y - MantelBottom);
            return Oak(x, y, MantelFront) * (0.7f + 0.3f * SmoothStep(0, 1.2f, edge));
        }
        const float z = MantelFront - (MantelFront - WallZ) * ((v - 0.5f) / 0.5f);
        // Underneath, towards the wall, the shelf lies in its own shadow.
        return Oak(x, MantelBottom, z) * (0.7f + 0.3f * SmoothStep(0, 1.2f, MantelFront - z)) *
               (1 - 0.4f * SmoothStep(MantelFront - 10, WallZ, z));
    });
    return picture;
}

Picture LogAtlas() {
    using namespace logatlas;
    Picture picture(1024, 512);
    picture.Fill([](float u, float v) {
        const float t = 1 - v;  // texture coordinate, 0 at the bottom
        if (t >= BarkV0) return Bark(u, (t - BarkV0) / (BarkV1 - BarkV0));
        const float w = t / LowerV1;
        for (int k = 0; k < 2; ++k)
            if (u >= EndGrainU0[k] && u < EndGrainU0[k] + 0.25f)
                return EndGrain((u - EndGrainU0[k]) / 0.125f - 1, w * 2 - 1, 131 + uint32_t(k) * 7);
        return SplitFace((u - SplitU0) / (SplitU1 - SplitU0), w);
    });
    return picture;
}

}  // namespace calidor::artgen
