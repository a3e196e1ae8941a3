// TWinSoundDevice and TWinSound (see WinSoundDevice.h): the ring of output
// buffers and the mixer that fills them.
#include "sound/WinSoundDevice.h"

#include <algorithm>

#include "core/Error.h"

namespace calidor {

using platform::WaveHeader;

namespace {

// Each buffer holds 64 frames at 11025 Hz: (bytes per second div 11025) x 64.
constexpr uint32_t kFramesAt11025 = 64;

int16_t Sample16(const uint8_t* at) { return int16_t(uint16_t(at[0] | at[1] << 8)); }

}  // namespace

// --- TWinSound ---

TWinSound::TWinSound(TWaveSound* wave, TWinSoundDevice* device) : TCustomSound(wave, device) { UpdateGains(); }

// This runs before the base destructor, while playPosition_ and the gains that mixing reads still
// exist.
TWinSound::~TWinSound() {
    // Out of the mix before anything of this sound goes.
    if (Device()) static_cast<TWinSoundDevice*>(Device())->Unmix(*this);
}

void TWinSound::Play() {
    std::lock_guard lock(Lock());
    if (playing_) return;
    playPosition_ = 0;
    auto* device = static_cast<TWinSoundDevice*>(Device());
    // Without a device, on a disabled device, or with MaxPlaying sounds already mixing, the sound
    // stays stopped and OnPlay never runs.
    if (!device || !device->AddPlaying(*this)) return;
    TCustomSound::Play();
}

void TWinSound::Stop() {
    std::lock_guard lock(Lock());
    if (!playing_) return;
    // The lock is recursive, so this path also works when the mixer calls Stop while it already
    // holds the mixing lock.
    if (auto* device = static_cast<TWinSoundDevice*>(Device())) device->RemovePlaying(*this);
    TCustomSound::Stop();
}

uint32_t TWinSound::PlayPosition() const {
    std::lock_guard lock(Lock());
    return playPosition_;
}

const uint8_t* TWinSound::DataPtr() const {
    std::lock_guard lock(Lock());
    return Wave() ? Wave()->Data.data() + playPosition_ : nullptr;
}

int32_t TWinSound::LeftGain() const {
    std::lock_guard lock(Lock());
    return leftGain_;
}

int32_t TWinSound::RightGain() const {
    std::lock_guard lock(Lock());
    return rightGain_;
}

void TWinSound::ApplyPan(int32_t) { UpdateGains(); }
void TWinSound::ApplyVolume(int32_t) { UpdateGains(); }

void TWinSound::UpdateGains() {
    std::lock_guard lock(Lock());
    int32_t v = volume_, p = pan_;
    // Pan lowers only the far side: volume 80 with pan 50 gives left 80*50/100 = 40 and right 80,
    // while pan -25 gives left 80 and right 60.
    leftGain_ = p > 0 ? v * (100 - p) / 100 : v;
    rightGain_ = p < 0 ? v * (p + 100) / 100 : v;
}

// --- TWinSoundDevice ---

TWinSoundDevice::TWinSoundDevice(OutputOpener open) : open_(std::move(open)) {}

TWinSoundDevice::~TWinSoundDevice() {
    // Sounds stop first, with their OnStop events, while the output and its buffers still exist.
    StopAll();
    CloseAll();
    // Closing failed: the output goes all the same, before the buffers.
    closing_ = true;
    handle_.reset();
}

std::unique_ptr<TCustomSound> TWinSoundDevice::NewSound(TWaveSound* wave) {
    return std::make_unique<TWinSound>(wave, this);
}

void TWinSoundDevice::Activate() {
    // An output that failed to close is let go first; it may still hold buffers.
    closing_ = true;
    handle_.reset();
    WaveFormat = platform::PcmWaveFormat(uint16_t(Channels), Rate(), Bits());
    // The range check keeps the uint16_t cast from wrapping; a count outside it leaves handle_
    // null, and the next line throws.
    if (Channels >= 1 && Channels <= UINT16_MAX) handle_ = open_(WaveFormat, &TWinSoundDevice::BufferDone, this);
    if (!handle_) throw Error("TWinSoundDevice.Activate error: waveOutOpen failed");
    // Buffers last the same time in every format: 22050 Hz 16-bit stereo gives 88200/11025*64 =
    // 512 bytes, which is 128 frames of 4 bytes.
    uint32_t length = WaveFormat.avgBytesPerSec / 11025 * kFramesAt11025;
    for (int i = 0; i < BufferCount; ++i) {
        Headers[i] = WaveHeader{};
        blocks_[i].assign(length, 0);
        Headers[i].data = blocks_[i].data();
        Headers[i].bufferLength = length;
        if (!handle_->PrepareHeader(Headers[i])) {
            handle_.reset();
            // The output is let go before its buffers, and SetActive catches the throw and
            // disables the device.
            ReleaseBuffers();
            throw Error("TWinSoundDevice.Activate error: waveOutPrepareHeader failed");
        }
    }
    sums_.assign(length, 0);
    Start();
}

void TWinSoundDevice::Start() {
    std::lock_guard lock(MixLock());
    closing_ = false;
    currentBuffer_ = 0;
    // Each FillBuffer queues the current buffer and advances the index, so all BufferCount buffers
    // go out and the index wraps back to 0.
    for (int i = 0; i < BufferCount; ++i) FillBuffer();
}

void TWinSoundDevice::BufferDone(void* instance, WaveHeader&) {
    auto* device = static_cast<TWinSoundDevice*>(instance);
    // This is the callback handed to the output in Activate; unless the output is closing, it
    // fills and queues the next buffer of the ring.
    if (!device->closing_) device->FillBuffer();
}

void TWinSoundDevice::Deactivate() {
    if (!handle_) return;  // nothing was opened
    closing_ = true;
    if (!handle_->Reset()) throw Error("TWinSoundDevice.Deactivate error: waveOutReset failed");
    for (WaveHeader& header : Headers)
        if (!handle_->UnprepareHeader(header)) throw Error("TWinSoundDevice.Deactivate error: waveOutUnprepareHeader failed");
    if (!handle_->Close()) throw Error("TWinSoundDevice.Deactivate error: waveOutClose failed");
    handle_.reset();
    // The buffers are freed only after the output has been reset, unprepared and closed.
    ReleaseBuffers();
}

void TWinSoundDevice::ReleaseBuffers() {
    for (int i = 0; i < BufferCount; ++i) {
        Headers[i] = WaveHeader{};
        blocks_[i] = {};
    }
}

void TWinSoundDevice::Pause() {
    if (!handle_ || !handle_->Pause()) throw Error("TWinSoundDevice.Pause error: waveOutPause failed");
}

void TWinSoundDevice::Resume() {
    if (!handle_ || !handle_->Restart()) throw Error("TWinSoundDevice.Resume error: waveOutRestart failed");
}

void TWinSoundDevice::StopAll() {
    std::lock_guard lock(MixLock());
    while (!playingList_.empty()) playingList_.back()->Stop();
}

bool TWinSoundDevice::AddPlaying(TWinSound& sound) {
    std::lock_guard lock(MixLock());
    // MaxPlaying bounds the list, which lets FillBuffer copy it into a fixed-size array.
    if (!Enabled() || playingList_.size() >= MaxPlaying) return false;
    playingList_.push_back(&sound);
    return true;
}

void TWinSoundDevice::RemovePlaying(TWinSound& sound) {
    std::lock_guard lock(MixLock());
    std::erase(playingList_, &sound);
}

void TWinSoundDevice::Unmix(TCustomSound& sound) {
    std::lock_guard lock(MixLock());
    // A sound deleted while still in the device is unmixed twice, from its destructor and from
    // RemoveSound; the second call finds nothing to do.
    std::erase_if(playingList_, [&](TWinSound* playing) { return static_cast<TCustomSound*>(playing) == &sound; });
    TCustomSoundDevice::Unmix(sound);
}

void TWinSoundDevice::RewindPlaying() {
    std::lock_guard lock(MixLock());
    // SetFormat reloaded the waves, so the old byte offsets no longer fit their data.
    for (TWinSound* sound : playingList_) sound->playPosition_ = 0;
}

uint32_t TWinSoundDevice::PlayableSize(const TWinSound& sound) const {
    // A partial frame at the end would put every later sample of the
    // buffer on the wrong channel.
    uint32_t size = sound.Wave() ? sound.Wave()->DataSize() : 0;
    uint32_t frame = std::max<uint32_t>(WaveFormat.blockAlign, 1);
    // For example, 1001 bytes with a block align of 4 play as 1000, and a block align of 0 counts
    // as 1.
    return size - size % frame;
}

void TWinSoundDevice::FillBuffer() {
    std::lock_guard lock(MixLock());
    if (!handle_) return;
    WaveHeader& header = Headers[currentBuffer_];
    uint32_t length = header.bufferLength, filled = 0;
    while (filled < length) {
        // A chunk never runs past the end of a sound, so looping needs no
        // test per sample. Sounds without samples play silence.
        uint32_t chunk = length - filled;
        for (TWinSound* sound : playingList_) {
            uint32_t size = PlayableSize(*sound);
            // For example, with a 512-byte buffer and one sound at 900 of 1000 bytes, 100 bytes
            // are mixed first, the sound loops or stops, and the next pass fills the remaining
            // 412.
            if (size > sound->playPosition_) chunk = std::min(chunk, size - sound->playPosition_);
        }
        MixChunk(header.data + filled, chunk);
        // Every sound of the chunk advances, also after an earlier one stops.
        std::array<TWinSound*, MaxPlaying> took{};
        size_t count = std::min(playingList_.size(), MaxPlaying);
        // Stop removes sounds from playingList_ through RemovePlaying, so this loop walks a copy
        // of the list.
        std::copy_n(playingList_.begin(), count, took.begin());
        for (size_t i = 0; i < count; ++i) {
            TWinSound& sound = *took[i];
            sound.playPosition_ += chunk;
            if (sound.playPosition_ < PlayableSize(sound)) continue;
            if (sound.looped_) sound.playPosition_ = 0;
            else sound.Stop();
        }
        filled += chunk;
    }
    // The full buffer is queued and the ring moves on to the next buffer.
    handle_->Write(header);
    currentBuffer_ = (currentBuffer_ + 1) % BufferCount;
}

void TWinSoundDevice::MixChunk(uint8_t* out, uint32_t count) {
    const bool bits16 = WaveFormat.bitsPerSample == 16;
    const uint32_t samples = bits16 ? count / 2 : count, pairs = samples / 2;
    int32_t* sums = sums_.data();
    // The sums are int32, so overlapping sounds add up without wrapping before the clamp below.
    std::fill_n(sums, samples, 0);
    for (TWinSound* sound : playingList_) {
        uint32_t position = sound->playPosition_;
        if (uint64_t(position) + count > PlayableSize(*sound)) continue;
        const uint8_t* data = sound->Wave()->Data.data() + position;
        // Even samples are the left channel; with one channel the pan means
        // nothing and every sample takes the sound's volume.
        int32_t left = sound->leftGain_, right = sound->rightGain_;
        // For example, volume 80 with pan 50 gives gains 40 and 80, and mono output uses 80 for
        // both.
        if (WaveFormat.channels == 1) left = right = std::max(left, right);
        if (bits16) {
            for (uint32_t p = 0; p < pairs; ++p) {
                sums[2 * p] += Sample16(data + 4 * p) * left / 100;
                sums[2 * p + 1] += Sample16(data + 4 * p + 2) * right / 100;
            }
            // An odd sample count leaves one last sample, which is mixed with the left gain.
            if (samples & 1) sums[samples - 1] += Sample16(data + 2 * (samples - 1)) * left / 100;
        } else {
            for (uint32_t p = 0; p < pairs; ++p) {
                // 8-bit samples are unsigned with silence at 128, so each one is centred before
                // the gain is applied.
                sums[2 * p] += (int32_t(data[2 * p]) - 128) * left / 100;
                sums[2 * p + 1] += (int32_t(data[2 * p + 1]) - 128) * right / 100;
            }
            if (samples & 1) sums[samples - 1] += (int32_t(data[samples - 1]) - 128) * left / 100;
        }
    }
    if (bits16) {
        for (uint32_t i = 0; i < samples; ++i) {
            // For example, two full-volume sounds at 20000 each sum to 40000, which clamps to
            // 32767.
            int32_t value = std::clamp(sums[i], -32768, 32767);
            out[2 * i] = uint8_t(value & 0xFF);
            out[2 * i + 1] = uint8_t((value >> 8) & 0xFF);
        }
    } else {
        for (uint32_t i = 0; i < samples; ++i) out[i] = uint8_t(std::clamp(128 + sums[i], 0, 255));
    }
}

// --- The process's device ---

namespace {

std::unique_ptr<TCustomSoundDevice>& ProcessDevice() {
    static std::unique_ptr<TCustomSoundDevice> device;
    return device;
}

}  // namespace

TCustomSoundDevice& SoundDevice() {
    auto& device = ProcessDevice();
    if (!device) device = std::make_unique<TWinSoundDevice>();
    return *device;
}

void FreeSoundDevice() {
    auto& device = ProcessDevice();
    if (!device) return;
    // StopAll runs while the device is still whole, so OnStop handlers see a complete device
    // before any destructor runs.
    device->StopAll();
    device.reset();
}

void SetSoundDevice(std::unique_ptr<TCustomSoundDevice> device) {
    // The old device's output closes before the new device takes its place.
    FreeSoundDevice();
    ProcessDevice() = std::move(device);
}

}  // namespace calidor
