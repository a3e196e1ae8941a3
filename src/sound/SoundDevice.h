// TCustomSound and TCustomSoundDevice: the sound output of the program, its
// format and volumes, the waves it has loaded (one per file name) and the
// sounds that play them. The device of the platform mixes the playing sounds
// on an audio thread; everything both threads touch is guarded by the
// device's mixing lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sound/WaveSound.h"

namespace calidor {

class TCustomSoundDevice;

// One playing instance of a wave with its own volume, pan, loop and position.
class TCustomSound {
public:
    // Volume = the device's sound volume, pan 0.
    TCustomSound(TWaveSound* wave, TCustomSoundDevice* device);
    // Leaves the device: out of the mix and out of its Sounds list.
    virtual ~TCustomSound();
    TCustomSound(const TCustomSound&) = delete;
    TCustomSound& operator=(const TCustomSound&) = delete;

    // 0..100, clamped.
    void SetVolume(int32_t volume);
    // -100 (left) .. +100 (right), clamped.
    void SetPan(int32_t pan);
    // Follows the device's music volume instead of its sound volume.
    void SetMusic(bool music);
    void SetLooped(bool looped);
    // Starts from the beginning when not playing (OnPlay first).
    virtual void Play();
    // Stops when playing (OnStop first). The mixer also stops a sound that
    // reaches its end unloopped, on the audio thread.
    virtual void Stop();

    bool Playing() const;
    bool Looped() const;
    int32_t Volume() const;
    int32_t Pan() const;
    bool Music() const { return music_; }
    TCustomSoundDevice* Device() const { return device_; }
    TWaveSound* Wave() const { return wave_; }

    // Called with the sound; OnStop may come from the audio thread.
    std::function<void(TCustomSound&)> OnPlay, OnStop;

protected:
    // The mixer's gains follow these; nothing here.
    virtual void ApplyPan(int32_t) {}
    virtual void ApplyVolume(int32_t) {}
    // The device's mixing lock (a lock of its own once the device is gone).
    std::recursive_mutex& Lock() const;

    // Guarded by Lock().
    bool playing_ = false;
    bool looped_ = false;
    int32_t volume_ = 0;
    int32_t pan_ = 0;

private:
    friend class TCustomSoundDevice;
    TWaveSound* wave_;
    TCustomSoundDevice* device_;
    bool music_ = false;
    mutable std::recursive_mutex ownLock_;
};

class TCustomSoundDevice {
public:
    TCustomSoundDevice();
    // A device of the platform closes its output in its own destructor; this
    // one frees the sounds and the waves.
    virtual ~TCustomSoundDevice();
    TCustomSoundDevice(const TCustomSoundDevice&) = delete;
    TCustomSoundDevice& operator=(const TCustomSoundDevice&) = delete;

    // Opening and closing the output; nothing here.
    virtual void Activate() {}
    virtual void Deactivate() {}
    // A sound of this device on the wave.
    virtual std::unique_ptr<TCustomSound> NewSound(TWaveSound* wave);
    // Stores the output format, enables the device, reopens an open output
    // in it and reads and converts every wave again.
    virtual void SetFormat(uint8_t rateIndex, uint8_t bits16, int32_t channels);
    virtual void Pause() {}
    virtual void Resume() {}
    virtual void StopAll() {}

    bool IsActive() const { return enabled_ && active_; }
    // Opens or closes the output. A failure disables the device quietly:
    // from then on no sound is made, loaded or played until SetFormat.
    void SetActive(bool active);
    // A stopped sound of the file (its wave loaded once per file name, the
    // folder not counting); null when the device is disabled. Wave errors
    // propagate.
    TCustomSound* CreateSound(const std::string& path);
    // Reads the wave (through the scene-file reader with FromReader; a file
    // the reader does not have leaves it as it was) and converts it into the
    // output format. Nothing when disabled.
    void LoadWave(TWaveSound& wave);
    // Sets the volume of every sound (music sounds: SetMusicVolume).
    void SetSoundVolume(int32_t volume);
    void SetMusicVolume(int32_t volume);

    int SoundCount() const { return int(sounds_.size()); }
    TCustomSound* Sound(int index) const { return sounds_.at(size_t(index)).get(); }
    int WaveCount() const { return int(waves_.size()); }
    TWaveSound* Wave(int index) const { return waves_.at(size_t(index)).second.get(); }
    // Takes a sound out of the mix and out of Sounds, handing it over.
    std::unique_ptr<TCustomSound> RemoveSound(TCustomSound* sound);
    void FreeSounds();
    void FreeWaves();
    // SetActive(false), FreeSounds, FreeWaves.
    void CloseAll();

    bool Active() const { return active_; }
    bool Enabled() const { return enabled_; }
    // 11025 Hz for RateIndex 0, 44100 for 2, 22050 otherwise.
    uint32_t Rate() const;
    uint16_t Bits() const { return Bits16 ? 16 : 8; }
    int32_t SoundVolume() const { return soundVolume_; }
    int32_t MusicVolume() const { return musicVolume_; }
    int32_t PlayingCount() const;

    int32_t Channels = 1;
    uint8_t Bits16 = 1;
    uint8_t RateIndex = 1;
    // Waves are opened through the scene-file reader instead of from disk.
    bool FromReader = false;

    // Guards what the audio thread reads: the playing sounds, their
    // positions, gains and flags, PlayingCount. Never held while the output
    // is opened or closed.
    std::recursive_mutex& MixLock() const { return mixLock_; }

protected:
    friend class TCustomSound;
    // Takes a sound that is going away out of the mix, without events.
    virtual void Unmix(TCustomSound& sound);
    // Playing sounds start again from their beginning (their waves changed).
    virtual void RewindPlaying() {}
    // Under the mixing lock.
    int32_t playingCount_ = 0;

private:
    void ApplyDeviceVolume(bool music, int32_t volume);

    bool active_ = false;
    bool enabled_ = true;
    int32_t soundVolume_ = 100;
    int32_t musicVolume_ = 100;
    std::vector<std::unique_ptr<TCustomSound>> sounds_;
    // By file name without folder, sorted without regard to case.
    std::vector<std::pair<std::string, std::unique_ptr<TWaveSound>>> waves_;
    mutable std::recursive_mutex mixLock_;
};

// The process's one sound device (the platform's), made on first use; the
// scene's sounds play through it.
TCustomSoundDevice& SoundDevice();
// Stops every sound and destroys the device; the program does so at its end.
// A later SoundDevice() makes a new one.
void FreeSoundDevice();
// Puts another device in its place (tests); the old one is freed first.
void SetSoundDevice(std::unique_ptr<TCustomSoundDevice> device);

// Owns the process's sound device for the program's run: made at the start,
// stopped and destroyed at the end, also when the run ends in an error.
class TSoundDeviceLifetime {
public:
    TSoundDeviceLifetime() { SoundDevice(); }
    ~TSoundDeviceLifetime() { FreeSoundDevice(); }
    TSoundDeviceLifetime(const TSoundDeviceLifetime&) = delete;
    TSoundDeviceLifetime& operator=(const TSoundDeviceLifetime&) = delete;
};

}  // namespace calidor
