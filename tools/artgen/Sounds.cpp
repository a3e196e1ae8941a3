// The fire's recordings, made from noise: every sound is built on a loop of
// fixed length, so that what runs past the end comes back in at the start.
// Continuous noise is filtered twice round the loop (the second pass starts
// from the state the first one ended in), events are written with their
// tails wrapped, and slow changes have a whole number of cycles per loop: the
// loop has no seam to hear. Everything is computed from one seeded generator
// in double precision and written as 16-bit PCM, so a run gives the same bytes.
#include "Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace calidor::artgen {

namespace {

constexpr int kRate = 22050;
constexpr double kPi = std::numbers::pi;

// SplitMix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return double(Next() >> 11) * 0x1.0p-53; }
    double Between(double low, double high) { return low + (high - low) * Uniform(); }
    // Evenly spread on a logarithmic scale, as pitches and loudness are heard.
    double LogBetween(double low, double high) { return low * std::pow(high / low, Uniform()); }
    double Noise() { return 2 * Uniform() - 1; }
    bool Chance(double p) { return Uniform() < p; }

private:
    uint64_t state_;
};

// A second-order filter section (the usual audio cookbook forms).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad Make(double b0, double b1, double b2, double a0, double a1, double a2) {
        return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    }
    // Band-pass with 0 dB at its centre; a resonance whose ring decays with
    // time constant tau has Q = pi f tau.
    static Biquad BandPass(double hz, double q) {
        double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q);
        return Make(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
    }
    static Biquad LowPass(double hz, double q = std::numbers::sqrt2 / 2) {
        double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad HighPass(double hz, double q = std::numbers::sqrt2 / 2) {
        double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    double Step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

using Signal = std::vector<double>;

// Filters a loop as if it had always been playing: a first pass round the
// loop settles the filter, the second one is kept.
void FilterLoop(Signal& signal, Biquad filter) {
    for (double x : signal) filter.Step(x);
    for (double& x : signal) x = filter.Step(x);
}

struct Stereo {
    Signal left, right;
    explicit Stereo(size_t frames) : left(frames, 0.0), right(frames, 0.0) {}
    size_t Frames() const { return left.size(); }

    // Adds a mono event at `start` times `gain`, wrapping round the loop,
    // placed by a pan of -1 (left) .. 1 (right) at constant power.
    void AddWrapped(const Signal& event, size_t start, double pan, double gain) {
        double angle = (pan + 1) * kPi / 4;
        double gainLeft = gain * std::cos(angle) * std::numbers::sqrt2;
        double gainRight = gain * std::sin(angle) * std::numbers::sqrt2;
        for (size_t i = 0; i < event.size(); ++i) {
            size_t at = (start + i) % Frames();
            left[at] += event[i] * gainLeft;
            right[at] += event[i] * gainRight;
        }
    }
    double Peak() const {
        double peak = 0;
        for (const Signal* s : {&left, &right})
            for (double x : *s) peak = std::max(peak, std::fabs(x));
        return peak;
    }
    double Rms() const {
        double sum = 0;
        for (const Signal* s : {&left, &right})
            for (double x : *s) sum += x * x;
        return std::sqrt(sum / double(2 * Frames()));
    }
    void Scale(double factor) {
        for (Signal* s : {&left, &right})
            for (double& x : *s) x *= factor;
    }
    // No DC: a gentle high-pass round the loop, then the exact mean taken off.
    void RemoveDc() {
        for (Signal* s : {&left, &right}) {
            FilterLoop(*s, Biquad::HighPass(25));
            double mean = 0;
            for (double x : *s) mean += x;
            mean /= double(s->size());
            for (double& x : *s) x -= mean;
        }
    }
};

// A burst of noise that dies away with time constant `tau` seconds.
Signal Burst(Random& random, double tau, double seconds) {
    Signal burst(size_t(seconds * kRate));
    for (size_t i = 0; i < burst.size(); ++i) burst[i] = random.Noise() * std::exp(-double(i) / (tau * kRate));
    return burst;
}

Signal Resonate(const Signal& input, double hz, double tau) {
    Biquad filter = Biquad::BandPass(hz, kPi * hz * tau);
    Signal out(input.size());
    for (size_t i = 0; i < input.size(); ++i) out[i] = filter.Step(input[i]);
    return out;
}

void Normalize(Signal& signal, double peak) {
    double top = 0;
    for (double x : signal) top = std::max(top, std::fabs(x));
    if (top > 0)
        for (double& x : signal) x *= peak / top;
}

// One snap of burning wood: a sharp tick of noise ringing in two or three
// resonances of the wood, over a short low pop.
Signal Snap(Random& random) {
    constexpr double kSeconds = 0.16;
    Signal tick = Burst(random, random.Between(0.00012, 0.0005), kSeconds);
    Signal snap(tick.size(), 0.0);
    int resonances = 2 + int(random.Chance(0.5));
    for (int r = 0; r < resonances; ++r) {
        double hz = random.LogBetween(1400, 6000);
        double tau = random.Between(0.003, 0.014);
        Signal ring = Resonate(tick, hz, tau);
        double gain = random.Between(0.5, 1.0);
        for (size_t i = 0; i < snap.size(); ++i) snap[i] += gain * ring[i];
    }
    Normalize(snap, 1.0);
    // The crack itself is broadband: some of the raw tick is heard too.
    for (size_t i = 0; i < snap.size(); ++i) snap[i] += 0.35 * tick[i];
    double popHz = random.Between(140, 420), popTau = random.Between(0.006, 0.02), popGain = random.Between(0.2, 0.45);
    for (size_t i = 0; i < snap.size(); ++i) {
        double t = double(i) / kRate;
        double attack = std::min(1.0, t / 0.0004);
        snap[i] += popGain * attack * std::exp(-t / popTau) * std::sin(2 * kPi * popHz * t);
    }
    Normalize(snap, 1.0);
    return snap;
}

// A tiny crackle: a very short tick in one high resonance.
Signal Crackle(Random& random) {
    Signal tick = Burst(random, random.Between(0.00004, 0.00025), 0.03);
    double hz = random.LogBetween(2500, 8500);
    double tau = random.Between(0.0008, 0.004);
    Signal crackle = Resonate(tick, hz, tau);
    for (size_t i = 0; i < crackle.size(); ++i) crackle[i] += 0.5 * tick[i];
    Normalize(crackle, 1.0);
    return crackle;
}

// Event times round a loop: irregular (exponential gaps, never closer than
// `minGap`), `perSecond` on average.
std::vector<size_t> EventTimes(Random& random, size_t frames, double perSecond, double minGap) {
    std::vector<size_t> times;
    double seconds = double(frames) / kRate;
    for (double t = random.Between(0, 1 / perSecond);;) {
        if (t >= seconds) break;
        times.push_back(size_t(t * kRate));
        t += std::max(minGap, -std::log(1 - random.Uniform()) / perSecond);
    }
    return times;
}

// A slow wavering of level with whole cycles per loop: `cycles` and
// `depths` pair up, each partial at a random phase.
Signal Wavering(Random& random, size_t frames, std::initializer_list<std::pair<int, double>> partials) {
    Signal level(frames, 1.0);
    for (auto [cycles, depth] : partials) {
        double phase = random.Between(0, 2 * kPi);
        for (size_t i = 0; i < frames; ++i)
            level[i] += depth * std::sin(2 * kPi * cycles * double(i) / double(frames) + phase);
    }
    return level;
}

// Noise filtered round the loop, scaled to RMS 1.
Signal LoopNoise(Random& random, size_t frames, std::initializer_list<Biquad> filters) {
    Signal noise(frames);
    for (double& x : noise) x = random.Noise();
    for (const Biquad& filter : filters) FilterLoop(noise, filter);
    double sum = 0;
    for (double x : noise) sum += x * x;
    double rms = std::sqrt(sum / double(frames));
    for (double& x : noise) x /= rms;
    return noise;
}

// The recording as a RIFF WAVE file: 16-bit PCM, rounded, at the given peak
// level (a fraction of full scale).
Asset WaveAsset(const char* name, Stereo& sound, double peak) {
    sound.RemoveDc();
    sound.Scale(peak / sound.Peak());
    const uint32_t frames = uint32_t(sound.Frames()), dataSize = frames * 4;
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
    };
    auto id = [&](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    id("RIFF");
    put(36 + dataSize, 4);
    id("WAVE");
    id("fmt ");
    put(16, 4);
    put(1, 2);            // PCM
    put(2, 2);            // stereo
    put(kRate, 4);
    put(kRate * 4, 4);    // bytes per second
    put(4, 2);            // block align
    put(16, 2);           // bits
    id("data");
    put(dataSize, 4);
    for (uint32_t i = 0; i < frames; ++i)
        for (double x : {sound.left[i], sound.right[i]})
            put(uint32_t(uint16_t(int16_t(std::lround(std::clamp(x, -1.0, 1.0) * 32767)))), 2);
    return {name, std::move(bytes)};
}

// Sparse snaps and pops, some of them in quick clusters, over silence.
Asset Snaps() {
    Random random(0x5EED0001);
    Stereo sound(size_t(6.0 * kRate));
    // (Each draw from the generator is a statement of its own: the order in
    // which a call's arguments are worked out is the compiler's choice.)
    for (size_t start : EventTimes(random, sound.Frames(), 3.0, 0.09)) {
        double level = random.LogBetween(0.25, 1.0);
        double pan = random.Between(-0.6, 0.6);
        Signal snap = Snap(random);
        sound.AddWrapped(snap, start, pan, level);
        // A piece of wood often cracks again a moment later, softer.
        if (!random.Chance(0.35)) continue;
        size_t after = start;
        for (int more = 1 + int(random.Uniform() * 2.5); more > 0; --more) {
            after += size_t(random.Between(0.008, 0.04) * kRate);
            level *= random.Between(0.3, 0.7);
            double near = pan + random.Between(-0.1, 0.1);
            snap = Snap(random);
            sound.AddWrapped(snap, after, near, level);
        }
    }
    return WaveAsset("fireplace1.wav", sound, 0.35);
}

// A dense soft crackle over the low rumble and breath of the flame.
Asset Crackles() {
    Random random(0x5EED0002);
    const size_t frames = size_t(4.0 * kRate);
    Stereo sound(frames);
    // The rumble: deep noise, partly the same on both sides, wavering slowly.
    Signal common = LoopNoise(random, frames, {Biquad::LowPass(170), Biquad::LowPass(170)});
    Signal left = LoopNoise(random, frames, {Biquad::LowPass(170), Biquad::LowPass(170)});
    Signal right = LoopNoise(random, frames, {Biquad::LowPass(170), Biquad::LowPass(170)});
    Signal breath = LoopNoise(random, frames, {Biquad::BandPass(650, 0.7), Biquad::LowPass(1800)});
    Signal rumbleLevel = Wavering(random, frames, {{1, 0.10}, {3, 0.08}, {5, 0.06}, {9, 0.05}, {14, 0.04}});
    Signal breathLevel = Wavering(random, frames, {{2, 0.25}, {4, 0.15}, {7, 0.12}, {11, 0.08}, {17, 0.05}});
    for (size_t i = 0; i < frames; ++i) {
        double rumble = 0.030 * rumbleLevel[i], air = 0.010 * breathLevel[i];
        sound.left[i] = rumble * (0.75 * common[i] + 0.66 * left[i]) + air * breath[i];
        sound.right[i] = rumble * (0.75 * common[i] + 0.66 * right[i]) + air * breath[(i + frames / 3) % frames];
    }
    // Many small crackles, and now and then a slightly bigger one.
    auto crackles = [&](double perSecond, double minGap, double spread, double quiet, double loud) {
        for (size_t start : EventTimes(random, frames, perSecond, minGap)) {
            double pan = random.Between(-spread, spread);
            double level = random.LogBetween(quiet, loud);
            Signal crackle = Crackle(random);
            sound.AddWrapped(crackle, start, pan, level);
        }
    };
    crackles(45.0, 0.004, 0.8, 0.02, 0.09);
    crackles(2.0, 0.1, 0.5, 0.10, 0.16);
    return WaveAsset("fireplace2.wav", sound, 0.26);
}

}  // namespace

Assets MakeSounds() { return {Snaps(), Crackles()}; }

}  // namespace calidor::artgen
