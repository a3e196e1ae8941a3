// Helpers of the flame tests: scripted and counting random sources, pixel
// byte access, and a plain, rule-by-rule flame step to hold the fast one against.
#pragma once

#include "fire/FlameClasses.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace calidor::test {

// Answers every draw through a function of n, so a test fixes the flicker
// and the cold gap.
class ScriptedRandom : public FlameRandom {
public:
    explicit ScriptedRandom(std::function<int32_t(int32_t)> answer) : answer_(std::move(answer)) {}
    int32_t Random(int32_t n) override { return answer_(n); }

private:
    std::function<int32_t(int32_t)> answer_;
};

// The default generator, counting its draws and checking each against its
// range (a draw outside 0..n-1 would break the flame's bounds).
class CountingRandom : public FlameRandom {
public:
    explicit CountingRandom(uint64_t seed, int64_t* draws, bool* outOfRange)
        : inner_(seed), draws_(draws), outOfRange_(outOfRange) {}
    int32_t Random(int32_t n) override {
        const int32_t v = inner_.Random(n);
        ++*draws_;
        if (n > 0 ? (v < 0 || v >= n) : v != 0) *outOfRange_ = true;
        return v;
    }

private:
    FastFlameRandom inner_;
    int64_t* draws_;
    bool* outOfRange_;
};

// A pixel's bytes as (R, G, B, A), from its memory order B, G, R, A.
inline std::array<int, 4> Rgba(TFlame2D::Pixel p) {
    uint8_t b[4];
    std::memcpy(b, &p, 4);
    return {b[2], b[1], b[0], b[3]};
}

// Byte k of a pixel in memory order.
inline int ByteAt(TFlame2D::Pixel p, int k) {
    uint8_t b[4];
    std::memcpy(b, &p, 4);
    return b[k];
}

// The flame step read literally from its rules: truncating division, every
// phase and row order spelt out, no clamping of the width or the decay.
class ReferenceFlame {
public:
    static constexpr int32_t W = 256, H = 256;

    explicit ReferenceFlame(std::unique_ptr<FlameRandom> random)
        : random_(std::move(random)), cells_(W * H, 0), hot_(W) {
        std::memset(hot_.data(), 25, hot_.size() * sizeof(int32_t));
    }

    int32_t FlameWidth = 254;
    int32_t FlameDecay = 2;
    int32_t HotJitter = 100;

    void SetFlameWidth(int32_t w) {
        FlameWidth = w;
        std::fill(cells_.begin(), cells_.end(), 0);
    }
    const std::vector<int32_t>& Cells() const { return cells_; }
    const std::vector<int32_t>& HotLine() const { return hot_; }

    void Step() {
        const int32_t L = (W - FlameWidth) / 2, R = W - L;
        for (int32_t i = L; i <= R; ++i) {
            hot_[i] += 4 * (random_->Random(2 * HotJitter + 1) - HotJitter);
            if (hot_[i] < 0) hot_[i] = 0;
            if (hot_[i] > 1024) hot_[i] = 1024;
        }
        const int32_t g0 = L + random_->Random(R - L);
        int32_t g1 = g0 + random_->Random(12);
        if (g1 > R) g1 = R;
        for (int32_t i = g0; i <= g1; ++i) hot_[i] = 0;

        int32_t* fed = Row(H - 7);
        fed[L] = 0;
        fed[R] = 0;
        for (int32_t i = L + 1; i <= R - 1; ++i) fed[i] = (hot_[i] + fed[i] + hot_[i - 1] + hot_[i + 1]) / 4;

        for (int32_t n = H - 7; n >= 1; --n) {
            const int32_t* src = Row(n);
            int32_t* dst = Row(n - 1);
            dst[L] = 0;
            dst[R] = 0;
            for (int32_t i = L + 1; i <= R - 1; ++i) {
                int32_t v = (src[i] + src[i - 1] + src[i + 1] + dst[i]) / 4;
                if (v >= FlameDecay) v -= FlameDecay;
                dst[i] = v;
            }
        }
        for (int32_t r = H - 8; r <= H - 2; ++r) {
            const int32_t* src = Row(r);
            int32_t* dst = Row(r + 1);
            dst[L] = 0;
            dst[R] = 0;
            for (int32_t i = L + 1; i <= R - 1; ++i) dst[i] = ((src[i] + src[i - 1] + src[i + 1] + dst[i]) / 45) * 10;
        }
    }

private:
    int32_t* Row(int32_t r) { return cells_.data() + r * W; }

    std::unique_ptr<FlameRandom> random_;
    std::vector<int32_t> cells_;
    std::vector<int32_t> hot_;
};

// The field's cells and source line as vectors, to compare with the reference.
inline std::vector<int32_t> CellsOf(const TFlame2D& flame) {
    return {flame.Row(0), flame.Row(0) + flame.Width() * flame.Height()};
}
inline std::vector<int32_t> HotLineOf(const TFlame2D& flame) {
    return {flame.HotLine(), flame.HotLine() + flame.Width()};
}

}  // namespace calidor::test
