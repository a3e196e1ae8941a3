// The wave format record that the platform's audio services speak: the fields
// of a RIFF "fmt " chunk (WAVEFORMATEX) and the format-specific bytes after it.
#pragma once

#include <cstdint>
#include <vector>

namespace calidor::platform {

constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct WaveFormatEx {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    std::vector<uint8_t> extra;  // the extra size is its length
};

// A PCM record: block align = bits x channels / 8, bytes per second = block
// align x rate, no extra bytes.
inline WaveFormatEx PcmWaveFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    WaveFormatEx format;
    format.formatTag = WAVE_FORMAT_PCM;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.bitsPerSample = bitsPerSample;
    format.blockAlign = uint16_t(uint32_t(bitsPerSample) * channels / 8);
    format.avgBytesPerSec = uint32_t(format.blockAlign) * samplesPerSec;
    return format;
}

}  // namespace calidor::platform
