// The scene's sounds: TSceneSoundList sets the process's sound device up from
// the scene file, keeps the listener and the user's volumes and keeps the
// output open while anything plays; TSceneSound is one looping sound, placed
// at a visual object when it has one (distance sets its volume, direction
// its pan).
#pragma once

#include <cstdint>
#include <string>

#include "gl/VectorMath.h"
#include "scene/MainObject.h"

namespace calidor {

class TCustomSound;
class TMainVisualObject;

class TSceneSoundList : public TResource {
public:
    const char* ClassName() const override { return "TSceneSoundList"; }

    // The device's format and volumes, the listener, then the items' keys.
    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    // Positions and starts the visible sounds, then keeps the output open
    // exactly while a sound plays.
    void Render() override;
    // "<list> SoundVolume", "<list> MusicVolume", "<list> Active", and each
    // sound's "<sound>Played", "<sound>Volume", "<sound>Pan".
    void LoadSettings() override;
    void SaveSettings() override;

    class TSceneSound* Sound(int index) const;
    int32_t SoundVolume() const;
    int32_t MusicVolume() const;
    void SetSoundVolume(int32_t volume);
    void SetMusicVolume(int32_t volume);

    bool InitDevice = false;
    uint8_t Rate = 1;  // 0 11025 Hz, 1 22050 Hz, 2 44100 Hz
    uint8_t Bits = 1;  // 1 16-bit, 0 8-bit
    int32_t Channels = 1;
    TVector ListenerPos{0, 0, 0};
    TVector ListenerDir{1, 0, 0};
};

class TSceneSound : public TMainObject {
public:
    // The device sound stops (the device keeps it).
    ~TSceneSound() override;
    const char* ClassName() const override { return "TSceneSound"; }

    // Replaces the device sound by one of the file (relative to the list's
    // Path). Raises an invalid type conversion outside a TSceneSoundList.
    void SetFileName(const std::string& name);
    const std::string& FileName() const { return fileName_; }
    // Hidden sounds stop.
    void SetVisible(bool visible) override;
    void SetBaseVolume(int32_t volume);
    int32_t BaseVolume() const { return baseVolume_; }
    void SetPan(int32_t pan);
    int32_t Pan() const;
    bool IsPlaying() const;
    // The device sound; null when the device was disabled.
    TCustomSound* Sound() const { return sound_; }

    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    // Sets volume and pan (from the place of the visual object with
    // Enable3D) and plays the sound when it does not play.
    void RenderOpaque() override;

    // The volume and pan that a source at `position` gets.
    int32_t DistanceVolume(const TVector& position) const;
    static int32_t DirectionPan(const TVector& position, const TVector& listenerPos, const TVector& listenerDir);

    bool Enable3D = false;
    float MinDistance = 0, MaxDistance = 0;
    int32_t MinVolume = 0, MaxVolume = 0;  // percentages of BaseVolume
    TMainVisualObject* VisualObject = nullptr;

private:
    TSceneSoundList* List() const;

    TCustomSound* sound_ = nullptr;  // owned by the device
    std::string fileName_;
    int32_t baseVolume_ = 100;
};

// Makes "TSceneSound" and "TSceneSoundList" known to the scene class registry.
void RegisterSoundClasses();

}  // namespace calidor
