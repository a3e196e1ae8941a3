// Waveform-audio output (waveOut): the default output device opened in a PCM
// format, fed with buffers that the program writes and that come back to it,
// one "done" notification per buffer in the order written, on the platform's
// audio thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/WaveFormat.h"

namespace calidor::platform {

enum WaveHeaderFlags : uint32_t {
    WHDR_DONE = 1,      // the output has played the buffer and handed it back
    WHDR_PREPARED = 2,
    WHDR_INQUEUE = 16,  // written and not yet played
};

// One buffer of samples in the output's format (WAVEHDR).
struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    uint32_t flags = 0;
    uintptr_t user = 0;  // the program's own
};

class WaveOut {
public:
    // Called on the audio thread when the output hands a played buffer back
    // (also for every buffer that Reset returns, on Reset's thread). The
    // procedure may Write again.
    using DoneProc = void (*)(void* instance, WaveHeader& header);

    virtual ~WaveOut() = default;

    // waveOutOpen on the default device (the wave mapper) with a callback
    // function: playing starts as soon as a buffer is written, silence fills
    // the gaps. Null when no output can be opened in that format.
    static std::unique_ptr<WaveOut> Open(const WaveFormatEx& format, DoneProc done, void* instance);

    // Each of these is false when the output refuses (waveOut's error codes).
    virtual bool PrepareHeader(WaveHeader& header) = 0;
    // False while the output still holds the buffer.
    virtual bool UnprepareHeader(WaveHeader& header) = 0;
    // Queues a prepared buffer that the output does not hold.
    virtual bool Write(WaveHeader& header) = 0;
    // Stops playing and hands every queued buffer back as done.
    virtual bool Reset() = 0;
    virtual bool Pause() = 0;
    virtual bool Restart() = 0;
    // Closes the device; false while buffers are still queued. Destroying an
    // output closes it in any case.
    virtual bool Close() = 0;
};

}  // namespace calidor::platform
