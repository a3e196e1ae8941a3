// TWaveSound: one sound in memory, its wave format and its samples, read from
// a RIFF WAVE file, a stream or the scene archive, and converted into the PCM
// format that the sound device plays.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/WaveFormat.h"

namespace calidor {

class TStream;

class TWaveSound {
public:
    TWaveSound() = default;
    explicit TWaveSound(std::string fileName) : FileName(std::move(fileName)) {}
    ~TWaveSound() { Clear(); }
    TWaveSound(const TWaveSound&) = delete;
    TWaveSound& operator=(const TWaveSound&) = delete;

    // Releases format and samples; not Loaded afterwards.
    void Clear();
    // Reads FileName. Raises "TWaveSound.LoadFromFile error: file <name> is
    // not open" when it cannot be opened.
    void LoadFromFile();
    // Reads the whole stream, from its start.
    void LoadFromStream(TStream& stream);
    // Converts the samples into PCM of the given shape (for a compressed
    // wave, Convert(0, 0, 0) decodes into the PCM that the codec chooses).
    void Convert(uint16_t channels, uint16_t samplesPerSec, uint16_t bitsPerSample);
    // Convert, when loaded and any of the three differs from the format.
    void ConvertTo(uint16_t channels, uint16_t samplesPerSec, uint16_t bitsPerSample);

    uint16_t Channels() const { return Format ? Format->channels : 0; }
    uint32_t SamplesPerSec() const { return Format ? Format->samplesPerSec : 0; }
    uint16_t BitsPerSample() const { return Format ? Format->bitsPerSample : 0; }
    uint32_t DataSize() const { return uint32_t(Data.size()); }

    // The format record; null when empty.
    std::unique_ptr<platform::WaveFormatEx> Format;
    // The samples; empty when empty.
    std::vector<uint8_t> Data;
    std::string FileName;
    bool Loaded = false;

private:
    // Reads a whole RIFF WAVE file held in memory.
    void Load(std::span<const uint8_t> file);
    [[noreturn]] void Fail(const char* operation, const std::string& message) const;
};

}  // namespace calidor
