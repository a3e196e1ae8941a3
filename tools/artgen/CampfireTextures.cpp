// The campfire's textures (see CampfireTextures.h).
#include "CampfireTextures.h"

#include <cmath>

#include "CampfireLayout.h"
#include "Noise.h"

namespace calidor::artgen {

namespace {

using namespace campfire;

Rgb Grey(float level) { return {level, level, level}; }

// A smooth hump: 1 at 0, falling to 0 at -1 and 1 and staying there.
float Bump(float x) {
    const float t = SmoothStep(1, 0, std::fabs(x));
    return t * t;
}

// --- the sky ---

// The height of the tree line at a place across the sky (sky units), made of
// fir trees of random heights, each a narrow cone with ragged tiers of
// branches, over a low mass of undergrowth and far trees.
float TreeLine(float x) {
    const float spacing = 38;
    const float cell = std::floor(x / spacing);
    float top = HorizonOnSky + 30 + 45 * Fractal(x * 0.012f, 0.5f, 301, 4);
    for (int k = -3; k <= 3; ++k) {
        const float c = cell + float(k);
        if (HashUnit(int32_t(c), 0, 302) < 0.15f) continue;  // a gap in the trees
        const float centre = (c + 0.2f + 0.6f * HashUnit(int32_t(c), 1, 302)) * spacing;
        const float height = 110 + 230 * HashUnit(int32_t(c), 2, 302) * HashUnit(int32_t(c), 3, 302);
        const float halfWidth = height * (0.2f + 0.08f * HashUnit(int32_t(c), 4, 302));
        const float d = std::fabs(x - centre);
        if (d > halfWidth) continue;
        // Tiers of branches: along the cone's edge the outline steps in under
        // each tier, ragged with twigs.
        const float t = d / halfWidth;
        const float tier = height / (5 + 3 * HashUnit(int32_t(c), 5, 302));
        const float cone = height * (1 - t);
        const float step = tier * 0.55f * t * (0.6f + 0.4f * Fractal(x * 0.3f, c, 303, 2));
        const float crown = HorizonOnSky + cone - step * (1 - std::fabs(2 * (cone / tier - std::floor(cone / tier)) - 1));
        top = std::fmax(top, crown);
    }
    return top;
}

Rgb SkyAt(float u, float v) {
    const float x = (u - 0.5f) * 2 * SkyHalfWidth;
    const float y = SkyTop - v * (SkyTop - SkyBottom);
    const float trees = TreeLine(x);
    if (y < trees) {
        // The trees, nearly black, a touch of blue in their outline's glow.
        const float edge = SmoothStep(6, 0, trees - y);
        return Rgb255(5, 6, 9) + Rgb255(6, 8, 14) * edge;
    }
    const float height = Clamp01((y - HorizonOnSky) / (SkyTop - HorizonOnSky));
    // Deep blue overhead, lighter and a little greener towards the horizon.
    Rgb sky = Mix(Rgb255(30, 38, 62), Rgb255(6, 9, 22), std::sqrt(height));
    sky = sky * (0.92f + 0.16f * Fractal(u * 6, v * 3, 303, 3));
    // A faint band of the galaxy across the sky.
    const float band = Bump((v - 0.28f - 0.35f * (u - 0.5f)) / 0.14f);
    const float haze = band * (0.5f + 0.8f * Fractal(u * 20, v * 10, 304, 4));
    sky = sky + Rgb255(16, 18, 26) * haze;
    // Stars: one in some cells of a grid, more of them in the band.
    const float density = 0.22f + 0.4f * band;
    for (const float scale : {180.0f, 420.0f}) {
        const CellSample star = Cellular(u * scale, v * scale * 0.5f, scale > 200 ? 306u : 305u);
        const float chance = HashUnit(star.CellX, star.CellY, 307);
        if (chance > density) continue;
        const float h = HashUnit(star.CellX, star.CellY, 308);
        const float brightness = h * h * h * (scale > 200 ? 0.5f : 1.0f);
        const float glow = Bump(star.F1 / (0.09f + 0.18f * brightness));
        const float tint = HashUnit(star.CellX, star.CellY, 309);
        const Rgb colour = tint < 0.3f ? Rgb{1.0f, 0.9f, 0.75f} : tint > 0.8f ? Rgb{0.75f, 0.85f, 1.0f} : Rgb{1, 1, 1};
        sky = sky + colour * (glow * (0.25f + 0.75f * brightness) * SmoothStep(0.0f, 0.08f, height));
    }
    return sky;
}

// --- the ground ---

Rgb FloorAt(float u, float v) {
    const float mottle = Fractal(u * 4, v * 4, 311, 4, 4, 4);
    const float fine = Fractal(u * 48, v * 48, 312, 3, 48, 48);
    Rgb earth = Mix(Rgb255(70, 54, 40), Rgb255(96, 78, 58), mottle) * (0.8f + 0.35f * fine);
    // Patches of dry grass, streaked by its blades.
    const float patch = SmoothStep(0.5f, 0.7f, Fractal(u * 3 + 7, v * 3, 313, 4, 3, 3));
    const float blades = Fractal(u * 90, v * 18, 314, 2, 90, 18);
    earth = Mix(earth, Rgb255(112, 104, 62) * (0.7f + 0.6f * blades), patch * 0.8f);
    // Fallen needles: short dark strokes.
    const float needles = SmoothStep(0.72f, 0.8f, Fractal(u * 64, v * 12, 315, 2, 64, 12));
    earth = Mix(earth, Rgb255(62, 40, 26), needles * 0.6f);
    // Pebbles with a lit top and a shadow below.
    const float wobble = 0.08f * (Fractal(u * 40, v * 40, 319, 2, 40, 40) - 0.5f);
    const CellSample pebble = Cellular(u * 24, v * 24, 316, 24, 24);
    if (HashUnit(pebble.CellX, pebble.CellY, 317) < 0.12f && pebble.F1 + wobble < 0.2f) {
        const float shade = 0.6f + 0.5f * HashUnit(pebble.CellX, pebble.CellY, 318);
        earth = Mix(earth, Grey(0.42f * shade) * Rgb{1.0f, 0.95f, 0.88f}, SmoothStep(0.2f, 0.12f, pebble.F1 + wobble));
    }
    return earth;
}

// --- the stones of the ring ---

Rgb StoneAt(float u, float v) {
    const float up = 1 - v;  // 0 at the stone's foot
    const float speckle = ValueNoise(u * 120, v * 60, 321, 120, 60);
    const float cloud = Fractal(u * 6, v * 3, 322, 4, 6, 0);
    Rgb stone = Mix(Rgb255(118, 112, 104), Rgb255(138, 118, 98), Fractal(u * 2, v, 323, 3, 2, 0));
    stone = stone * (0.75f + 0.45f * cloud) * (0.9f + 0.16f * speckle);
    // Soot on the side facing the fire (the middle of u), thickest at the top.
    const float facing = 0.5f + 0.5f * Cos(2 * Pi * (u - 0.5f));
    const float soot = SmoothStep(0.35f, 0.95f, facing) * (0.35f + 0.55f * up) * (0.7f + 0.5f * Fractal(u * 8, v * 4, 324, 3, 8, 0));
    stone = Mix(stone, Rgb255(26, 22, 20), Clamp01(soot));
    // Pale lichen on the side away from it.
    const float lichen = SmoothStep(0.62f, 0.7f, Fractal(u * 10, v * 5, 325, 4, 10, 0)) * SmoothStep(0.5f, 0.1f, facing);
    stone = Mix(stone, Rgb255(128, 130, 104), lichen * 0.4f);
    // Damp, darker earth where it sits in the ground.
    return stone * (0.6f + 0.4f * SmoothStep(0.0f, 0.25f, up));
}

// Distance from a sprite's middle, 0 there and 1 at its edge's middle.
float Radius(float u, float v) {
    const float x = 2 * u - 1, y = 2 * v - 1;
    return std::sqrt(x * x + y * y);
}

}  // namespace

Picture NightSky() {
    Picture picture(1024, 512);
    picture.Fill(SkyAt);
    return picture;
}

Picture ForestFloor() {
    Picture picture(256, 256);
    picture.Fill(FloorAt);
    return picture;
}

Picture RingStone() {
    Picture picture(256, 128);
    picture.Fill(StoneAt);
    return picture;
}

Picture SparkColour() {
    Picture picture(16, 16);
    picture.Fill([](float u, float v) { return Mix(Rgb255(255, 246, 200), Rgb255(255, 140, 30), Clamp01(Radius(u, v))); });
    return picture;
}

Picture SparkOpacity() {
    Picture picture(16, 16);
    picture.Fill([](float u, float v) {
        // A hot core in a faint halo.
        const float r = Radius(u, v);
        return Grey(Clamp01(Bump(r / 0.35f) + 0.45f * Bump(r / 0.95f)));
    });
    return picture;
}

Picture SmokeColour() {
    Picture picture(64, 64);
    picture.Fill([](float u, float v) { return Grey(0.3f + 0.2f * Fractal(u * 4, v * 4, 331, 4)) * Rgb{1.0f, 0.95f, 0.9f}; });
    return picture;
}

Picture SmokeOpacity() {
    Picture picture(64, 64);
    picture.Fill([](float u, float v) {
        // A ragged round cloud, thin at its rim.
        const float ragged = 0.25f * (Fractal(u * 5, v * 5, 332, 4) - 0.5f);
        const float body = SmoothStep(0.95f, 0.25f, Radius(u, v) + ragged);
        return Grey(body * (0.08f + 0.22f * Fractal(u * 8, v * 8, 333, 3)));
    });
    return picture;
}

Picture TongueColour() {
    Picture picture(128, 64);
    picture.Fill([](float u, float v) {
        const float up = 1 - v, across = std::fabs(2 * u - 1);
        // White-yellow at the root, through orange to red at the tip and rim.
        const float heat = Clamp01(1.1f - 0.9f * up - 0.5f * across);
        return Mix(Rgb255(200, 40, 8), Mix(Rgb255(255, 130, 20), Rgb255(255, 236, 170), SmoothStep(0.55f, 0.95f, heat)),
                   SmoothStep(0.1f, 0.6f, heat));
    });
    return picture;
}

Picture TongueOpacity() {
    Picture picture(128, 64);
    picture.Fill([](float u, float v) {
        const float up = 1 - v;
        // A drop drawn out upwards: widest low down, to a ragged point.
        const float width = 0.92f * std::sqrt(std::fmax(Sin(Pi * std::sqrt(Clamp01(up))), 0.0f));
        const float sway = 0.18f * (Fractal(up * 2, 0.5f, 341, 2) - 0.5f) * up;
        const float across = std::fabs(2 * u - 1 - sway);
        const float inside = SmoothStep(width, width * 0.55f, across);
        const float lick = 0.55f + 0.45f * Fractal(u * 3, up * 4, 342, 3);
        return Grey(Clamp01(inside * lick) * SmoothStep(0.0f, 0.2f, up) * SmoothStep(1.0f, 0.6f, up));
    });
    return picture;
}

}  // namespace calidor::artgen
