// TCustomSound and TCustomSoundDevice (see SoundDevice.h).
#include "sound/SoundDevice.h"

#include <algorithm>

#include "assets/ResourceFile.h"
#include "core/Convert.h"
#include "platform/Resources.h"

namespace calidor {

namespace {

// Volumes stay in 0..100: -5 becomes 0 and 250 becomes 100.
int32_t Percent(int32_t value) { return std::clamp(value, 0, 100); }

// The wave cache's key: the file name without its folder, whichever
// separator the folder is written with.
std::string WaveKey(const std::string& path) { return ExtractFileName(platform::SceneFileName(path)); }

}  // namespace

// --- TCustomSound ---

TCustomSound::TCustomSound(TWaveSound* wave, TCustomSoundDevice* device)
    : volume_(device ? device->SoundVolume() : 100), wave_(wave), device_(device) {}

// RemoveSound hands back the unique_ptr that owns this very object, and release() drops it without
// deleting the object a second time.
TCustomSound::~TCustomSound() {
    if (device_) device_->RemoveSound(this).release();  // already being destroyed
}

// Once RemoveSound has cleared device_, the sound locks its own ownLock_ instead of the device's
// lock.
std::recursive_mutex& TCustomSound::Lock() const { return device_ ? device_->MixLock() : ownLock_; }

void TCustomSound::SetVolume(int32_t volume) {
    std::lock_guard lock(Lock());
    volume_ = Percent(volume);
    ApplyVolume(volume_);
}

void TCustomSound::SetPan(int32_t pan) {
    std::lock_guard lock(Lock());
    pan_ = std::clamp(pan, -100, 100);
    ApplyPan(pan_);
}

void TCustomSound::SetMusic(bool music) {
    music_ = music;
    // A music sound takes the device's music volume at once and a plain one its sound volume;
    // without a device only the flag changes.
    if (device_) SetVolume(music ? device_->MusicVolume() : device_->SoundVolume());
}

void TCustomSound::SetLooped(bool looped) {
    std::lock_guard lock(Lock());
    looped_ = looped;
}

void TCustomSound::Play() {
    std::lock_guard lock(Lock());
    if (playing_) return;
    // OnPlay runs under the lock while Playing() still reports false.
    if (OnPlay) OnPlay(*this);
    playing_ = true;
    if (device_) ++device_->playingCount_;
}

void TCustomSound::Stop() {
    std::lock_guard lock(Lock());
    if (!playing_) return;
    if (OnStop) OnStop(*this);
    playing_ = false;
    if (device_) --device_->playingCount_;
}

bool TCustomSound::Playing() const {
    std::lock_guard lock(Lock());
    return playing_;
}

bool TCustomSound::Looped() const {
    std::lock_guard lock(Lock());
    return looped_;
}

int32_t TCustomSound::Volume() const {
    std::lock_guard lock(Lock());
    return volume_;
}

int32_t TCustomSound::Pan() const {
    std::lock_guard lock(Lock());
    return pan_;
}

// --- TCustomSoundDevice ---

TCustomSoundDevice::TCustomSoundDevice() = default;

// Inside this destructor virtual calls reach only this class's versions, so Deactivate does
// nothing here; a derived device closes its output first.
TCustomSoundDevice::~TCustomSoundDevice() { CloseAll(); }

std::unique_ptr<TCustomSound> TCustomSoundDevice::NewSound(TWaveSound* wave) {
    return std::make_unique<TCustomSound>(wave, this);
}

uint32_t TCustomSoundDevice::Rate() const {
    switch (RateIndex) {
    case 0: return 11025;
    case 2: return 44100;
    default: return 22050;
    }
}

int32_t TCustomSoundDevice::PlayingCount() const {
    std::lock_guard lock(mixLock_);
    return playingCount_;
}

void TCustomSoundDevice::SetActive(bool active) {
    if (active == active_) return;
    active_ = active;
    try {
        // active_ is set before the call, so IsActive() already reflects the request; on a
        // disabled device a request to open ends in Deactivate.
        if (IsActive()) Activate();
        else Deactivate();
    } catch (const std::exception&) {
        // No output: the program goes on without sound.
        enabled_ = false;
        active_ = false;
    }
}

void TCustomSoundDevice::SetFormat(uint8_t rateIndex, uint8_t bits16, int32_t channels) {
    RateIndex = rateIndex;
    Bits16 = bits16;
    Channels = channels;
    // Enabling first lets the waves load again below after a failure had disabled the device.
    enabled_ = true;
    // The output is closed while the waves are read again: the audio thread
    // must not mix samples that are being replaced.
    bool reopen = IsActive();
    if (reopen) SetActive(false);
    // Rewind's destructor runs even when LoadWave throws, so positions reset and the output
    // reopens anyway; the rewind comes before the reopen.
    struct Rewind {  // positions in the old format mean nothing in the new one
        TCustomSoundDevice& device;
        bool reopen;
        ~Rewind() {
            device.RewindPlaying();
            if (reopen) device.SetActive(true);
        }
    } rewind{*this, reopen};
    for (auto& [name, wave] : waves_) LoadWave(*wave);
}

TCustomSound* TCustomSoundDevice::CreateSound(const std::string& path) {
    if (!enabled_) return nullptr;
    std::string key = WaveKey(path);
    // waves_ is sorted by CompareText, so lower_bound lands either on this key's entry or on the
    // place where it belongs.
    auto at = std::lower_bound(waves_.begin(), waves_.end(), key,
                               [](const auto& entry, const std::string& name) { return CompareText(entry.first, name) < 0; });
    TWaveSound* wave;
    if (at != waves_.end() && SameText(at->first, key)) {
        wave = at->second.get();
    } else {
        // If LoadWave throws, loaded is freed and waves_ stays unchanged.
        auto loaded = std::make_unique<TWaveSound>(path);
        LoadWave(*loaded);
        wave = waves_.emplace(at, key, std::move(loaded))->second.get();
    }
    // The device keeps ownership; the caller gets a pointer that lasts until RemoveSound,
    // FreeSounds or CloseAll.
    sounds_.push_back(NewSound(wave));
    return sounds_.back().get();
}

void TCustomSoundDevice::LoadWave(TWaveSound& wave) {
    if (!enabled_) return;
    if (FromReader) {
        TResourceFileReader& reader = ResourceFileReader();
        if (reader.CreateStream(wave.FileName)) wave.LoadFromStream(*reader.Stream());
    } else {
        wave.LoadFromFile();
    }
    // ConvertTo does nothing for a wave that never loaded, such as one the reader does not have.
    wave.ConvertTo(uint16_t(Channels), uint16_t(Rate()), Bits());
}

void TCustomSoundDevice::ApplyDeviceVolume(bool music, int32_t volume) {
    for (auto& sound : sounds_)
        if (sound->Music() == music) sound->SetVolume(volume);
}

void TCustomSoundDevice::SetSoundVolume(int32_t volume) {
    // The test compares the unclamped value: at 100, a call with 150 gets through, clamps to 100
    // and sets every sound's volume again.
    if (volume == soundVolume_) return;
    soundVolume_ = Percent(volume);
    ApplyDeviceVolume(false, soundVolume_);
}

void TCustomSoundDevice::SetMusicVolume(int32_t volume) {
    if (volume == musicVolume_) return;
    musicVolume_ = Percent(volume);
    ApplyDeviceVolume(true, musicVolume_);
}

void TCustomSoundDevice::Unmix(TCustomSound& sound) {
    std::lock_guard lock(mixLock_);
    if (!sound.playing_) return;
    sound.playing_ = false;
    --playingCount_;
}

std::unique_ptr<TCustomSound> TCustomSoundDevice::RemoveSound(TCustomSound* sound) {
    auto found = std::find_if(sounds_.begin(), sounds_.end(), [&](const auto& item) { return item.get() == sound; });
    if (found == sounds_.end()) return nullptr;
    // Unmix is virtual, so a derived device also drops the sound from its own playing list here.
    Unmix(*sound);
    std::unique_ptr<TCustomSound> removed = std::move(*found);
    sounds_.erase(found);
    removed->device_ = nullptr;
    return removed;
}

// Each returned owner dies at the end of the statement and deletes the sound, whose device_ is
// already null.
void TCustomSoundDevice::FreeSounds() {
    while (!sounds_.empty()) RemoveSound(sounds_.back().get());
}

void TCustomSoundDevice::FreeWaves() { waves_.clear(); }

void TCustomSoundDevice::CloseAll() {
    // The output closes first, so the audio thread stops mixing before the sounds and waves it
    // reads are freed.
    SetActive(false);
    FreeSounds();
    FreeWaves();
}

}  // namespace calidor
