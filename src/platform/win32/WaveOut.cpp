// Waveform-audio output on Windows: waveOut on the wave mapper with a
// callback function. The system's callback may not call waveOut itself, so it
// only queues the returned buffer; the output's own audio thread hands each
// one to the program's "done" procedure, in the order written.
#include "platform/WaveOut.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/win32/Win32Internal.h"

#include <mmsystem.h>

namespace calidor::platform {

namespace {

// Each program WaveHeader is paired with a heap WAVEHDR in natives_, keyed by the header's
// address. dwUser points back to the header, so a header must stay at the same address while it is
// prepared.
class WinWaveOut final : public WaveOut {
public:
    WinWaveOut(DoneProc done, void* instance) : done_(done), instance_(instance) {}
    ~WinWaveOut() override {
        // Reset first returns and delivers every queued buffer on this thread, so the unprepare
        // calls and Close that follow find none in the queue. The audio thread is stopped and
        // joined last.
        Reset();
        for (auto& [header, native] : natives_) waveOutUnprepareHeader(device_, native.get(), sizeof(WAVEHDR));
        Close();
        {
            std::lock_guard lock(queueMutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    bool Open(const WaveFormatEx& format) {
        std::vector<BYTE> storage = ToNativeWaveFormat(format);
        auto* native = reinterpret_cast<WAVEFORMATEX*>(storage.data());
        // Passes `this` as the callback instance. The delivery thread starts only after the device
        // opens, so a failed Open leaves no thread to join.
        if (waveOutOpen(&device_, WAVE_MAPPER, native, reinterpret_cast<DWORD_PTR>(&WinWaveOut::Callback),
                        reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
            device_ = nullptr;
            return false;
        }
        thread_ = std::thread([this] { Deliver(); });
        return true;
    }

    bool PrepareHeader(WaveHeader& header) override {
        // Rejects a missing device, a null buffer or a header already prepared.
        if (!device_ || header.data == nullptr || (header.flags & WHDR_PREPARED)) return false;
        auto native = std::make_unique<WAVEHDR>();
        native->lpData = reinterpret_cast<LPSTR>(header.data);
        native->dwBufferLength = header.bufferLength;
        native->dwUser = reinterpret_cast<DWORD_PTR>(&header);
        if (waveOutPrepareHeader(device_, native.get(), sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
        header.flags = (header.flags & ~uint32_t(WHDR_DONE)) | WHDR_PREPARED;
        natives_[&header] = std::move(native);
        return true;
    }

    bool UnprepareHeader(WaveHeader& header) override {
        auto it = natives_.find(&header);
        // Refuses while the buffer is queued, because the device still uses its WAVEHDR.
        if (!device_ || it == natives_.end() || (header.flags & WHDR_INQUEUE)) return false;
        if (waveOutUnprepareHeader(device_, it->second.get(), sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
        natives_.erase(it);
        header.flags &= ~uint32_t(WHDR_PREPARED);
        return true;
    }

    bool Write(WaveHeader& header) override {
        auto it = natives_.find(&header);
        if (!device_ || it == natives_.end() || (header.flags & WHDR_INQUEUE)) return false;
        // The length is copied on each write, so the program may change bufferLength between
        // writes.
        it->second->dwBufferLength = header.bufferLength;
        // INQUEUE is set before waveOutWrite because the buffer can come back and be delivered on
        // the audio thread before the write returns; setting it afterwards would overwrite the
        // delivered state.
        header.flags = (header.flags & ~uint32_t(WHDR_DONE)) | WHDR_INQUEUE;
        if (waveOutWrite(device_, it->second.get(), sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            header.flags &= ~uint32_t(WHDR_INQUEUE);
            return false;
        }
        return true;
    }

    bool Reset() override {
        if (!device_) return false;
        // The buffers that come back now are handed over on this thread.
        std::lock_guard dispatching(dispatchMutex_);
        bool ok = waveOutReset(device_) == MMSYSERR_NOERROR;
        DeliverQueued();
        return ok;
    }

    bool Pause() override { return device_ && waveOutPause(device_) == MMSYSERR_NOERROR; }
    bool Restart() override { return device_ && waveOutRestart(device_) == MMSYSERR_NOERROR; }

    bool Close() override {
        if (!device_) return true;
        // The device cannot close while any header is queued. A device that is already closed
        // counts as success.
        for (auto& [header, native] : natives_)
            if (header->flags & WHDR_INQUEUE) return false;
        if (waveOutClose(device_) != MMSYSERR_NOERROR) return false;
        device_ = nullptr;
        return true;
    }

private:
    // Runs on a system thread. It only queues the finished WAVEHDR and wakes the audio thread;
    // other messages are ignored.
    static void CALLBACK Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
        if (message != WOM_DONE) return;
        auto* self = reinterpret_cast<WinWaveOut*>(instance);
        {
            std::lock_guard lock(self->queueMutex_);
            self->returned_.push_back(reinterpret_cast<WAVEHDR*>(param1));
        }
        self->wake_.notify_one();
    }

    // Hands every buffer returned so far to the program (dispatchMutex_ held).
    void DeliverQueued() {
        for (;;) {
            WAVEHDR* native = nullptr;
            {
                std::lock_guard lock(queueMutex_);
                if (returned_.empty()) return;
                native = returned_.front();
                returned_.pop_front();
            }
            auto& header = *reinterpret_cast<WaveHeader*>(native->dwUser);
            header.flags = (header.flags & ~uint32_t(WHDR_INQUEUE)) | WHDR_DONE;
            done_(instance_, header);
        }
    }

    void Deliver() {
        std::unique_lock lock(queueMutex_);
        while (!stopping_) {
            wake_.wait(lock, [this] { return stopping_ || !returned_.empty(); });
            if (stopping_) break;
            // queueMutex_ is released before dispatchMutex_ is taken, so the two locks are never
            // held in opposite orders on different threads.
            lock.unlock();
            {
                std::lock_guard dispatching(dispatchMutex_);
                DeliverQueued();
            }
            lock.lock();
        }
    }

    DoneProc done_;
    void* instance_;
    HWAVEOUT device_ = nullptr;
    std::map<WaveHeader*, std::unique_ptr<WAVEHDR>> natives_;
    std::mutex queueMutex_;
    // Serialises done_ calls between the audio thread and Reset.
    std::mutex dispatchMutex_;
    std::condition_variable wake_;
    std::deque<WAVEHDR*> returned_;
    // Set under queueMutex_ by the destructor to end Deliver's loop.
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<WaveOut> WaveOut::Open(const WaveFormatEx& format, DoneProc done, void* instance) {
    auto output = std::make_unique<WinWaveOut>(done, instance);
    // On failure the object is destroyed with no device and no thread, so its destructor only
    // reports a failed Reset and a trivial Close.
    if (!output->Open(format)) return nullptr;
    return output;
}

}  // namespace calidor::platform
