// The firebox's textures: its sooty brick walls, the ash on its floor and the
// glowing coals beneath the logs (see FireplaceTextures.h).
#include <cmath>

#include "FireplaceLayout.h"
#include "FireplaceTextures.h"
#include "Noise.h"

namespace calidor::artgen {

namespace {

using namespace layout;

constexpr float BrickCourse = 7.6f, BrickLength = 22, BrickMortar = 0.55f;

// A glow colour for a heat from 0 (dark coal) to 1 (yellow-white).
Rgb Glow(float heat) {
    const Rgb stops[] = {Rgb255(18, 12, 10), Rgb255(110, 22, 6), Rgb255(215, 80, 14), Rgb255(255, 160, 50),
                         Rgb255(255, 225, 140)};
    const float at = Clamp01(heat) * 4;
    const int i = at >= 4 ? 3 : int(at);
    return Mix(stops[i], stops[i + 1], at - float(i));
}

}  // namespace

Picture FireboxWalls() {
    const float side = std::sqrt((OpeningHalfWidth - BackHalfWidth) * (OpeningHalfWidth - BackHalfWidth) +
                                 FireboxBackZ * FireboxBackZ);
    const float total = 2 * side + 2 * BackHalfWidth;
    const float height = OpeningTop - SurroundBottom;
    Picture picture(1024, 512);
    picture.Fill([&](float u, float v) {
        const float s = u * total, h = height * (1 - v);
        const float fromCentre = s - total / 2;
        // Running bond, the joints a little irregular.
        const float ws = s + (ValueNoise(s * 0.3f, h * 0.3f, 61) - 0.5f) * 0.8f;
        const float wh = h + (ValueNoise(s * 0.3f, h * 0.3f, 62) - 0.5f) * 0.6f;
        const int course = int(std::floor(wh / BrickCourse));
        const float along = ws + (course % 2 != 0 ? BrickLength / 2 : 0);
        const int brick = int(std::floor(along / BrickLength));
        const float inCourse = wh - float(course) * BrickCourse, inBrick = along - float(brick) * BrickLength;
        const float joint = std::fmin(std::fmin(inCourse, BrickCourse - inCourse), std::fmin(inBrick, BrickLength - inBrick));
        const bool mortar = joint < BrickMortar;

        Rgb colour;
        if (mortar) {
            colour = Rgb255(96, 84, 74) * (0.75f + 0.35f * ValueNoise(s * 2, h * 2, 63));
        } else {
            const float tone = HashUnit(brick, course, 64), red = HashUnit(brick, course, 65);
            colour = Mix(Rgb255(150, 100, 72), Rgb255(132, 70, 48), red) * (0.72f + 0.38f * tone);
            colour = colour * (0.8f + 0.3f * Fractal(s * 0.8f, h * 0.8f, 66, 3)) * (0.9f + 0.15f * ValueNoise(s * 4, h * 4, 67));
            colour = colour * (0.7f + 0.3f * SmoothStep(BrickMortar, BrickMortar + 1.4f, joint));
        }
        // The heat of the fire keeps the bricks just behind it cleaner; above
        // it the smoke has blackened them, thickest over the fire, in streaks.
        const float cx = fromCentre / 34, ch = (h - 16) / 24;
        const float clean = Clamp01(1 - std::sqrt(cx * cx + ch * ch));
        const float centre = Clamp01(1 - std::fabs(fromCentre) / 80);
        const float streaks = Fractal(s * 0.22f, h * 0.035f, 68, 4);
        float soot = 0.12f + 0.95f * SmoothStep(4, 58, h) * (0.5f + 0.5f * centre);
        soot += (streaks - 0.5f) * 0.5f + (mortar ? 0.08f : 0.0f);
        soot *= 1 - 0.75f * clean;
        soot += 0.5f * SmoothStep(height - 12, height, h);  // the top rows serve the black ceiling
        colour = Mix(colour, Rgb255(22, 17, 14) * (0.8f + 0.4f * ValueNoise(s * 1.5f, h * 1.5f, 69)), Clamp01(soot) * 0.96f);
        // The corners where the walls meet gather shadow.
        const float corner = std::fmin(std::fabs(s - side), std::fabs(s - side - 2 * BackHalfWidth));
        colour = colour * (0.75f + 0.25f * SmoothStep(0, 3, corner));
        return colour;
    });
    return picture;
}

Picture AshBed() {
    Picture picture(256, 256);
    picture.Fill([](float u, float v) {
        const float powder = Fractal(u * 6, v * 6, 71, 5, 6, 6);
        Rgb colour = Rgb255(132, 126, 118) * (0.65f + 0.5f * powder);
        // Scattered bits of charcoal.
        const float wu = u + (Fractal(u * 16, v * 16, 77, 2, 16, 16) - 0.5f) * 0.03f;
        const float wv = v + (Fractal(u * 16, v * 16, 78, 2, 16, 16) - 0.5f) * 0.03f;
        const CellSample bits = Cellular(wu * 32, wv * 32, 72, 32, 32);
        if (bits.F1 < 0.12f + 0.22f * HashUnit(bits.CellX, bits.CellY, 73) && HashUnit(bits.CellX, bits.CellY, 74) < 0.4f)
            colour = Rgb255(30, 26, 24) * (0.8f + 0.5f * ValueNoise(u * 96, v * 96, 75, 96, 96));
        // A few dull embers.
        if (bits.F1 < 0.12f && HashUnit(bits.CellX, bits.CellY, 76) < 0.06f) colour = Glow(0.35f);
        return colour;
    });
    return picture;
}

Picture EmberBed() {
    Picture picture(256, 256);
    picture.Fill([](float u, float v) {
        const float warpU = (Fractal(u * 8, v * 8, 81, 3, 8, 8) - 0.5f) * 0.04f;
        const float warpV = (Fractal(u * 8, v * 8, 82, 3, 8, 8) - 0.5f) * 0.04f;
        const CellSample coal = Cellular((u + warpU) * 12, (v + warpV) * 12, 83, 12, 12);
        const float glowOfCoal = HashUnit(coal.CellX, coal.CellY, 84);
        const float crack = SmoothStep(0.14f, 0.0f, coal.F2 - coal.F1);
        const float surface = Fractal(u * 48, v * 48, 85, 3, 48, 48);
        // Some coals glow through, the rest are dark with glowing seams.
        float heat = glowOfCoal > 0.7f ? 0.25f + 0.35f * surface * glowOfCoal : 0.06f * surface;
        heat = std::fmax(heat, crack * (0.3f + 0.4f * glowOfCoal));
        return Glow(heat * (0.7f + 0.4f * Fractal(u * 3, v * 3, 86, 2, 3, 3)));
    });
    return picture;
}

}  // namespace calidor::artgen
