// TWaveSound: reading RIFF WAVE files from memory, files and streams, every
// message of a broken file, and conversion of rate, channels and sample size
// (and decoding of IMA ADPCM) checked on known signals.
#include "sound/WaveSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "assets/Stream.h"
#include "assets/TempFolder.h"
#include "core/Error.h"
#include "sound/WaveFiles.h"
#include "support/Errors.h"

namespace calidor {
namespace {

using namespace test;

// A wave read from bytes through a memory stream, as the archive hands them.
void LoadBytes(TWaveSound& wave, const Bytes& bytes) {
    // The stream lives only for this call, so LoadFromStream has to take everything it needs from
    // it before returning.
    TMemoryStream stream(bytes);
    wave.LoadFromStream(stream);
}

// Builds `frames` frames of a sine, writing the same rounded value to every channel of a frame. At
// hz 1000 and rate 22050 one cycle spans about 22.05 frames.
std::vector<int16_t> Sine(size_t frames, double hz, double rate, double amplitude, int channels = 1) {
    std::vector<int16_t> out;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate))));
    return out;
}

// Sign changes from negative to non-negative.
int RisingCrossings(const std::vector<int16_t>& samples, int channels = 1, int channel = 0) {
    int count = 0;
    // Starts one frame in and steps a whole frame at a time, comparing each sample of `channel`
    // with the same channel one frame earlier. For stereo channel 0 the first pair is samples[0]
    // and samples[2].
    for (size_t i = size_t(channels + channel); i < samples.size(); i += size_t(channels))
        if (samples[i - size_t(channels)] < 0 && samples[i] >= 0) ++count;
    return count;
}

int Peak(const std::vector<int16_t>& samples) {
    // Widening to int before std::abs lets -32768 count as 32768.
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    return peak;
}

TEST(WaveSoundRead, PlainPcmFileLoadsWithoutExtraBytes) {
    // Six 16-bit values make 12 bytes; PcmWave's defaults, as asserted below, are stereo, 22050
    // Hz, 16 bits.
    Bytes samples = Samples16({1, -2, 300, -400, 5000, -6000});
    TWaveSound wave("plain.wav");
    LoadBytes(wave, PcmWave(samples));
    ASSERT_TRUE(wave.Loaded);
    EXPECT_EQ(wave.Format->formatTag, 1);
    EXPECT_EQ(wave.Channels(), 2);
    EXPECT_EQ(wave.SamplesPerSec(), 22050u);
    EXPECT_EQ(wave.BitsPerSample(), 16);
    // 2 channels times 2 bytes make the 4-byte block; 22050 blocks a second times 4 give the 88200
    // bytes a second.
    EXPECT_EQ(wave.Format->blockAlign, 4);
    EXPECT_EQ(wave.Format->avgBytesPerSec, 88200u);
    EXPECT_TRUE(wave.Format->extra.empty());
    EXPECT_EQ(wave.DataSize(), samples.size());
    EXPECT_EQ(wave.Data, samples);
}

TEST(WaveSoundRead, ChunksComeInAnyOrderWithOthersBetween) {
    Bytes samples = Samples16({7, 8, 9, 10});
    // The five-byte body makes the reader skip one pad byte before the next chunk, or the chunk
    // after it would be read one byte off.
    Bytes list = Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'x'});  // odd: a pad byte follows
    // fmt before data with LIST between, data before fmt, and unknown chunks both between and
    // after the two needed ones.
    const Bytes layouts[] = {
        Riff({Fmt(), list, Chunk("data", samples)}),
        Riff({Chunk("data", samples), Fmt()}),
        Riff({list, Chunk("data", samples), Chunk("junk", Bytes(3, 0xEE)), Fmt(), list}),
    };
    for (const Bytes& file : layouts) {
        TWaveSound wave("order.wav");
        LoadBytes(wave, file);
        EXPECT_TRUE(wave.Loaded);
        EXPECT_EQ(wave.Data, samples);
        EXPECT_EQ(wave.Channels(), 2);
    }
}

TEST(WaveSoundRead, ExtraBytesFollowTheExtraSize) {
    FormatSpec spec;
    spec.extra = Bytes{0xAB, 0xCD, 0xEF};
    TWaveSound wave("extra.wav");
    // The three extra bytes follow the format fields and are kept as they are.
    LoadBytes(wave, PcmWave(Samples16({1, 2}), spec));
    EXPECT_EQ(wave.Format->extra, (Bytes{0xAB, 0xCD, 0xEF}));
    // An 18-byte chunk with extra size 0 has no extra bytes.
    spec.extra = Bytes{};
    // The same wave object is loaded again, so this also shows a second load replaces the earlier
    // extra bytes.
    LoadBytes(wave, PcmWave(Samples16({1, 2}), spec));
    EXPECT_TRUE(wave.Loaded);
    EXPECT_TRUE(wave.Format->extra.empty());
}

TEST(WaveSoundRead, BlockAlignShrinksToATinyDataChunk) {
    TWaveSound wave("tiny.wav");
    // A single 16-bit sample gives a 2-byte data chunk, smaller than the stereo default block of
    // 4.
    LoadBytes(wave, PcmWave(Samples16({1234})));
    EXPECT_EQ(wave.DataSize(), 2u);
    // The block align is cut down to the data size rather than kept at 4.
    EXPECT_EQ(wave.Format->blockAlign, 2);
}

TEST(WaveSoundRead, OddDataChunkKeepsItsBytesAndItsPadIsSkipped) {
    FormatSpec mono8{.channels = 1, .bits = 8};
    TWaveSound wave("odd.wav");
    // The three data bytes are followed by a pad byte; skipping it lets the LIST chunk and then
    // fmt be found.
    LoadBytes(wave, Riff({Chunk("data", Bytes{1, 2, 3}), Chunk("LIST", Bytes(4, 0)), Fmt(mono8)}));
    EXPECT_EQ(wave.Data, (Bytes{1, 2, 3}));
    EXPECT_EQ(wave.Channels(), 1);
}

TEST(WaveSoundRead, FileStreamAndReaderStreamGiveTheSameWave) {
    testing::TempFolder folder;
    Bytes file = PcmWave(Samples16({11, 22, 33, 44}));
    // The same bytes are written to disk so the file path and the stream path can be compared.
    folder.Write("fire.wav", file);
    TWaveSound fromFile(folder.File("fire.wav"));
    fromFile.LoadFromFile();
    EXPECT_TRUE(fromFile.Loaded);
    // A stream that is not a memory stream is read from its start.
    TConstMemoryStream view(file.data(), file.size());
    // Leaving the stream at offset 10 shows the reader does not start from the current position.
    view.Seek(10);
    TWaveSound fromView("view.wav");
    fromView.LoadFromStream(view);
    EXPECT_EQ(fromView.Data, fromFile.Data);
    EXPECT_EQ(fromView.Data, Samples16({11, 22, 33, 44}));
}

TEST(WaveSoundRead, MissingFileIsNotOpen) {
    TWaveSound wave("/nonexistent/folder/fire.wav");
    // The message carries the full path given to the constructor.
    EXPECT_EQ(ErrorOf([&] { wave.LoadFromFile(); }),
              "TWaveSound.LoadFromFile error: file /nonexistent/folder/fire.wav is not open");
    EXPECT_FALSE(wave.Loaded);
}

// One broken input: `what` names the case in the trace, `message` is the exact error expected from
// loading `bytes`.
struct BrokenFile {
    const char* what;
    Bytes bytes;
    const char* message;
};

// Every broken file is a clear error naming the step and the file, and leaves
// the wave empty, also when it held a wave before.
TEST(WaveSoundRead, BrokenFilesFailWithTheirStep) {
    Bytes data = Chunk("data", Samples16({1, 2, 3, 4}));
    Bytes fmtBody = FmtBody({});
    // Only the first 12 bytes of the format body, short of the full fields.
    Bytes fields12(fmtBody.begin(), fmtBody.begin() + 12);
    // One byte past the default body: too few for a two-byte extra size.
    Bytes fields17 = fmtBody;
    fields17.push_back(0);
    FormatSpec hugeExtra;
    // The stated extra size is far larger than the four bytes actually present.
    hugeExtra.extraSize = 65535;
    hugeExtra.extra = Bytes{1, 2, 3, 4};
    // A RIFF tag and a size of 4, but no form type after it.
    Bytes riffHeaderOnly{'R', 'I', 'F', 'F', 4, 0, 0, 0};
    // The third argument is the size the chunk header states, here far past the four bytes of
    // samples that follow.
    Bytes dataPastEnd = Chunk("data", Samples16({1, 2}), 0x7FFFFFF0);
    // The largest 32-bit size must fail as an unreadable chunk rather than overflow.
    Bytes hugeData = Chunk("data", Samples16({1, 2}), 0xFFFFFFFF);
    // The fields and a zero extra size are there, the rest of the stated chunk is not.
    Bytes fmtPastEnd = Riff({data, Chunk("fmt ", FmtBody({.extra = Bytes{}}), 24)});
    // A form other than WAVE fails at the same step as a file with no RIFF header at all.
    const BrokenFile cases[] = {
        {"empty", {}, "TWaveSound.Load error: Find RIFF failed file broken.wav"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
         "TWaveSound.Load error: Find RIFF failed file broken.wav"},
        {"header only", riffHeaderOnly, "TWaveSound.Load error: Find RIFF failed file broken.wav"},
        {"another form", Riff({Fmt(), data}, "AVI "), "TWaveSound.Load error: Find RIFF failed file broken.wav"},
        {"no fmt", Riff({data}), "TWaveSound.Load error: Find fmt CHUNK failed file broken.wav"},
        {"short fmt", Riff({Chunk("fmt ", fields12), data}),
         "TWaveSound.Load error: Read Wave format failed file broken.wav"},
        {"no room for the extra size", Riff({Chunk("fmt ", fields17), data}),
         "TWaveSound.Load error: Read Wave format failed file broken.wav"},
        {"huge extra size", Riff({Fmt(hugeExtra), data}),
         "TWaveSound.Load error: Read Extra data failed file broken.wav"},
        {"fmt past the end", fmtPastEnd, "TWaveSound.Load error: Release CHUNCK failed file broken.wav"},
        {"no data", Riff({Fmt(), Chunk("LIST", Bytes(6, 0))}),
         "TWaveSound.Load error: Find data CHUNK failed file broken.wav"},
        {"data past the end", Riff({Fmt(), dataPastEnd}),
         "TWaveSound.Load error: Read Wave data failed file broken.wav"},
        {"4 GiB of data", Riff({Fmt(), hugeData}), "TWaveSound.Load error: Read Wave data failed file broken.wav"},
        {"a codec nobody has", PcmWave(Samples16({1, 2}), {.tag = 0x55, .bits = 0, .extra = Bytes(12, 0)}),
         "TWaveSound.Convert error: acmFormatSuggest failed file broken.wav"},
    };
    for (const BrokenFile& c : cases) {
        SCOPED_TRACE(c.what);
        TWaveSound wave("broken.wav");
        // A good wave is loaded first so each case also shows that a failed load clears what was
        // held before.
        LoadBytes(wave, PcmWave(Samples16({5, 6})));
        ASSERT_TRUE(wave.Loaded);
        EXPECT_EQ(ErrorOf([&] { LoadBytes(wave, c.bytes); }), c.message);
        EXPECT_FALSE(wave.Loaded);
        // Format goes back to null, not just Loaded to false.
        EXPECT_EQ(wave.Format, nullptr);
        EXPECT_TRUE(wave.Data.empty());
    }
}

// A format the samples cannot have loads as it is, but no conversion is
// made from it.
TEST(WaveSoundRead, NonsenseFormatsLoadButDoNotConvert) {
    // Zero channels, zero block align, zero rate, and 12 bits in a 4-byte block: none of them can
    // be converted.
    const FormatSpec formats[] = {
        {.channels = 0, .blockAlign = 4},
        {.blockAlign = 0},
        {.rate = 0},
        {.bits = 12, .blockAlign = 4},
    };
    for (const FormatSpec& format : formats) {
        TWaveSound wave("nonsense.wav");
        LoadBytes(wave, PcmWave(Samples16({1, 2, 3, 4}), format));
        EXPECT_TRUE(wave.Loaded);
        // The target differs from every source, so conversion is attempted and fails at the
        // suggest step.
        EXPECT_EQ(ErrorOf([&] { wave.ConvertTo(2, 44100, 16); }),
                  "TWaveSound.Convert error: acmFormatSuggest failed file nonsense.wav");
        EXPECT_TRUE(wave.Loaded);  // the old content stays
        // Four 16-bit samples, 8 bytes, untouched by the failed conversion.
        EXPECT_EQ(wave.DataSize(), 8u);
    }
}

TEST(WaveSoundConvert, ConvertToTheOwnFormatChangesNothing) {
    TWaveSound wave("same.wav");
    LoadBytes(wave, PcmWave(Samples16({1, 2, 3, 4})));
    // Comparing the buffer address shows the data was neither rebuilt nor replaced when the format
    // already matches.
    const uint8_t* before = wave.Data.data();
    wave.ConvertTo(2, 22050, 16);
    EXPECT_EQ(wave.Data.data(), before);
    // Nothing loaded: nothing to convert.
    TWaveSound empty("empty.wav");
    // With nothing loaded, ConvertTo returns without creating a format.
    empty.ConvertTo(2, 44100, 16);
    EXPECT_EQ(empty.Format, nullptr);
}

TEST(WaveSoundConvert, DoublingTheRateKeepsPitchAndLevel) {
    // Half a second of 1 kHz at 22050 Hz, mono.
    std::vector<int16_t> sine = Sine(11025, 1000, 22050, 10000);
    TWaveSound wave("sine.wav");
    LoadBytes(wave, PcmWave(Samples16(sine), {.channels = 1}));
    // Doubling the rate should about double the 11025 samples to 22050; the tolerance of 64 allows
    // for the resampler's ends.
    wave.ConvertTo(1, 44100, 16);
    EXPECT_EQ(wave.SamplesPerSec(), 44100u);
    // Mono 16-bit at 44100 Hz: 2-byte blocks, 88200 bytes a second.
    EXPECT_EQ(wave.Format->avgBytesPerSec, 88200u);
    EXPECT_EQ(wave.Format->blockAlign, 2);
    std::vector<int16_t> out = ToSamples16(wave.Data);
    EXPECT_NEAR(double(out.size()), 22050, 64);
    EXPECT_NEAR(RisingCrossings(out), 500, 1);
    EXPECT_NEAR(Peak(out), 10000, 300);
}

TEST(WaveSoundConvert, MonoBecomesStereoAndBack) {
    TWaveSound wave("mono.wav");
    // The values include near-extreme levels, to show that duplicating them into both channels
    // does not clip.
    std::vector<int16_t> mono{0, 1000, -1000, 32000, -32000, 12345};
    LoadBytes(wave, PcmWave(Samples16(mono), {.channels = 1}));
    wave.ConvertTo(2, 22050, 16);
    ASSERT_EQ(wave.Channels(), 2);
    std::vector<int16_t> stereo = ToSamples16(wave.Data);
    ASSERT_EQ(stereo.size(), 2 * mono.size());
    for (size_t i = 0; i < mono.size(); ++i) {
        EXPECT_NEAR(stereo[2 * i], mono[i], 1) << i;
        EXPECT_NEAR(stereo[2 * i + 1], mono[i], 1) << i;
    }
    // Stereo to mono takes the middle of the two.
    LoadBytes(wave, PcmWave(Samples16({8000, 2000, -8000, 0, 30000, 30000})));
    wave.ConvertTo(1, 22050, 16);
    ASSERT_EQ(wave.Channels(), 1);
    std::vector<int16_t> down = ToSamples16(wave.Data);
    ASSERT_EQ(down.size(), 3u);
    EXPECT_NEAR(down[0], 5000, 1);
    EXPECT_NEAR(down[1], -4000, 1);
    EXPECT_NEAR(down[2], 30000, 1);
}

TEST(WaveSoundConvert, EightBitsBecomeSixteenAndBack) {
    TWaveSound wave("bytes.wav");
    // 8-bit PCM is unsigned with 128 as zero, so these span the whole range.
    Bytes bytes{0, 64, 128, 192, 255};
    LoadBytes(wave, PcmWave(bytes, {.channels = 1, .bits = 8}));
    wave.ConvertTo(1, 22050, 16);
    std::vector<int16_t> wide = ToSamples16(wave.Data);
    ASSERT_EQ(wide.size(), bytes.size());
    // (b - 128) * 256 maps 0 to -32768, 128 to 0 and 255 to 32512.
    for (size_t i = 0; i < bytes.size(); ++i) EXPECT_NEAR(wide[i], (bytes[i] - 128) * 256, 1) << i;

    // The reverse direction: -32768 should come out as 0, 0 as 128 and 32767 as 255, within 2.
    LoadBytes(wave, PcmWave(Samples16({-32768, -16384, 0, 16384, 32767}), {.channels = 1}));
    wave.ConvertTo(1, 22050, 8);
    EXPECT_EQ(wave.BitsPerSample(), 8);
    ASSERT_EQ(wave.DataSize(), 5u);
    const int expected[] = {0, 64, 128, 192, 255};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(wave.Data[i], expected[i], 2) << i;
}

TEST(WaveSoundConvert, EmptyDataConvertsToEmptyData) {
    TWaveSound wave("silent.wav");
    // A wave with a data chunk of zero bytes.
    LoadBytes(wave, PcmWave({}));
    wave.ConvertTo(1, 44100, 8);
    EXPECT_TRUE(wave.Loaded);
    // The format still changes to the target even though there are no samples to convert.
    EXPECT_EQ(wave.SamplesPerSec(), 44100u);
    EXPECT_EQ(wave.DataSize(), 0u);
}

// --- IMA ADPCM, encoded here the standard way ---

constexpr int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole nibble; entries 8 to 15 repeat 0 to 7, so only the three magnitude bits
// move the step index.
constexpr int kImaIndexShift[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Tracks the predictor and step index exactly as a decoder would, so each nibble encodes the error
// against what the decoder will rebuild.
struct ImaEncoder {
    int predictor = 0, index = 0;
    uint8_t Encode(int sample) {
        // Example: index 0 gives step 7; with predictor 0 and sample 10, diff is 10.
        int step = kImaSteps[index], diff = sample - predictor;
        uint8_t nibble = 0;
        if (diff < 0) {
            nibble = 8;
            diff = -diff;
        }
        // delta rebuilds the decoder's value. In the example, 10 >= 7 sets bit 4 and leaves 3; 3
        // >= 3 sets bit 2 and leaves 0; 0 < 1, so the nibble is 6 and delta is 0 + 7 + 3 = 10.
        int delta = step >> 3;
        if (diff >= step) nibble |= 4, diff -= step, delta += step;
        if (diff >= step >> 1) nibble |= 2, diff -= step >> 1, delta += step >> 1;
        if (diff >= step >> 2) nibble |= 1, delta += step >> 2;
        // In the example the predictor becomes 10 and the index 0 + 4 = 4; clamping keeps both
        // within 16-bit and table range.
        predictor = std::clamp(predictor + ((nibble & 8) ? -delta : delta), -32768, 32767);
        index = std::clamp(index + kImaIndexShift[nibble], 0, 88);
        return nibble;
    }
};

// Mono IMA ADPCM blocks of 256 bytes (505 samples each).
Bytes ImaBlocks(const std::vector<int16_t>& samples) {
    // Each block holds one header sample plus 504 nibbles in 252 bytes; with the 4-byte header
    // that makes 256 bytes.
    constexpr size_t kPerBlock = 505;
    Bytes out;
    ImaEncoder encoder;
    // Samples left over after the last full block are not encoded.
    for (size_t start = 0; start + kPerBlock <= samples.size(); start += kPerBlock) {
        // Each block restarts the predictor at its first sample, while the step index carries on
        // from the previous block and is written into the header.
        encoder.predictor = samples[start];
        Put16(out, uint16_t(samples[start]));
        out.push_back(uint8_t(encoder.index));
        // The header's fourth byte is written as zero.
        out.push_back(0);
        for (size_t i = start + 1; i < start + kPerBlock; i += 2) {
            uint8_t low = encoder.Encode(samples[i]);
            uint8_t high = encoder.Encode(samples[i + 1]);
            // The earlier sample of each pair goes in the low nibble.
            out.push_back(uint8_t(low | high << 4));
        }
    }
    return out;
}

TEST(WaveSoundConvert, ImaAdpcmDecodesToPcmAtLoad) {
    // 20 full blocks of a 440 Hz sine at amplitude 12000.
    std::vector<int16_t> sine = Sine(505 * 20, 440, 22050, 12000);
    // The extra bytes give 505 samples per block as one 16-bit value, matching ImaBlocks.
    FormatSpec ima{.tag = 0x11, .channels = 1, .bits = 4, .blockAlign = 256, .extra = Samples16({505})};
    TWaveSound wave("ima.wav");
    LoadBytes(wave, PcmWave(ImaBlocks(sine), ima));
    ASSERT_TRUE(wave.Loaded);
    // The ADPCM wave is already 16-bit PCM right after loading, without a ConvertTo call.
    EXPECT_EQ(wave.Format->formatTag, 1);
    EXPECT_EQ(wave.Channels(), 1);
    EXPECT_EQ(wave.SamplesPerSec(), 22050u);
    EXPECT_EQ(wave.BitsPerSample(), 16);
    std::vector<int16_t> decoded = ToSamples16(wave.Data);
    ASSERT_EQ(decoded.size(), sine.size());
    double error = 0;
    for (size_t i = 0; i < sine.size(); ++i) error += std::pow(double(decoded[i]) - sine[i], 2);
    // The root-mean-square error must stay under 3% of the amplitude, 360.
    EXPECT_LT(std::sqrt(error / double(sine.size())), 12000 * 0.03);
    // The device's format follows as for any PCM wave.
    wave.ConvertTo(2, 44100, 16);
    EXPECT_EQ(wave.Channels(), 2);
    // Counting channel 0 of the stereo result must give as many cycles as the source sine.
    EXPECT_EQ(RisingCrossings(ToSamples16(wave.Data), 2), RisingCrossings(sine));
}

TEST(WaveSoundConvert, MuLawDecodesToItsLevels) {
    // mu-law: 0xFF and 0x7F are zero, 0x80 the loudest positive, 0x00 the loudest negative.
    TWaveSound wave("mulaw.wav");
    // Four one-byte mu-law samples at 8000 Hz, mono.
    LoadBytes(wave, PcmWave(Bytes{0xFF, 0x80, 0x00, 0x7F}, {.tag = 7, .channels = 1, .rate = 8000, .bits = 8}));
    EXPECT_EQ(wave.Format->formatTag, 1);
    EXPECT_EQ(wave.SamplesPerSec(), 8000u);
    // Each byte becomes one 16-bit sample at the level named above.
    EXPECT_EQ(ToSamples16(wave.Data), (std::vector<int16_t>{0, 32124, -32124, 0}));
}

TEST(WaveSoundConvert, BrokenAdpcmFailsToConvertAndLeavesTheWaveEmpty) {
    // Blocks whose layout the header contradicts.
    FormatSpec ima{.tag = 0x11, .channels = 1, .bits = 4, .blockAlign = 256, .extra = Samples16({9999})};
    TWaveSound wave("bad-ima.wav");
    // 512 bytes make two blocks; the error comes from the decoding step while the file is being
    // loaded.
    std::string error = ErrorOf([&] { LoadBytes(wave, PcmWave(Bytes(512, 0x77), ima)); });
    EXPECT_EQ(error, "TWaveSound.Convert error: acmStreamConvert failed file bad-ima.wav");
    // A failed decode leaves nothing loaded, as the broken files above do.
    EXPECT_FALSE(wave.Loaded);
}

}  // namespace
}  // namespace calidor
