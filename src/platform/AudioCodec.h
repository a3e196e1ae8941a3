// The audio compression manager's role: suggesting the PCM format a wave can
// be turned into, and converting a whole wave between formats in one call
// (rate, channels, sample size, and the decoding of compressed formats).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/WaveFormat.h"

namespace calidor::platform {

// Which fields of the wanted format a suggestion must keep.
enum AcmSuggest : uint32_t {
    ACM_SUGGEST_TAG = 1,       // the format tag (always PCM here)
    ACM_SUGGEST_CHANNELS = 2,
    ACM_SUGGEST_RATE = 4,      // samples per second
    ACM_SUGGEST_BITS = 8,      // bits per sample
    ACM_SUGGEST_ALL = 15,
};

// acmFormatSuggest: the PCM format that `source` converts into, keeping the
// fields of `wanted` that `keep` names and letting the codec choose the rest
// (a compressed source decodes to 16 bits at its own channels and rate).
// Nothing when the source cannot be decoded or the kept fields cannot be
// made (no channels, no rate, sizes other than 8 or 16 bits, a PCM source
// whose block align does not match its channels and bits).
std::optional<WaveFormatEx> AcmFormatSuggest(const WaveFormatEx& source, const WaveFormatEx& wanted, uint32_t keep);

// The buffers of one conversion (ACMSTREAMHEADER).
struct AcmStreamHeader {
    const uint8_t* source = nullptr;
    size_t sourceLength = 0;
    uint8_t* destination = nullptr;
    size_t destinationLength = 0;
    size_t destinationLengthUsed = 0;  // set by Convert
    bool prepared = false;
};

// A conversion from one wave format into a PCM format (acmStreamOpen and its
// companions).
class AcmStream {
public:
    // A stream from `source` into the PCM `destination`; null when the
    // platform has no such conversion.
    static std::unique_ptr<AcmStream> Open(const WaveFormatEx& source, const WaveFormatEx& destination);
    ~AcmStream();
    AcmStream(const AcmStream&) = delete;
    AcmStream& operator=(const AcmStream&) = delete;

    // acmStreamSize: the most destination bytes that `sourceBytes` of source
    // can give; nothing when that is more than a wave can hold.
    std::optional<size_t> DestinationSize(size_t sourceBytes) const;
    // acmStreamPrepareHeader / acmStreamUnprepareHeader: false for a header
    // whose buffers are missing, or prepared twice / not prepared.
    bool PrepareHeader(AcmStreamHeader& header);
    bool UnprepareHeader(AcmStreamHeader& header);
    // acmStreamConvert: converts the whole source of a prepared header in one
    // call and sets destinationLengthUsed; false when the source does not
    // decode or the result does not fit the destination.
    bool Convert(AcmStreamHeader& header);

    struct Impl;

private:
    explicit AcmStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace calidor::platform
