// The art generator's noise toolkit: a seeded random generator, lattice value
// noise (optionally periodic, for textures that tile or wrap round a log),
// fractal sums of it and cellular noise. The arithmetic is integer hashing plus
// float +, -, *, / and floor only, so every build of the generator makes the
// same numbers.
#pragma once

#include <cstdint>

namespace calidor::artgen {

// A small 64-bit generator (splitmix64): the same seed gives the same sequence.
class Random {
public:
    explicit Random(uint64_t seed) : FState(seed) {}
    uint32_t Next();
    float Unit();                       // [0, 1)
    float Range(float low, float high); // [low, high)

private:
    uint64_t FState;
};

// A well-mixed 32-bit hash of a lattice point and a seed.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed);
// The same hash as a float in [0, 1).
float HashUnit(int32_t x, int32_t y, uint32_t seed);

// Smooth value noise in [0, 1] with one lattice cell per unit. A period > 0
// makes it repeat every that many units along its axis.
float ValueNoise(float x, float y, uint32_t seed, int32_t periodX = 0, int32_t periodY = 0);

// `octaves` layers of value noise, each of twice the frequency and half the
// weight of the one before, scaled back to [0, 1]. The periods (if any) are
// those of the first octave.
float Fractal(float x, float y, uint32_t seed, int octaves, int32_t periodX = 0, int32_t periodY = 0);

// Cellular noise: one random feature point per lattice cell; the distances to
// the nearest (F1) and second nearest (F2) point and the nearest point's cell.
struct CellSample {
    float F1 = 0, F2 = 0;
    int32_t CellX = 0, CellY = 0;
};
CellSample Cellular(float x, float y, uint32_t seed, int32_t periodX = 0, int32_t periodY = 0);

float Clamp01(float v);
float Lerp(float a, float b, float t);
// 0 below edge0, 1 above edge1, a smooth cubic between.
float SmoothStep(float edge0, float edge1, float x);

// sin and cos by polynomials (libm's results may differ between builds).
float Sin(float radians);
float Cos(float radians);
inline constexpr float Pi = 3.14159265358979f;

}  // namespace calidor::artgen
