// A wave output that plays nothing: it records what is written and hands the
// oldest buffer back when the test says so, as the platform's audio thread
// would, so the mixer's ring can be followed buffer by buffer.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/WaveOut.h"
#include "sound/WinSoundDevice.h"

namespace calidor::test {

class FakeWaveOut : public platform::WaveOut {
public:
    FakeWaveOut(const platform::WaveFormatEx& format, DoneProc done, void* instance, int& alive)
        : format(format), done_(done), instance_(instance), alive_(alive) {
        ++alive_;
    }
    ~FakeWaveOut() override { --alive_; }

    bool PrepareHeader(platform::WaveHeader& header) override {
        if (failPrepare) return false;
        header.flags |= platform::WHDR_PREPARED;
        return true;
    }
    bool UnprepareHeader(platform::WaveHeader& header) override {
        if (header.flags & platform::WHDR_INQUEUE) return false;
        header.flags &= ~uint32_t(platform::WHDR_PREPARED);
        return true;
    }
    bool Write(platform::WaveHeader& header) override {
        if (!(header.flags & platform::WHDR_PREPARED) || (header.flags & platform::WHDR_INQUEUE)) return false;
        header.flags = (header.flags & ~uint32_t(platform::WHDR_DONE)) | platform::WHDR_INQUEUE;
        queue.push_back(&header);
        written.push_back(&header);
        return true;
    }
    bool Reset() override {
        ++resets;
        while (!queue.empty()) Return(false);
        return true;
    }
    bool Pause() override { return paused = true; }
    bool Restart() override {
        paused = false;
        return true;
    }
    bool Close() override {
        if (!queue.empty()) return false;
        closed = true;
        return true;
    }

    // Plays the oldest queued buffer (its bytes join `played`) and hands it back.
    void Complete() { Return(true); }
    void Complete(int count) {
        for (int i = 0; i < count; ++i) Complete();
    }

    platform::WaveFormatEx format;
    std::deque<platform::WaveHeader*> queue;
    std::vector<platform::WaveHeader*> written;
    std::vector<uint8_t> played;
    int resets = 0;
    bool paused = false, closed = false, failPrepare = false;

private:
    void Return(bool play) {
        platform::WaveHeader* header = queue.front();
        queue.pop_front();
        if (play) played.insert(played.end(), header->data, header->data + header->bufferLength);
        header->flags = (header->flags & ~uint32_t(platform::WHDR_INQUEUE)) | platform::WHDR_DONE;
        done_(instance_, *header);
    }

    DoneProc done_;
    void* instance_;
    int& alive_;
};

// A device whose output is a FakeWaveOut (the last one opened is `output`);
// `refuse` makes opening fail as on a machine without sound.
struct FakeOutputs {
    FakeWaveOut* output = nullptr;
    int opened = 0;
    int alive = 0;  // outputs not yet destroyed
    bool refuse = false;
    bool failPrepare = false;

    TWinSoundDevice::OutputOpener Opener() {
        return [this](const platform::WaveFormatEx& format, platform::WaveOut::DoneProc done,
                      void* instance) -> std::unique_ptr<platform::WaveOut> {
            if (refuse) return nullptr;
            auto fake = std::make_unique<FakeWaveOut>(format, done, instance, alive);
            fake->failPrepare = failPrepare;
            output = fake.get();
            ++opened;
            return fake;
        };
    }
};

}  // namespace calidor::test
