// Judges a raw recording of the program's sound output (16-bit little-endian
// samples, as SDL's disk audio driver writes them): after the silence before
// the first sound, at least <seconds> of it must be the fire (a steady level,
// snaps standing out of it a few times a second, nothing clipped).
//   sound_check <file> <rate> <channels> <seconds>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "sound/SoundMeasure.h"

using namespace calidor::test;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: sound_check <file> <rate> <channels> <seconds>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Recording all{std::atoi(argv[3]), std::atoi(argv[2]), {}};
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        all.samples.push_back(int16_t(uint16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)));
    size_t first = 0;
    while (first < all.samples.size() && all.samples[first] == 0) ++first;
    first -= first % size_t(all.channels);
    Recording sound{all.channels, all.rate, {all.samples.begin() + long(first), all.samples.end()}};

    double seconds = sound.Seconds(), rms = Decibels(RmsLevel(sound)), peak = Decibels(PeakLevel(sound));
    double snaps = Transients(sound, 4, 0.05, false).size() / std::max(seconds, 1e-9);
    size_t clipped = ClippedSamples(sound);
    std::printf("%.2f s of sound after %.2f s of silence: RMS %.1f dB, peak %.1f dB, %.1f snaps/s, %zu clipped\n",
                seconds, all.Seconds() - seconds, rms, peak, snaps, clipped);
    bool fire = seconds >= std::atof(argv[4]) && rms > -40 && rms < -20 && peak < -3 && snaps >= 1 && clipped == 0;
    if (!fire) std::fprintf(stderr, "this is not the fire's sound\n");
    return fire ? 0 : 1;
}
