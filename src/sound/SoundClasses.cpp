// TSceneSoundList and TSceneSound (see SoundClasses.h).
#include "sound/SoundClasses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Convert.h"
#include "core/Error.h"
#include "scene/MainScene.h"
#include "scene/ResourceLoader.h"
#include "scene/SceneHost.h"
#include "scene/SceneRegistry.h"
#include "scene/VisualObjects.h"
#include "sound/SoundDevice.h"

namespace calidor {

namespace {

// To the nearest integer, halves to even.
double Nearest(double value) { return std::nearbyint(value); }

// This is null outside a scene, and the settings methods then skip straight to the base.
ISceneHost* HostOf(const TMainObject& object) { return object.Scene() ? object.Scene()->Application : nullptr; }

}  // namespace

// --- TSceneSoundList ---

void TSceneSoundList::LoadFromLoader(TResourceLoader& loader) {
    // The device is shared by the process, so loading a second list overwrites the format and
    // volumes the first one set. Missing keys keep the present values.
    TCustomSoundDevice& device = SoundDevice();
    InitDevice = loader.ReadBool("InitDevice", InitDevice);
    // Rate and Bits are codes narrowed to one byte, with meanings given in the field comments.
    // Channels is stored as read.
    Rate = uint8_t(loader.ReadInteger("Rate", Rate));
    Bits = uint8_t(loader.ReadInteger("Bits", Bits));
    Channels = loader.ReadInteger("Channels", Channels);
    // The format and the reader mode are set before any wave is loaded.
    if (InitDevice) device.SetFormat(Rate, Bits, Channels);
    device.SetSoundVolume(loader.ReadInteger("SoundVolume", device.SoundVolume()));
    device.SetMusicVolume(loader.ReadInteger("MusicVolume", device.MusicVolume()));
    ListenerPos = loader.ReadVector("ListenerPos", ListenerPos);
    ListenerDir = loader.ReadVector("ListenerDir", ListenerDir);
    // The reader mode follows the scene's source mode, and it is off when there is no scene.
    device.FromReader = Scene() && (Scene()->SourceMode & smReader);
    // Unlike SaveToLoader, the base call comes last here.
    TResource::LoadFromLoader(loader);
}

void TSceneSoundList::SaveToLoader(TResourceLoader& loader) {
    TResource::SaveToLoader(loader);
    loader.WriteBool("InitDevice", InitDevice);
    loader.WriteInteger("Rate", Rate);
    loader.WriteInteger("Bits", Bits);
    loader.WriteInteger("Channels", Channels);
    loader.WriteInteger("SoundVolume", SoundVolume());
    loader.WriteInteger("MusicVolume", MusicVolume());
    loader.WriteVector("ListenerPos", ListenerPos);
    loader.WriteVector("ListenerDir", ListenerDir);
}

// Activity is decided after the base render has given the items their turn, so a sound started
// this frame keeps the output open.
void TSceneSoundList::Render() {
    TResource::Render();
    TCustomSoundDevice& device = SoundDevice();
    device.SetActive(device.PlayingCount() > 0);
}

// This is null for an item that is not a TSceneSound, and callers skip such items.
TSceneSound* TSceneSoundList::Sound(int index) const { return dynamic_cast<TSceneSound*>(Item(index)); }

int32_t TSceneSoundList::SoundVolume() const { return SoundDevice().SoundVolume(); }
int32_t TSceneSoundList::MusicVolume() const { return SoundDevice().MusicVolume(); }
void TSceneSoundList::SetSoundVolume(int32_t volume) { SoundDevice().SetSoundVolume(volume); }
void TSceneSoundList::SetMusicVolume(int32_t volume) { SoundDevice().SetMusicVolume(volume); }

// Option keys join names: the list's name with a space, a sound's name without one. A list Sounds
// and a sound Rain give "Sounds SoundVolume" and "RainPlayed". Present values are the defaults, so
// absent options change nothing.
void TSceneSoundList::LoadSettings() {
    if (ISceneHost* host = HostOf(*this)) {
        TCustomSoundDevice& device = SoundDevice();
        device.SetSoundVolume(host->ReadOptionInteger(Name + " SoundVolume", device.SoundVolume()));
        device.SetMusicVolume(host->ReadOptionInteger(Name + " MusicVolume", device.MusicVolume()));
        device.SetActive(host->ReadOptionBool(Name + " Active", device.IsActive()));
        for (int i = 0; i < Count(); ++i) {
            TSceneSound* sound = Sound(i);
            if (!sound) continue;
            // Played maps to visibility, and reading false stops the sound at once.
            sound->SetVisible(host->ReadOptionBool(sound->Name + "Played", sound->Visible()));
            sound->SetBaseVolume(host->ReadOptionInteger(sound->Name + "Volume", sound->BaseVolume()));
            sound->SetPan(host->ReadOptionInteger(sound->Name + "Pan", sound->Pan()));
        }
    }
    TResource::LoadSettings();
}

void TSceneSoundList::SaveSettings() {
    if (ISceneHost* host = HostOf(*this)) {
        TCustomSoundDevice& device = SoundDevice();
        host->WriteOptionInteger(Name + " SoundVolume", device.SoundVolume());
        host->WriteOptionInteger(Name + " MusicVolume", device.MusicVolume());
        host->WriteOptionBool(Name + " Active", device.IsActive());
        for (int i = 0; i < Count(); ++i) {
            TSceneSound* sound = Sound(i);
            if (!sound) continue;
            host->WriteOptionBool(sound->Name + "Played", sound->Visible());
            host->WriteOptionInteger(sound->Name + "Volume", sound->BaseVolume());
            host->WriteOptionInteger(sound->Name + "Pan", sound->Pan());
        }
    }
    TResource::SaveSettings();
}

// --- TSceneSound ---

TSceneSound::~TSceneSound() {
    // The device keeps the sound, but nothing would ever stop it again.
    if (sound_ && sound_->Device()) sound_->Stop();
}

// This is null when the owner is not a sound list.
TSceneSoundList* TSceneSound::List() const { return dynamic_cast<TSceneSoundList*>(Owner()); }

void TSceneSound::SetFileName(const std::string& name) {
    TSceneSoundList* list = List();
    // The check comes before any change, so a throw leaves the old sound and name in place.
    if (!list) throw Error("TSceneSound.SetFileName error: Invalid type conversion: " + Name + " is not in a TSceneSoundList");
    // Setting the same name again still makes a new device sound, and the old one's Looped, Music,
    // Volume and Pan are not carried over.
    if (sound_ && sound_->Device()) sound_->Device()->RemoveSound(sound_);  // destroyed here
    // sound_ is cleared even when there was no device, so it never points at a removed sound.
    sound_ = nullptr;
    fileName_ = name;
    // A sound without a file plays nothing.
    if (!name.empty()) sound_ = SoundDevice().CreateSound(CombinePath(list->Path, name));
}

void TSceneSound::SetVisible(bool visible) {
    TMainObject::SetVisible(visible);
    if (!visible && sound_) sound_->Stop();
}

// For example, 150 is stored as 100 and -5 as 0.
void TSceneSound::SetBaseVolume(int32_t volume) { baseVolume_ = std::clamp(volume, 0, 100); }

void TSceneSound::SetPan(int32_t pan) {
    // Without a device sound the pan is dropped, and Pan() then reads 0.
    if (sound_) sound_->SetPan(pan);
}

int32_t TSceneSound::Pan() const { return sound_ ? sound_->Pan() : 0; }

bool TSceneSound::IsPlaying() const { return sound_ && sound_->Playing(); }

void TSceneSound::LoadFromLoader(TResourceLoader& loader) {
    TMainObject::LoadFromLoader(loader);
    // The file name is read first because Looped and the keys after it go to the sound it makes.
    // Without a sound, those four keys are not read.
    SetFileName(Trim(loader.ReadString("FileName", fileName_)));
    if (sound_) {
        sound_->SetLooped(loader.ReadBool("Looped", sound_->Looped()));
        sound_->SetMusic(loader.ReadBool("Music", sound_->Music()));
        sound_->SetVolume(loader.ReadInteger("Volume", sound_->Volume()));
        sound_->SetPan(loader.ReadInteger("Pan", sound_->Pan()));
    }
    Enable3D = loader.ReadBool("Enable3D", Enable3D);
    MinDistance = float(loader.ReadFloat("MinDistance", MinDistance));
    MinVolume = loader.ReadInteger("MinVolume", MinVolume);
    MaxDistance = float(loader.ReadFloat("MaxDistance", MaxDistance));
    MaxVolume = loader.ReadInteger("MaxVolume", MaxVolume);
    // A reference to anything other than a visual object reads as null.
    VisualObject = dynamic_cast<TMainVisualObject*>(loader.ReadReference("VisualObject", VisualObject));
}

// Base keys are written after the sound's own, the reverse of LoadFromLoader's order.
void TSceneSound::SaveToLoader(TResourceLoader& loader) {
    loader.WriteString("FileName", fileName_);
    if (sound_) {
        loader.WriteBool("Looped", sound_->Looped());
        loader.WriteBool("Music", sound_->Music());
        loader.WriteInteger("Volume", sound_->Volume());
        loader.WriteInteger("Pan", sound_->Pan());
    }
    loader.WriteBool("Enable3D", Enable3D);
    loader.WriteFloat("MinDistance", MinDistance);
    loader.WriteInteger("MinVolume", MinVolume);
    loader.WriteFloat("MaxDistance", MaxDistance);
    loader.WriteInteger("MaxVolume", MaxVolume);
    loader.WriteReference("VisualObject", VisualObject);
    TMainObject::SaveToLoader(loader);
}

int32_t TSceneSound::DistanceVolume(const TVector& position) const {
    TSceneSoundList* list = List();
    // Distance is measured to the list's listener, or to the origin outside a list. Closer than
    // MinDistance, or with equal radii, MaxVolume percent of the base applies. Beyond MaxDistance,
    // MinVolume percent applies.
    double distance = VectorDistance(position, list ? list->ListenerPos : TVector{0, 0, 0});
    int64_t base = baseVolume_;
    if (distance < MinDistance || MinDistance == MaxDistance) return int32_t(base * MaxVolume / 100);
    if (distance > MaxDistance) return int32_t(base * MinVolume / 100);
    // t falls from 1 at MinDistance to 0 at MaxDistance. Take Min 10, Max 30, MinVolume 20,
    // MaxVolume 80, base 100 and distance 15: t = 1 - 5/20 = 0.75, level = 20 + 45 = 65, and the
    // result is 65.
    double t = 1 - std::fabs((distance - MinDistance) / (double(MaxDistance) - MinDistance));
    if (!(t >= 0)) t = 0;  // a radius a file gave as infinite
    int64_t level = MinVolume + int64_t(Nearest((int64_t(MaxVolume) - MinVolume) * std::min(t, 1.0)));
    // The product is computed in 64 bits and clamped to the int32 range.
    return int32_t(std::clamp<int64_t>(base * level / 100, INT32_MIN, INT32_MAX));
}

int32_t TSceneSound::DirectionPan(const TVector& position, const TVector& listenerPos, const TVector& listenerDir) {
    TVector direction = VectorNormalize(VectorSubtract(position, listenerPos));
    TVector across = VectorCross(listenerDir, direction);
    // The cross product's length and the dot product share listenerDir's length, so atan2 gives
    // the unsigned angle from 0 to pi without normalising listenerDir.
    double angle = std::atan2(double(VectorLength(across)), double(VectorDot(listenerDir, direction)));
    if (across.y > 0) angle = -angle;  // (0, 1, 0) . across
    // Take ListenerDir (1,0,0) and a source at (0,0,1): the cross product's y is -1, so the angle
    // stays +pi/2, e is 0.5 and the pan is +100. At 135 degrees, e is 0.75 and the pan is 200 *
    // 0.25 = 50.
    double e = angle / std::numbers::pi;
    // Ahead and behind are the middle; a right angle is fully to one side.
    double pan = e < -0.5 ? -200 * (e + 1) : e > 0.5 ? 200 * (1 - e) : 200 * e;
    // A non-finite result, as from NaN coordinates, gives the middle.
    if (!std::isfinite(pan)) return 0;
    return int32_t(Nearest(pan));
}

// Without Enable3D the base volume is used as it is. With Enable3D but no visual object or list,
// volume and pan keep their last values. Each call restarts a stopped sound, so a non-looping
// sound repeats for as long as it is rendered.
void TSceneSound::RenderOpaque() {
    if (!sound_) return;
    TSceneSoundList* list = List();
    if (!Enable3D) {
        sound_->SetVolume(baseVolume_);
    } else if (VisualObject && list) {
        TVector position = VisualObject->GetPosition();
        sound_->SetVolume(DistanceVolume(position));
        sound_->SetPan(DirectionPan(position, list->ListenerPos, list->ListenerDir));
    }
    if (!sound_->Playing()) sound_->Play();
}

// Each class name is mapped to a constructor of its own type.
void RegisterSoundClasses() {
    RegisterSceneClass("TSceneSound", ConstructSceneObject<TSceneSound>);
    RegisterSceneClass("TSceneSoundList", ConstructSceneObject<TSceneSoundList>);
}

}  // namespace calidor
