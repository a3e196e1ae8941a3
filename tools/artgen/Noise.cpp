// The noise toolkit (see Noise.h).
#include "Noise.h"

#include <cmath>

namespace calidor::artgen {

// Adds a fixed increment to the 64-bit state, mixes the sum with two xor-shift-multiply rounds and
// a final xor-shift, and returns only the upper 32 bits of the result.
uint32_t Random::Next() {
    FState += 0x9E3779B97F4A7C15ull;
    uint64_t z = FState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 32);
}

// Keeps the top 24 bits of Next and scales them by 2^-24. Any 24-bit integer is exact in a float,
// so the largest result is 1 - 2^-24 and never rounds up to 1.
float Random::Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float low, float high) { return low + (high - low) * Unit(); }


// The seed and each coordinate are multiplied by their own odd constant and xored together. The
// shift-and-multiply rounds that follow let every input bit affect every output bit.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float HashUnit(int32_t x, int32_t y, uint32_t seed) { return float(Hash(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

namespace {

// C++ % keeps the sign of the dividend: Wrap(-1, 4) gives -1 % 4 = -1, which is corrected to 3. A
// period of 0 or less returns the index unchanged, so the noise never repeats.
int32_t Wrap(int32_t i, int32_t period) {
    if (period <= 0) return i;
    const int32_t m = i % period;
    return m < 0 ? m + period : m;
}

// The cubic 3t^2 - 2t^3 has zero slope at 0 and 1, so neighbouring cells meet without a crease.
float Fade(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

float ValueNoise(float x, float y, uint32_t seed, int32_t periodX, int32_t periodY) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    const float tx = Fade(x - fx), ty = Fade(y - fy);
    // Only the lattice corners are wrapped, not the position. With period 4, x = 3.5 blends
    // corners 3 and 0.
    const int32_t x0 = Wrap(ix, periodX), x1 = Wrap(ix + 1, periodX);
    const int32_t y0 = Wrap(iy, periodY), y1 = Wrap(iy + 1, periodY);
    const float a = Lerp(HashUnit(x0, y0, seed), HashUnit(x1, y0, seed), tx);
    const float b = Lerp(HashUnit(x0, y1, seed), HashUnit(x1, y1, seed), tx);
    return Lerp(a, b, ty);
}

float Fractal(float x, float y, uint32_t seed, int octaves, int32_t periodX, int32_t periodY) {
    float sum = 0, weight = 1, total = 0, scale = 1;
    for (int o = 0; o < octaves; ++o) {
        // Octave o samples at 2^o times the frequency with its period scaled by the same factor
        // (period 4 becomes 16 at octave 2), so all octaves repeat together. Offsetting the seed
        // by 101 per octave keeps the layers unrelated.
        sum += weight * ValueNoise(x * scale, y * scale, seed + uint32_t(o) * 101u, periodX * int32_t(scale),
                                   periodY * int32_t(scale));
        total += weight;
        weight *= 0.5f;
        scale *= 2.0f;
    }
    // Dividing by the summed weights (1 + 0.5 + 0.25 + ...) brings the result back into [0, 1].
    return sum / total;
}

CellSample Cellular(float x, float y, uint32_t seed, int32_t periodX, int32_t periodY) {
    const int32_t ix = int32_t(std::floor(x)), iy = int32_t(std::floor(y));
    CellSample best;
    best.F1 = best.F2 = 1e9f;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t cx = ix + dx, cy = iy + dy;
            const int32_t hx = Wrap(cx, periodX), hy = Wrap(cy, periodY);
            // The feature point's offset inside the cell comes from the wrapped cell index, but
            // its position uses the unwrapped one, so a tiled copy lies a whole period away.
            const float px = float(cx) + HashUnit(hx, hy, seed);
            const float py = float(cy) + HashUnit(hx, hy, seed ^ 0x5BD1E995u);
            const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            // A new nearest point pushes the old nearest into F2.
            if (d < best.F1) {
                best.F2 = best.F1;
                best.F1 = d;
                best.CellX = hx;
                best.CellY = hy;
            } else if (d < best.F2) {
                best.F2 = d;
            }
        }
    }
    return best;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

float SmoothStep(float edge0, float edge1, float x) {
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

float Sin(float radians) {
    // Reduce to [-pi, pi], then to [-pi/2, pi/2], then a Taylor series.
    float x = radians - 2.0f * Pi * std::floor((radians + Pi) / (2.0f * Pi));
    // Uses sin(pi - x) = sin x to fold x into [-pi/2, pi/2].
    if (x > Pi / 2) x = Pi - x;
    if (x < -Pi / 2) x = -Pi - x;
    const float x2 = x * x;
    // The Taylor series up to x^9, in nested form.
    return x * (1.0f - x2 / 6.0f * (1.0f - x2 / 20.0f * (1.0f - x2 / 42.0f * (1.0f - x2 / 72.0f))));
}

float Cos(float radians) { return Sin(radians + Pi / 2); }

}  // namespace calidor::artgen
