// Measurements of 16-bit recordings as a listener would judge them: level
// (peak, RMS), DC, clipping, the transients a listener hears as snaps and
// crackles, and the continuity of a loop where its end meets its start.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace calidor::test {

struct Recording {
    int channels = 2;
    int rate = 22050;
    std::vector<int16_t> samples;  // interleaved

    size_t Frames() const { return samples.size() / size_t(channels); }
    double Seconds() const { return double(Frames()) / rate; }
    int16_t At(size_t frame, int channel) const { return samples[frame * size_t(channels) + size_t(channel)]; }
};

// Fractions of full scale (32768), and dB of those.
inline double PeakLevel(const Recording& r) {
    int peak = 0;
    for (int16_t s : r.samples) peak = std::max(peak, std::abs(int(s)));
    return peak / 32768.0;
}
inline double RmsLevel(const Recording& r) {
    double sum = 0;
    for (int16_t s : r.samples) sum += double(s) * s;
    return r.samples.empty() ? 0 : std::sqrt(sum / double(r.samples.size())) / 32768.0;
}
inline double Decibels(double level) { return 20 * std::log10(std::max(level, 1e-12)); }
// The mean of one channel, in steps of the 16-bit scale.
inline double DcSteps(const Recording& r, int channel) {
    double sum = 0;
    for (size_t i = 0; i < r.Frames(); ++i) sum += r.At(i, channel);
    return r.Frames() ? sum / double(r.Frames()) : 0;
}
inline size_t ClippedSamples(const Recording& r) {
    return size_t(std::count_if(r.samples.begin(), r.samples.end(), [](int16_t s) { return s >= 32767 || s <= -32767; }));
}

// The loudest sample of every millisecond (all channels).
inline std::vector<double> MillisecondPeaks(const Recording& r) {
    size_t window = size_t(r.rate / 1000);
    std::vector<double> peaks(r.Frames() / window, 0.0);
    for (size_t w = 0; w < peaks.size(); ++w)
        for (size_t i = w * window; i < (w + 1) * window; ++i)
            for (int c = 0; c < r.channels; ++c) peaks[w] = std::max(peaks[w], std::abs(double(r.At(i, c))) / 32768);
    return peaks;
}

// The high band of a recording, where crackles are heard over a deep
// rumble: each sample minus the one before it (the first one wraps round).
inline Recording HighBand(const Recording& r) {
    Recording high = r;
    for (size_t i = 0; i < r.Frames(); ++i)
        for (int c = 0; c < r.channels; ++c) {
            int step = r.At(i, c) - r.At((i + r.Frames() - 1) % r.Frames(), c);
            high.samples[i * size_t(r.channels) + size_t(c)] = int16_t(std::clamp(step, -32768, 32767));
        }
    return high;
}

// The moments (ms) where the level jumps to `ratio` times what the 100 ms
// before it held at their middle, above `floor`; after one, 50 ms pass
// before the next can count. A loop is read round its seam, so its start is
// judged against its end.
inline std::vector<size_t> Transients(const Recording& r, double ratio = 4, double floor = 0.01, bool loop = true) {
    std::vector<double> peaks = MillisecondPeaks(r);
    std::vector<size_t> onsets;
    const size_t before = 100, quiet = 50, n = peaks.size();
    std::vector<double> recent(before);
    size_t last = 0;
    bool any = false;
    for (size_t w = loop ? 0 : before; w < n; ++w) {
        for (size_t k = 0; k < before; ++k) recent[k] = peaks[(w + n - before + k) % n];
        std::nth_element(recent.begin(), recent.begin() + before / 2, recent.end());
        double background = recent[before / 2];
        if (peaks[w] < floor || peaks[w] < ratio * background) continue;
        if (any && w - last < quiet) continue;
        onsets.push_back(w);
        last = w;
        any = true;
    }
    return onsets;
}

// How far a transient dies away within `ms` after it, before anything else
// comes: the quietest millisecond of that time relative to its loudest.
inline double FallWithin(const std::vector<double>& peaks, size_t onset, size_t ms) {
    double top = 0, low = 1;
    for (size_t w = onset; w < onset + 3; ++w) top = std::max(top, peaks[w % peaks.size()]);
    for (size_t w = onset + 3; w <= onset + ms; ++w) low = std::min(low, peaks[w % peaks.size()]);
    return top > 0 ? low / top : 0;
}

// Where the loop's last frame meets its first: the step there, and the steps
// between neighbouring frames everywhere else, as a rank (0..1) of the
// largest of its channels among those.
inline double SeamRank(const Recording& r) {
    double worst = 0;
    for (int c = 0; c < r.channels; ++c) {
        double seam = std::abs(double(r.At(0, c)) - r.At(r.Frames() - 1, c));
        size_t below = 0;
        for (size_t i = 1; i < r.Frames(); ++i) below += std::abs(double(r.At(i, c)) - r.At(i - 1, c)) < seam;
        worst = std::max(worst, double(below) / double(r.Frames() - 1));
    }
    return worst;
}

}  // namespace calidor::test
