// The random source of the flame's source-line flicker and cold gaps: a small
// interface so that tests can script its sequence, and a fast default.
#pragma once

#include <cstdint>

namespace calidor {

class FlameRandom {
public:
    virtual ~FlameRandom() = default;
    // A uniform integer in 0..n-1; 0 when n <= 0.
    virtual int32_t Random(int32_t n) = 0;
};

// SplitMix64 with a multiply-shift range reduction. A step draws about 260
// numbers; the state only advances by an addition, so successive draws do not
// wait on each other's mixing. The reduction's bias is below n / 2^32, far
// under anything the flame could show.
class FastFlameRandom final : public FlameRandom {
public:
    // A seed drawn from the system's entropy source, so every run flickers anew.
    FastFlameRandom();
    explicit FastFlameRandom(uint64_t seed) : state_(seed) {}

    int32_t Random(int32_t n) override { return Range(Next32(), n); }

    uint32_t Next32() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    }

    // Maps a 32-bit draw onto 0..n-1 (0 for n <= 0).
    static int32_t Range(uint32_t draw, int32_t n) {
        if (n <= 0) return 0;
        return static_cast<int32_t>((static_cast<uint64_t>(draw) * static_cast<uint32_t>(n)) >> 32);
    }

private:
    uint64_t state_;
};

}  // namespace calidor
