// Wave output on an SDL audio device (see WaveOut.h). The written buffers
// form a queue; SDL's audio callback copies the queue's bytes into the
// device's buffer, and each buffer that it finishes is handed back at once
// through the done procedure, which normally refills and writes it again, so
// the program's ring of buffers keeps the device fed. When the queue runs dry
// the callback pads with silence.
#include "platform/WaveOut.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace calidor::platform {

namespace {

// SDL's callback asks for this many frames at a time: a few of the program's
// buffers (64 frames at 11025 Hz, about 5.8 ms), about 46 ms in all.
constexpr uint32_t kCallbackFramesAt11025 = 512;

class SdlWaveOut : public WaveOut {
public:
    SdlWaveOut(DoneProc done, void* instance) : done_(done), instance_(instance) {}
    ~SdlWaveOut() override { Shut(); }

    bool Start(const WaveFormatEx& format) {
        if (format.formatTag != WAVE_FORMAT_PCM || format.channels == 0 || format.samplesPerSec == 0 ||
            (format.bitsPerSample != 8 && format.bitsPerSample != 16))
            return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        audioInit_ = true;
        SDL_AudioSpec want{};
        want.freq = int(format.samplesPerSec);
        want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = uint8_t(std::min<uint16_t>(format.channels, 255));
        want.samples = uint16_t(std::clamp<uint32_t>(kCallbackFramesAt11025 * format.samplesPerSec / 11025, 256, 8192));
        want.callback = &SdlWaveOut::Pull;
        want.userdata = this;
        if (want.channels != format.channels) return false;
        silence_ = format.bitsPerSample == 8 ? 0x80 : 0;
        // No change allowed: SDL converts to whatever the hardware takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    bool PrepareHeader(WaveHeader& header) override {
        if (device_ == 0 || header.data == nullptr || (header.flags & WHDR_INQUEUE)) return false;
        header.flags |= WHDR_PREPARED;
        return true;
    }

    bool UnprepareHeader(WaveHeader& header) override {
        std::lock_guard lock(mutex_);
        if (device_ == 0 || (header.flags & WHDR_INQUEUE)) return false;
        header.flags &= ~uint32_t(WHDR_PREPARED);
        return true;
    }

    bool Write(WaveHeader& header) override {
        std::lock_guard lock(mutex_);
        if (device_ == 0 || !(header.flags & WHDR_PREPARED) || (header.flags & WHDR_INQUEUE)) return false;
        header.flags = (header.flags & ~uint32_t(WHDR_DONE)) | WHDR_INQUEUE;
        queue_.push_back(&header);
        return true;
    }

    bool Reset() override {
        if (device_ == 0) return false;
        // Holding SDL's lock, no callback is half-way through a buffer.
        SDL_LockAudioDevice(device_);
        std::deque<WaveHeader*> returned;
        {
            std::lock_guard lock(mutex_);
            returned.swap(queue_);
            played_ = 0;
            for (WaveHeader* header : returned) header->flags = (header->flags & ~uint32_t(WHDR_INQUEUE)) | WHDR_DONE;
        }
        for (WaveHeader* header : returned) done_(instance_, *header);
        SDL_UnlockAudioDevice(device_);
        return true;
    }

    bool Pause() override {
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 1);
        return true;
    }

    bool Restart() override {
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    bool Close() override {
        {
            std::lock_guard lock(mutex_);
            if (device_ == 0 || !queue_.empty()) return false;
        }
        Shut();
        return true;
    }

private:
    void Shut() {
        // Closing waits for the audio thread to end.
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
        if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInit_ = false;
    }

    static void SDLCALL Pull(void* userdata, Uint8* stream, int length) {
        static_cast<SdlWaveOut*>(userdata)->Fill(stream, size_t(length));
    }

    void Fill(uint8_t* stream, size_t length) {
        while (length > 0) {
            WaveHeader* finished = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) break;
                WaveHeader& head = *queue_.front();
                size_t count = std::min<size_t>(length, head.bufferLength - played_);
                std::memcpy(stream, head.data + played_, count);
                stream += count;
                length -= count;
                played_ += count;
                if (played_ >= head.bufferLength) {
                    queue_.pop_front();
                    played_ = 0;
                    head.flags = (head.flags & ~uint32_t(WHDR_INQUEUE)) | WHDR_DONE;
                    finished = &head;
                }
            }
            // Outside the queue's lock: the procedure writes the next buffer.
            if (finished) done_(instance_, *finished);
        }
        if (length > 0) std::memset(stream, silence_, length);
    }

    DoneProc done_;
    void* instance_;
    SDL_AudioDeviceID device_ = 0;
    bool audioInit_ = false;
    uint8_t silence_ = 0;
    std::mutex mutex_;  // the queue, the flags of queued headers, played_
    std::deque<WaveHeader*> queue_;
    size_t played_ = 0;  // bytes of the queue's head already copied
};

}  // namespace

std::unique_ptr<WaveOut> WaveOut::Open(const WaveFormatEx& format, DoneProc done, void* instance) {
    if (done == nullptr) return nullptr;
    auto output = std::make_unique<SdlWaveOut>(done, instance);
    if (!output->Start(format)) return nullptr;
    return output;
}

}  // namespace calidor::platform
