// TWaveSound (see WaveSound.h). Files are read by walking their RIFF chunks
// over the bytes in memory: every size comes from the file, so each one is
// checked against the bytes that are really there before it is used.
#include "sound/WaveSound.h"

#include <cstring>
#include <optional>

#include "assets/Stream.h"
#include "core/Error.h"
#include "platform/AudioCodec.h"
#include "platform/Resources.h"

namespace calidor {

using platform::WaveFormatEx;

namespace {

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A chunk found in a file: where its data start and how long it says they are.
struct Chunk {
    uint64_t data = 0;
    uint64_t size = 0;
    uint64_t End() const { return data + size; }
};

// Chunk navigation over a file in memory (the multimedia file I/O's descend,
// read and ascend). Every chunk is 8 bytes of header, its data and a pad byte
// when its size is odd.
class ChunkReader {
public:
    explicit ChunkReader(std::span<const uint8_t> file) : file_(file) {}

    // The first top-level "RIFF" chunk whose form type is `form`; its data
    // start after the form type. A RIFF size that claims more than the file
    // holds is taken as running to the file's end, as writers that stream
    // leave it.
    std::optional<Chunk> FindRiff(const char* form) const {
        for (uint64_t at = 0; at + 12 <= file_.size();) {
            uint64_t size = Get32(file_.data() + at + 4);
            if (Is(at, "RIFF") && std::memcmp(file_.data() + at + 8, form, 4) == 0) {
                uint64_t end = std::min<uint64_t>(at + 8 + size, file_.size());
                if (end < at + 12) return std::nullopt;
                return Chunk{at + 12, end - (at + 12)};
            }
            at += 8 + size + (size & 1);
        }
        return std::nullopt;
    }

    // The first chunk named `id` inside `parent`, in whatever order the
    // chunks come. Its size is as the file states it; reads check it.
    std::optional<Chunk> FindChunk(const Chunk& parent, const char* id) const {
        for (uint64_t at = parent.data; at + 8 <= parent.End();) {
            uint64_t size = Get32(file_.data() + at + 4);
            if (Is(at, id)) return Chunk{at + 8, size};
            at += 8 + size + (size & 1);
        }
        return std::nullopt;
    }

    // `count` bytes at `offset` of the chunk, or null when the chunk or the
    // file ends before them.
    const uint8_t* Read(const Chunk& chunk, uint64_t offset, uint64_t count) const {
        if (offset + count > chunk.size || chunk.data + offset + count > file_.size()) return nullptr;
        return file_.data() + chunk.data + offset;
    }

    // Leaving a chunk steps to its end inside its parent: the chunk must fit
    // (its pad byte may be missing at the very end).
    bool Ascend(const Chunk& parent, const Chunk& chunk) const { return chunk.End() <= parent.End(); }

private:
    bool Is(uint64_t at, const char* id) const { return std::memcmp(file_.data() + at, id, 4) == 0; }

    std::span<const uint8_t> file_;
};

// The fields of a "fmt " chunk before the extra size.
constexpr uint64_t kFormatFields = 16;

}  // namespace

void TWaveSound::Fail(const char* operation, const std::string& message) const {
    throw Error(std::string("TWaveSound.") + operation + " error: " + message + " file " + FileName);
}

void TWaveSound::Clear() {
    Format.reset();
    Data.clear();
    Data.shrink_to_fit();
    Loaded = false;
}

void TWaveSound::LoadFromFile() {
    TFileStream file(platform::NativeFileName(FileName), TFileStream::Mode::Read);
    if (!file.Opened()) throw Error("TWaveSound.LoadFromFile error: file " + FileName + " is not open");
    LoadFromStream(file);
}

void TWaveSound::LoadFromStream(TStream& stream) {
    // A memory stream is read where it lies; any other is copied first.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
        Load(memory->Bytes());
        return;
    }
    std::vector<unsigned char> copy;
    try {
        // A wave's sizes are 32-bit: a longer stream cannot be one.
        if (stream.Size() > UINT32_MAX) throw Error("too large");
        stream.Seek(0);
        copy = stream.ReadAll();
    } catch (const Error&) {
        Fail("LoadFromStream", "mmioOpen stream failed");
    }
    Load(copy);
}

void TWaveSound::Load(std::span<const uint8_t> file) {
    Clear();
    ChunkReader reader(file);
    std::optional<Chunk> riff = reader.FindRiff("WAVE");
    if (!riff) Fail("Load", "Find RIFF failed");
    std::optional<Chunk> fmt = reader.FindChunk(*riff, "fmt ");
    if (!fmt) Fail("Load", "Find fmt CHUNK failed");
    const uint8_t* fields = reader.Read(*fmt, 0, kFormatFields);
    // Longer than the fields: the 16-bit extra size follows them.
    const uint8_t* extraSize = fmt->size > kFormatFields ? reader.Read(*fmt, kFormatFields, 2) : nullptr;
    if (!fields || (fmt->size > kFormatFields && !extraSize)) Fail("Load", "Read Wave format failed");

    try {
        auto format = std::make_unique<WaveFormatEx>();
        format->formatTag = Get16(fields);
        format->channels = Get16(fields + 2);
        format->samplesPerSec = Get32(fields + 4);
        format->avgBytesPerSec = Get32(fields + 8);
        format->blockAlign = Get16(fields + 12);
        format->bitsPerSample = Get16(fields + 14);
        if (extraSize && Get16(extraSize) > 0) {
            // The extra bytes belong to the chunk: past its end they are not there.
            const uint8_t* extra = reader.Read(*fmt, kFormatFields + 2, Get16(extraSize));
            if (!extra) Fail("Load", "Read Extra data failed");
            format->extra.assign(extra, extra + Get16(extraSize));
        }
        Format = std::move(format);
        if (!reader.Ascend(*riff, *fmt)) Fail("Load", "Release CHUNCK failed");

        std::optional<Chunk> data = reader.FindChunk(*riff, "data");
        if (!data) Fail("Load", "Find data CHUNK failed");
        // An empty wave keeps its block align: 0 would leave a format that
        // nothing can convert.
        if (Format->blockAlign > data->size && data->size > 0) Format->blockAlign = uint16_t(data->size);
        const uint8_t* samples = reader.Read(*data, 0, data->size);
        if (!samples) Fail("Load", "Read Wave data failed");
        Data.assign(samples, samples + data->size);
        Loaded = true;
        if (Format->formatTag != platform::WAVE_FORMAT_PCM) Convert(0, 0, 0);
    } catch (...) {
        Clear();
        throw;
    }
}

void TWaveSound::Convert(uint16_t channels, uint16_t samplesPerSec, uint16_t bitsPerSample) {
    using namespace platform;
    // Without a format there is nothing the codec could read.
    if (!Format) Fail("Convert", "acmFormatSuggest failed");
    WaveFormatEx target;
    target.formatTag = WAVE_FORMAT_PCM;
    target.channels = channels;
    target.samplesPerSec = samplesPerSec;
    target.bitsPerSample = bitsPerSample;
    // PCM keeps what was asked for; a compressed wave decodes into the PCM
    // that the codec offers.
    uint32_t keep = Format->formatTag == WAVE_FORMAT_PCM ? ACM_SUGGEST_ALL : ACM_SUGGEST_TAG;
    std::optional<WaveFormatEx> suggested = AcmFormatSuggest(*Format, target, keep);
    if (!suggested) Fail("Convert", "acmFormatSuggest failed");
    std::unique_ptr<AcmStream> stream = AcmStream::Open(*Format, *suggested);
    if (!stream) Fail("Convert", "acmStreamOpen failed");
    std::optional<size_t> size = stream->DestinationSize(Data.size());
    if (!size) Fail("Convert", "acmStreamSize failed");
    std::vector<uint8_t> converted(*size);
    AcmStreamHeader header;
    header.source = Data.data();
    header.sourceLength = Data.size();
    header.destination = converted.data();
    header.destinationLength = converted.size();
    if (!stream->PrepareHeader(header)) Fail("Convert", "acmStreamPrepareHeader failed");
    bool converts = stream->Convert(header);
    stream->UnprepareHeader(header);
    if (!converts) Fail("Convert", "acmStreamConvert failed");
    converted.resize(header.destinationLengthUsed);
    converted.shrink_to_fit();
    Format = std::make_unique<WaveFormatEx>(*suggested);
    Data = std::move(converted);
}

void TWaveSound::ConvertTo(uint16_t channels, uint16_t samplesPerSec, uint16_t bitsPerSample) {
    if (Loaded && (channels != Channels() || samplesPerSec != SamplesPerSec() || bitsPerSample != BitsPerSample()))
        Convert(channels, samplesPerSec, bitsPerSample);
}

}  // namespace calidor
