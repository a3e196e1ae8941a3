// The audio compression manager on Windows (msacm32): format suggestions and
// whole-wave conversions through the system's codecs and PCM converter.
#include "platform/AudioCodec.h"

#include <limits>
#include <map>

#include "platform/win32/Win32Internal.h"

#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

namespace calidor::platform {

// The result is a WAVEFORMATEX followed at once by the extra bytes, with cbSize counting them: 2
// extra bytes give a buffer of sizeof(WAVEFORMATEX) + 2 and cbSize 2. The vector owns that memory,
// so pointers into it last only as long as it does.
std::vector<BYTE> ToNativeWaveFormat(const WaveFormatEx& format) {
    std::vector<BYTE> storage(sizeof(WAVEFORMATEX) + format.extra.size());
    auto* native = reinterpret_cast<WAVEFORMATEX*>(storage.data());
    native->wFormatTag = format.formatTag;
    native->nChannels = format.channels;
    native->nSamplesPerSec = format.samplesPerSec;
    native->nAvgBytesPerSec = format.avgBytesPerSec;
    native->nBlockAlign = format.blockAlign;
    native->wBitsPerSample = format.bitsPerSample;
    native->cbSize = WORD(format.extra.size());
    std::copy(format.extra.begin(), format.extra.end(), storage.begin() + sizeof(WAVEFORMATEX));
    return storage;
}

namespace {

// cbSize and any extra bytes are not copied, so the result's extra stays as default-constructed.
WaveFormatEx FromNative(const WAVEFORMATEX& native) {
    WaveFormatEx format;
    format.formatTag = native.wFormatTag;
    format.channels = native.nChannels;
    format.samplesPerSec = native.nSamplesPerSec;
    format.avgBytesPerSec = native.nAvgBytesPerSec;
    format.blockAlign = native.nBlockAlign;
    format.bitsPerSample = native.wBitsPerSample;
    return format;
}

struct SuggestFlag {
    uint32_t keep;
    DWORD flag;
};

// AcmFormatSuggest ORs in the ACM flag of each keep bit it is given; the tag flag is added there
// anyway.
constexpr SuggestFlag kSuggestFlags[] = {
    {ACM_SUGGEST_TAG, ACM_FORMATSUGGESTF_WFORMATTAG},
    {ACM_SUGGEST_CHANNELS, ACM_FORMATSUGGESTF_NCHANNELS},
    {ACM_SUGGEST_RATE, ACM_FORMATSUGGESTF_NSAMPLESPERSEC},
    {ACM_SUGGEST_BITS, ACM_FORMATSUGGESTF_WBITSPERSAMPLE},
};

// Non-PCM formats pass unchecked; PCM needs blockAlign to be one frame, e.g. 2 channels of 16 bits
// give 4.
bool PlausiblePcm(const WaveFormatEx& format) {
    if (format.formatTag != WAVE_FORMAT_PCM) return true;
    return format.channels > 0 && format.samplesPerSec > 0 &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.blockAlign == format.channels * format.bitsPerSample / 8;
}

}  // namespace

std::optional<WaveFormatEx> AcmFormatSuggest(const WaveFormatEx& source, const WaveFormatEx& wanted, uint32_t keep) {
    if (!PlausiblePcm(source)) return std::nullopt;
    // A field asked to be kept must hold a usable value before ACM is asked.
    if ((keep & ACM_SUGGEST_CHANNELS) && wanted.channels == 0) return std::nullopt;
    if ((keep & ACM_SUGGEST_RATE) && wanted.samplesPerSec == 0) return std::nullopt;
    if ((keep & ACM_SUGGEST_BITS) && wanted.bitsPerSample != 8 && wanted.bitsPerSample != 16) return std::nullopt;
    std::vector<BYTE> from = ToNativeWaveFormat(source);
    WAVEFORMATEX to{};
    to.wFormatTag = WAVE_FORMAT_PCM;
    to.nChannels = wanted.channels;
    to.nSamplesPerSec = wanted.samplesPerSec;
    to.wBitsPerSample = wanted.bitsPerSample;
    // The tag flag is always set, so the suggestion is always PCM; fields not kept are chosen by
    // ACM.
    DWORD flags = ACM_FORMATSUGGESTF_WFORMATTAG;
    for (auto entry : kSuggestFlags)
        if (keep & entry.keep) flags |= entry.flag;
    // A null driver handle lets ACM search every installed codec; any non-zero result means no
    // suggestion.
    if (acmFormatSuggest(nullptr, reinterpret_cast<WAVEFORMATEX*>(from.data()), &to, sizeof(to), flags) != 0)
        return std::nullopt;
    return FromNative(to);
}

struct AcmStream::Impl {
    HACMSTREAM stream = nullptr;
    // Each prepared caller header maps to its ACM header, held by unique_ptr so its address stays
    // fixed while ACM uses it.
    std::map<AcmStreamHeader*, std::unique_ptr<ACMSTREAMHEADER>> natives;
};

AcmStream::AcmStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AcmStream::~AcmStream() {
    // Headers still prepared are unprepared before the stream is closed.
    for (auto& [header, native] : impl_->natives) acmStreamUnprepareHeader(impl_->stream, native.get(), 0);
    acmStreamClose(impl_->stream, 0);
}

std::unique_ptr<AcmStream> AcmStream::Open(const WaveFormatEx& source, const WaveFormatEx& destination) {
    // The source may be compressed, but the destination must be PCM.
    if (!PlausiblePcm(source) || destination.formatTag != WAVE_FORMAT_PCM || !PlausiblePcm(destination))
        return nullptr;
    std::vector<BYTE> from = ToNativeWaveFormat(source), to = ToNativeWaveFormat(destination);
    auto impl = std::make_unique<Impl>();
    if (acmStreamOpen(&impl->stream, nullptr, reinterpret_cast<WAVEFORMATEX*>(from.data()),
                      reinterpret_cast<WAVEFORMATEX*>(to.data()), nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0)
        return nullptr;
    return std::unique_ptr<AcmStream>(new AcmStream(std::move(impl)));
}

std::optional<size_t> AcmStream::DestinationSize(size_t sourceBytes) const {
    // ACM sizes are DWORDs, so larger inputs are refused rather than truncated; results above
    // int32 max are refused too.
    if (sourceBytes > std::numeric_limits<DWORD>::max()) return std::nullopt;
    DWORD size = 0;
    if (acmStreamSize(impl_->stream, DWORD(sourceBytes), &size, ACM_STREAMSIZEF_SOURCE) != 0) return std::nullopt;
    if (size > uint32_t(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return size_t(size);
}

bool AcmStream::PrepareHeader(AcmStreamHeader& header) {
    if (header.prepared || header.source == nullptr || header.destination == nullptr) return false;
    auto native = std::make_unique<ACMSTREAMHEADER>();
    native->cbStruct = sizeof(ACMSTREAMHEADER);
    // The const_cast is needed because ACMSTREAMHEADER's source pointer is not const.
    native->pbSrc = const_cast<LPBYTE>(header.source);
    native->cbSrcLength = DWORD(header.sourceLength);
    native->pbDst = header.destination;
    native->cbDstLength = DWORD(header.destinationLength);
    if (acmStreamPrepareHeader(impl_->stream, native.get(), 0) != 0) return false;
    // The key is the header's address, so the caller's header must stay in place until
    // UnprepareHeader or the stream's destruction.
    impl_->natives[&header] = std::move(native);
    header.prepared = true;
    return true;
}

bool AcmStream::UnprepareHeader(AcmStreamHeader& header) {
    auto it = impl_->natives.find(&header);
    // Both the flag and the map entry must agree, so a header prepared on a different stream is
    // refused.
    if (!header.prepared || it == impl_->natives.end()) return false;
    acmStreamUnprepareHeader(impl_->stream, it->second.get(), 0);
    impl_->natives.erase(it);
    header.prepared = false;
    return true;
}

bool AcmStream::Convert(AcmStreamHeader& header) {
    auto it = impl_->natives.find(&header);
    if (!header.prepared || it == impl_->natives.end()) return false;
    ACMSTREAMHEADER& native = *it->second;
    // START with END converts the whole buffer as one block, carrying no codec state over to the
    // next call.
    if (acmStreamConvert(impl_->stream, &native, ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END) != 0)
        return false;
    // Only destinationLengthUsed is updated; how much of the source was consumed is not passed
    // back.
    header.destinationLengthUsed = native.cbDstLengthUsed;
    return true;
}

}  // namespace calidor::platform
