// The codec services on SDL (see AudioCodec.h): SDL's WAVE decoder turns a
// wave of any format it knows (PCM of 8 to 32 bits, IEEE float, A-law, mu-law,
// Microsoft and IMA ADPCM, and their extensible forms) into plain samples, and
// an SDL_AudioStream converts those to the wanted rate, channels and size.
#include "platform/AudioCodec.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace calidor::platform {

namespace {

constexpr uint16_t WAVE_FORMAT_ADPCM = 2;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_ALAW = 6;
constexpr uint16_t WAVE_FORMAT_MULAW = 7;
constexpr uint16_t WAVE_FORMAT_IMA_ADPCM = 0x11;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// The rates and channel counts a conversion takes; below 1 kHz nothing is
// audio, and the limits keep a hostile file from asking for a thousandfold
// expansion.
constexpr uint32_t kMinRate = 1000, kMaxRate = 384000;
constexpr uint16_t kMaxChannels = 8;
// The largest wave a conversion makes (and SDL's lengths are ints).
constexpr uint64_t kMaxBytes = uint64_t(1) << 30;
// Frames the rounding of a conversion's length may add.
constexpr uint64_t kResamplerSlack = 16;
// Silence fed after the samples: SDL's stream keeps back up to a packet of
// what it was given when it is flushed, so the end is pushed out with this.
constexpr uint32_t kFlushFrames = 8192;

// The tail that every extensible sub-format GUID shares after its tag.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The format tag inside an extensible record, or 0.
uint16_t SubFormatTag(const WaveFormatEx& format) {
    // wValidBitsPerSample, dwChannelMask, then the sub-format GUID.
    if (format.extra.size() < 22 || std::memcmp(format.extra.data() + 8, kGuidTail, sizeof kGuidTail) != 0) return 0;
    return uint16_t(format.extra[6] | format.extra[7] << 8);
}

// The samples SDL's decoder gives for a source, or 0 when it cannot decode it.
SDL_AudioFormat DecodedFormat(const WaveFormatEx& source) {
    uint16_t tag = source.formatTag == WAVE_FORMAT_EXTENSIBLE ? SubFormatTag(source) : source.formatTag;
    uint16_t bits = source.bitsPerSample;
    uint32_t frame = uint32_t(source.channels) * bits / 8;
    switch (tag) {
    case WAVE_FORMAT_PCM:
        if (bits % 8 != 0 || source.blockAlign != frame) return 0;
        return bits == 8 ? AUDIO_U8 : bits == 16 ? AUDIO_S16LSB : bits == 24 || bits == 32 ? AUDIO_S32LSB : 0;
    case WAVE_FORMAT_IEEE_FLOAT:
        return bits == 32 && source.blockAlign == frame ? AUDIO_F32LSB : 0;
    case WAVE_FORMAT_ALAW:
    case WAVE_FORMAT_MULAW:
        return bits == 8 && source.blockAlign == frame ? AUDIO_S16LSB : 0;
    case WAVE_FORMAT_ADPCM:
    case WAVE_FORMAT_IMA_ADPCM:
        // The decoder checks the block layout and the coefficients itself.
        return bits == 4 && source.blockAlign > 0 ? AUDIO_S16LSB : 0;
    default:
        return 0;
    }
}

bool Playable(uint16_t channels, uint32_t rate) {
    return channels >= 1 && channels <= kMaxChannels && rate >= kMinRate && rate <= kMaxRate;
}

bool ValidSource(const WaveFormatEx& source) {
    return Playable(source.channels, source.samplesPerSec) && DecodedFormat(source) != 0;
}

bool ValidDestination(const WaveFormatEx& destination) {
    return destination.formatTag == WAVE_FORMAT_PCM && Playable(destination.channels, destination.samplesPerSec) &&
           (destination.bitsPerSample == 8 || destination.bitsPerSample == 16) &&
           destination.blockAlign == destination.channels * destination.bitsPerSample / 8 && destination.extra.empty();
}

SDL_AudioFormat SdlFormat(const WaveFormatEx& pcm) { return pcm.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB; }

// Writes little-endian fields one after the other into a block of known size.
class Writer {
public:
    explicit Writer(size_t size) : bytes_(size) {}
    void Put16(uint32_t value) { Put(value, 2); }
    void Put32(uint32_t value) { Put(value, 4); }
    void PutBytes(const uint8_t* data, size_t size) {
        if (size > 0) std::memcpy(bytes_.data() + at_, data, size);
        at_ += size;
    }
    void PutId(const char* id) { PutBytes(reinterpret_cast<const uint8_t*>(id), 4); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    void Put(uint32_t value, size_t count) {
        for (size_t i = 0; i < count; ++i) bytes_[at_++] = uint8_t(value >> (8 * i));
    }
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
};

// A whole RIFF WAVE file holding the format and the samples, as SDL's
// decoder reads them.
std::vector<uint8_t> WaveFile(const WaveFormatEx& format, const uint8_t* data, size_t size) {
    bool plain = format.formatTag == WAVE_FORMAT_PCM && format.extra.empty();
    uint32_t fmtSize = plain ? 16 : uint32_t(18 + format.extra.size());
    size_t padded = size + (size & 1);
    Writer file(12 + 8 + fmtSize + 8 + padded);
    file.PutId("RIFF");
    file.Put32(uint32_t(4 + 8 + fmtSize + 8 + padded));
    file.PutId("WAVE");
    file.PutId("fmt ");
    file.Put32(fmtSize);
    file.Put16(format.formatTag);
    file.Put16(format.channels);
    file.Put32(format.samplesPerSec);
    file.Put32(format.avgBytesPerSec);
    file.Put16(format.blockAlign);
    file.Put16(format.bitsPerSample);
    if (!plain) {
        file.Put16(uint32_t(format.extra.size()));
        file.PutBytes(format.extra.data(), format.extra.size());
    }
    file.PutId("data");
    file.Put32(uint32_t(size));
    file.PutBytes(data, size);
    return file.Take();  // a pad byte stays 0
}

struct SdlWave {
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    ~SdlWave() { SDL_FreeWAV(samples); }
};

}  // namespace

std::optional<WaveFormatEx> AcmFormatSuggest(const WaveFormatEx& source, const WaveFormatEx& wanted, uint32_t keep) {
    if (!ValidSource(source)) return std::nullopt;
    if ((keep & ACM_SUGGEST_TAG) && wanted.formatTag != WAVE_FORMAT_PCM) return std::nullopt;
    bool pcm8 = source.formatTag == WAVE_FORMAT_PCM && source.bitsPerSample == 8;
    uint16_t channels = (keep & ACM_SUGGEST_CHANNELS) ? wanted.channels : source.channels;
    uint32_t rate = (keep & ACM_SUGGEST_RATE) ? wanted.samplesPerSec : source.samplesPerSec;
    uint16_t bits = (keep & ACM_SUGGEST_BITS) ? wanted.bitsPerSample : pcm8 ? 8 : 16;
    WaveFormatEx suggested = PcmWaveFormat(channels, rate, bits);
    if (!ValidDestination(suggested)) return std::nullopt;
    return suggested;
}

struct AcmStream::Impl {
    WaveFormatEx source, destination;
    SDL_AudioStream* stream = nullptr;
    ~Impl() {
        if (stream) SDL_FreeAudioStream(stream);
    }
};

AcmStream::AcmStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AcmStream::~AcmStream() = default;

std::unique_ptr<AcmStream> AcmStream::Open(const WaveFormatEx& source, const WaveFormatEx& destination) {
    if (!ValidSource(source) || !ValidDestination(destination)) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->source = source;
    impl->destination = destination;
    impl->stream = SDL_NewAudioStream(DecodedFormat(source), uint8_t(source.channels), int(source.samplesPerSec),
                                      SdlFormat(destination), uint8_t(destination.channels),
                                      int(destination.samplesPerSec));
    if (!impl->stream) return nullptr;
    return std::unique_ptr<AcmStream>(new AcmStream(std::move(impl)));
}

std::optional<size_t> AcmStream::DestinationSize(size_t sourceBytes) const {
    const WaveFormatEx& from = impl_->source;
    const WaveFormatEx& to = impl_->destination;
    if (sourceBytes > kMaxBytes) return std::nullopt;
    // No coding packs a sample into fewer bits than the format states.
    uint64_t frames = uint64_t(sourceBytes) * 8 / (uint64_t(from.bitsPerSample) * from.channels) + 1;
    uint64_t converted = (frames * to.samplesPerSec + from.samplesPerSec - 1) / from.samplesPerSec + kResamplerSlack;
    uint64_t bytes = converted * to.blockAlign;
    if (bytes > kMaxBytes) return std::nullopt;
    return size_t(bytes);
}

bool AcmStream::PrepareHeader(AcmStreamHeader& header) {
    if (header.prepared || (header.sourceLength > 0 && !header.source) ||
        (header.destinationLength > 0 && !header.destination))
        return false;
    header.prepared = true;
    return true;
}

bool AcmStream::UnprepareHeader(AcmStreamHeader& header) {
    if (!header.prepared) return false;
    header.prepared = false;
    return true;
}

bool AcmStream::Convert(AcmStreamHeader& header) {
    if (!header.prepared || header.sourceLength > kMaxBytes) return false;
    header.destinationLengthUsed = 0;
    if (header.sourceLength == 0) return true;
    std::vector<uint8_t> file = WaveFile(impl_->source, header.source, header.sourceLength);
    SdlWave wave;
    SDL_RWops* input = SDL_RWFromConstMem(file.data(), int(file.size()));
    if (!input || !SDL_LoadWAV_RW(input, 1, &wave.spec, &wave.samples, &wave.length)) return false;
    const WaveFormatEx& from = impl_->source;
    if (wave.spec.format != DecodedFormat(from) || wave.spec.channels != from.channels ||
        wave.spec.freq != int(from.samplesPerSec) || wave.length > kMaxBytes)
        return false;
    SDL_AudioStream* stream = impl_->stream;
    SDL_AudioStreamClear(stream);
    uint32_t frameBytes = SDL_AUDIO_BITSIZE(wave.spec.format) / 8 * wave.spec.channels;
    uint64_t frames = wave.length / frameBytes;
    std::vector<uint8_t> silence(size_t(kFlushFrames) * frameBytes, wave.spec.format == AUDIO_U8 ? 0x80 : 0);
    if (wave.length > 0 && SDL_AudioStreamPut(stream, wave.samples, int(wave.length)) != 0) return false;
    if (SDL_AudioStreamPut(stream, silence.data(), int(silence.size())) != 0) return false;
    if (SDL_AudioStreamFlush(stream) != 0) return false;
    // The converted samples start with the first one given: exactly the
    // source's length at the new rate is taken, without the silence.
    const WaveFormatEx& to = impl_->destination;
    uint64_t wanted = (frames * to.samplesPerSec + from.samplesPerSec / 2) / from.samplesPerSec * to.blockAlign;
    int available = SDL_AudioStreamAvailable(stream);
    if (available < 0 || wanted > header.destinationLength) return false;
    int take = int(std::min<uint64_t>(wanted, uint64_t(available)));
    int got = take > 0 ? SDL_AudioStreamGet(stream, header.destination, take) : 0;
    if (got != take) return false;
    header.destinationLengthUsed = size_t(got);
    return true;
}

}  // namespace calidor::platform
