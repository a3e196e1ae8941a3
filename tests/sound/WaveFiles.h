// Test helpers that write RIFF WAVE files byte by byte: chunks in any order,
// sizes that lie, format records of any shape.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace calidor::test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
inline void Put32(Bytes& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A chunk: id, size (the body's unless stated), body and the pad byte of an
// odd body.
inline Bytes Chunk(const char* id, const Bytes& body, std::optional<uint32_t> statedSize = std::nullopt) {
    Bytes out(id, id + 4);
    Put32(out, statedSize.value_or(uint32_t(body.size())));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
    return out;
}

// The RIFF chunk of form WAVE around the given chunks.
inline Bytes Riff(std::initializer_list<Bytes> chunks, const char* form = "WAVE",
                  std::optional<uint32_t> statedSize = std::nullopt) {
    Bytes body(form, form + 4);
    for (const Bytes& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
    return Chunk("RIFF", body, statedSize);
}

struct FormatSpec {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    std::optional<uint16_t> blockAlign{};  // channels x bits / 8 unless given
    std::optional<Bytes> extra{};          // with an extra-size field when given
    std::optional<uint16_t> extraSize{};   // a size that differs from the bytes
};

inline Bytes FmtBody(const FormatSpec& spec) {
    Bytes body;
    uint16_t align = spec.blockAlign.value_or(uint16_t(spec.channels * spec.bits / 8));
    Put16(body, spec.tag);
    Put16(body, spec.channels);
    Put32(body, spec.rate);
    Put32(body, align * spec.rate);
    Put16(body, align);
    Put16(body, spec.bits);
    if (spec.extra || spec.extraSize) {
        Bytes extra = spec.extra.value_or(Bytes{});
        Put16(body, spec.extraSize.value_or(uint16_t(extra.size())));
        body.insert(body.end(), extra.begin(), extra.end());
    }
    return body;
}

inline Bytes Fmt(const FormatSpec& spec = {}) { return Chunk("fmt ", FmtBody(spec)); }

// Samples as little-endian 16-bit values.
inline Bytes Samples16(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) Put16(out, uint32_t(uint16_t(int16_t(v))));
    return out;
}
inline Bytes Samples16(const std::vector<int16_t>& values) {
    Bytes out;
    for (int16_t v : values) Put16(out, uint16_t(v));
    return out;
}
inline std::vector<int16_t> ToSamples16(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return out;
}

// A plain PCM file: "fmt " then "data".
inline Bytes PcmWave(const Bytes& samples, const FormatSpec& spec = {}) {
    return Riff({Fmt(spec), Chunk("data", samples)});
}

}  // namespace calidor::test
