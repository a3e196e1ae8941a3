// The mixer's hot path: filling output buffers from eight looping voices at
// the shipped format (22050 Hz, 16-bit, stereo), one buffer (5.8 ms of sound)
// and the whole ring of 33 (192 ms), each beside a memcpy of the same output
// bytes in the same run as the floor.
#include "sound/WinSoundDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

using namespace calidor;

namespace {

constexpr size_t kBufferBytes = 512;  // 64 frames at 11025 Hz, at 22050 Hz stereo 16-bit

// An output that takes every buffer and plays nothing.
class NullOutput : public platform::WaveOut {
public:
    bool PrepareHeader(platform::WaveHeader&) override { return true; }
    bool UnprepareHeader(platform::WaveHeader&) override { return true; }
    bool Write(platform::WaveHeader&) override { return true; }
    bool Reset() override { return true; }
    bool Pause() override { return true; }
    bool Restart() override { return true; }
    bool Close() override { return true; }
};

// Eight looping voices of noise, of different lengths so that their ends
// split buffers into chunks at different places, at volumes and pans.
struct EightVoices {
    TWinSoundDevice device{[](const platform::WaveFormatEx&, platform::WaveOut::DoneProc, void*) {
        return std::unique_ptr<platform::WaveOut>(new NullOutput);
    }};
    std::vector<std::unique_ptr<TWaveSound>> waves;
    std::vector<std::unique_ptr<TWinSound>> voices;

    EightVoices() {
        device.SetFormat(1, 1, 2);
        std::mt19937 random(3);
        for (int i = 0; i < 8; ++i) {
            auto wave = std::make_unique<TWaveSound>("noise.wav");
            wave->Format = std::make_unique<platform::WaveFormatEx>(platform::PcmWaveFormat(2, 22050, 16));
            wave->Data.resize(size_t(22050 + 1000 * i) * 4);
            for (uint8_t& byte : wave->Data) byte = uint8_t(random());
            wave->Loaded = true;
            auto voice = std::make_unique<TWinSound>(wave.get(), &device);
            voice->SetLooped(true);
            voice->SetVolume(60 + 5 * i);
            voice->SetPan(-70 + 20 * i);
            voice->Play();
            waves.push_back(std::move(wave));
            voices.push_back(std::move(voice));
        }
        device.SetActive(true);
    }
};

void MixEightVoices(benchmark::State& state) {
    EightVoices mix;
    const int buffers = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < buffers; ++i) mix.device.FillBuffer();
        benchmark::DoNotOptimize(mix.device.Headers[0].data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * buffers * int64_t(kBufferBytes));
}
BENCHMARK(MixEightVoices)->ArgName("buffers")->Arg(1)->Arg(33);

void MemcpyOfTheOutput(benchmark::State& state) {
    const size_t bytes = size_t(state.range(0)) * kBufferBytes;
    std::vector<uint8_t> src(bytes, 7), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(MemcpyOfTheOutput)->ArgName("buffers")->Arg(1)->Arg(33);

}  // namespace
