// TWinSoundDevice and TWinSound: the software mixer on the platform's wave
// output. A ring of 33 small buffers (64 frames at 11025 Hz each, about
// 5.8 ms whatever the rate) is queued on the output; each buffer the output
// hands back is mixed anew from up to eight playing sounds and queued again,
// on the audio thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/WaveOut.h"
#include "sound/SoundDevice.h"

namespace calidor {

class TWinSoundDevice;

class TWinSound : public TCustomSound {
public:
    TWinSound(TWaveSound* wave, TWinSoundDevice* device);
    ~TWinSound() override;

    // From the beginning, when the device takes an eighth sound at most.
    void Play() override;
    void Stop() override;

    // Bytes of the wave already played, and where the next one is.
    uint32_t PlayPosition() const;
    const uint8_t* DataPtr() const;
    int32_t LeftGain() const;
    int32_t RightGain() const;

protected:
    void ApplyPan(int32_t pan) override;
    void ApplyVolume(int32_t volume) override;

private:
    friend class TWinSoundDevice;
    void UpdateGains();

    // Guarded by the device's mixing lock.
    uint32_t playPosition_ = 0;
    int32_t leftGain_ = 0, rightGain_ = 0;
};

class TWinSoundDevice : public TCustomSoundDevice {
public:
    static constexpr int BufferCount = 33;
    static constexpr size_t MaxPlaying = 8;

    // How the output is opened (tests put a fake output in the platform's place).
    using OutputOpener = std::function<std::unique_ptr<platform::WaveOut>(
        const platform::WaveFormatEx&, platform::WaveOut::DoneProc, void*)>;

    explicit TWinSoundDevice(OutputOpener open = &platform::WaveOut::Open);
    // Stops every sound, then closes the output.
    ~TWinSoundDevice() override;

    // Opens the output in the device's format, makes the 33 buffers and
    // starts the ring. Raises "TWinSoundDevice.Activate error: waveOutOpen
    // failed" or "... waveOutPrepareHeader failed".
    void Activate() override;
    // Queues all 33 buffers, mixed.
    void Start();
    // Hands every buffer back and closes the output. Raises
    // "TWinSoundDevice.Deactivate error: waveOutReset failed", "...
    // waveOutUnprepareHeader failed" or "... waveOutClose failed".
    void Deactivate() override;
    std::unique_ptr<TCustomSound> NewSound(TWaveSound* wave) override;
    void Pause() override;
    void Resume() override;
    void StopAll() override;

    // Mixes the playing sounds into the next buffer of the ring and queues it.
    void FillBuffer();
    // Takes a sound into the mix: refused when disabled or when eight play.
    bool AddPlaying(TWinSound& sound);
    void RemovePlaying(TWinSound& sound);

    // The output format while active.
    platform::WaveFormatEx WaveFormat;
    std::array<platform::WaveHeader, BufferCount> Headers{};
    // The sounds being mixed, in the order they started (under the lock).
    const std::vector<TWinSound*>& PlayingList() const { return playingList_; }
    int CurrentBuffer() const { return currentBuffer_; }
    bool Closing() const { return closing_; }
    platform::WaveOut* Handle() const { return handle_.get(); }

protected:
    void Unmix(TCustomSound& sound) override;
    void RewindPlaying() override;

private:
    friend class TWinSound;
    static void BufferDone(void* instance, platform::WaveHeader& header);
    void ReleaseBuffers();
    // Mixes `count` bytes of every playing sound into `out`.
    void MixChunk(uint8_t* out, uint32_t count);
    // The bytes of a sound's wave that are whole output frames.
    uint32_t PlayableSize(const TWinSound& sound) const;

    OutputOpener open_;
    std::array<std::vector<uint8_t>, BufferCount> blocks_;
    std::vector<int32_t> sums_;  // one chunk of mixed samples
    std::vector<TWinSound*> playingList_;
    int currentBuffer_ = 0;
    std::atomic<bool> closing_{false};
    // Declared last: destroyed first, so the audio thread has ended before
    // the buffers go.
    std::unique_ptr<platform::WaveOut> handle_;
};

}  // namespace calidor
