// Fuzzes the wave reader and the conversion into the device's formats: any
// input must load or fail with TWaveSound's Error, never crash, read out of
// bounds or allocate beyond what the input can hold. The first byte picks
// the format converted to (channels, rate, bits), the rest is the file.
#include "assets/Stream.h"
#include "core/Error.h"
#include "sound/WaveSound.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace calidor;

namespace {

bool IsWaveError(const Error& e) { return std::strncmp(e.what(), "TWaveSound.", 11) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    TConstMemoryStream stream(data + 1, size - 1);
    TWaveSound wave("fuzz.wav");
    try {
        wave.LoadFromStream(stream);
    } catch (const Error& e) {
        if (!IsWaveError(e) || wave.Loaded || wave.Format || !wave.Data.empty()) __builtin_trap();
        return 0;
    }
    if (!wave.Loaded || !wave.Format) __builtin_trap();
    const uint16_t rates[] = {11025, 22050, 44100, 22050};
    uint16_t channels = (pick & 1) ? 2 : 1, rate = rates[(pick >> 1) & 3], bits = (pick & 8) ? 16 : 8;
    bool converts = wave.Channels() != channels || wave.SamplesPerSec() != rate || wave.BitsPerSample() != bits;
    try {
        wave.ConvertTo(channels, rate, bits);
    } catch (const Error& e) {
        if (!IsWaveError(e) || !wave.Loaded) __builtin_trap();
        return 0;
    }
    // A converted wave is whole frames of exactly the format asked for.
    const platform::WaveFormatEx& format = *wave.Format;
    if (converts && (format.formatTag != 1 || format.channels != channels || format.samplesPerSec != rate ||
                     format.bitsPerSample != bits || format.blockAlign != channels * bits / 8 ||
                     wave.DataSize() % format.blockAlign != 0))
        __builtin_trap();
    return 0;
}
