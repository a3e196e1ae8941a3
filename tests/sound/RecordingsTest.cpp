// The fire's two recordings as shipped in data/, read through the program's
// own wave reader and measured: format, length, level, DC, clipping, the
// snaps and crackles a listener hears, and the loops' seams.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sound/SoundMeasure.h"
#include "sound/WaveFiles.h"
#include "sound/WaveSound.h"

namespace calidor {
namespace {

using namespace test;

Recording Load(const std::string& name) {
    const char* root = std::getenv("CALIDOR_TEST_DATA");
    TWaveSound wave(std::string(root ? root : "tests") + "/../data/" + name);
    wave.LoadFromFile();
    EXPECT_EQ(wave.Format->formatTag, 1);
    EXPECT_EQ(wave.Channels(), 2);
    EXPECT_EQ(wave.SamplesPerSec(), 22050u);
    EXPECT_EQ(wave.BitsPerSample(), 16);
    return {2, 22050, ToSamples16(wave.Data)};
}

void ExpectCleanLoop(const Recording& r) {
    EXPECT_GE(r.Seconds(), 3.0);
    EXPECT_LE(r.Seconds(), 8.0);
    EXPECT_EQ(ClippedSamples(r), 0u);
    EXPECT_LT(Decibels(PeakLevel(r)), -8.0) << "peaks well below full scale";
    for (int c = 0; c < 2; ++c) EXPECT_LT(std::abs(DcSteps(r, c)), 2.0) << "channel " << c;
    EXPECT_LT(SeamRank(r), 0.999) << "the seam steps like the loudest clicks";
}

TEST(Recordings, SnapsAreSparseSharpAndRing) {
    Recording r = Load("fireplace1.wav");
    ExpectCleanLoop(r);
    EXPECT_GT(Decibels(PeakLevel(r)), -14.0);
    double rms = Decibels(RmsLevel(r));
    EXPECT_GT(rms, -46.0);
    EXPECT_LT(rms, -32.0);
    std::vector<size_t> snaps = Transients(r);
    double perSecond = double(snaps.size()) / r.Seconds();
    EXPECT_GE(perSecond, 1.5) << "a few snaps a second";
    EXPECT_LE(perSecond, 5.0);
    // Irregular: the gaps between snaps differ widely.
    std::vector<size_t> gaps;
    for (size_t i = 1; i < snaps.size(); ++i) gaps.push_back(snaps[i] - snaps[i - 1]);
    auto [shortest, longest] = std::minmax_element(gaps.begin(), gaps.end());
    EXPECT_GT(double(*longest), 3.0 * double(*shortest));
    // Short: within 60 ms a snap has fallen by more than 20 dB, unless the
    // wood cracks again at once.
    std::vector<double> peaks = MillisecondPeaks(r);
    auto quick = std::count_if(snaps.begin(), snaps.end(), [&](size_t at) { return FallWithin(peaks, at, 60) < 0.1; });
    EXPECT_GE(double(quick), 0.8 * double(snaps.size()));
}

TEST(Recordings, CrackleIsDenseAndSoftOverARumble) {
    Recording r = Load("fireplace2.wav");
    ExpectCleanLoop(r);
    double peak = Decibels(PeakLevel(r)), rms = Decibels(RmsLevel(r));
    EXPECT_LT(peak, -10.0);
    EXPECT_GT(rms, -34.0);
    EXPECT_LT(rms, -24.0);
    EXPECT_LT(peak - rms, 22.0) << "soft: no snap stands far out of the bed";
    // Never silent: the rumble is under everything.
    std::vector<double> peaks = MillisecondPeaks(r);
    EXPECT_GT(*std::min_element(peaks.begin(), peaks.end()), 0.002);
    // In the high band, crackles stand out many times a second (of the 20 a
    // second that the 50 ms between two counted ones allow).
    double perSecond = double(Transients(HighBand(r), 3.0).size()) / r.Seconds();
    EXPECT_GE(perSecond, 10.0);
}

TEST(Recordings, TogetherTheyStayUnderFullScale) {
    Recording snaps = Load("fireplace1.wav"), crackle = Load("fireplace2.wav");
    int peak = 0;
    for (size_t i = 0; i < std::max(snaps.samples.size(), crackle.samples.size()) * 3; ++i)
        peak = std::max(peak, std::abs(int(snaps.samples[i % snaps.samples.size()]) +
                                       crackle.samples[i % crackle.samples.size()]));
    EXPECT_LT(peak / 32768.0, 0.75);
}

}  // namespace
}  // namespace calidor
