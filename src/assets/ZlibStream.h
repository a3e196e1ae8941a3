// zlib streams (RFC 1950) between byte streams: the archive's directory and
// entries are each one complete zlib stream.
#pragma once

#include "assets/Stream.h"

#include <cstdint>
#include <vector>

namespace calidor {

// Inflates the one zlib stream that starts at in's position into out, which
// must come to exactly `size` bytes. Input is read in 64-KiB blocks; what was
// read past the end of the zlib stream is given back, so `in` is left right
// after the stream's last byte. Fails with Error on short input, corrupt data,
// a bad checksum, or a stream that inflates to more or fewer than `size` bytes;
// output is written as it is produced, never allocated up front.
void InflateExactly(TStream& in, uint64_t size, TStream& out);

// One complete zlib stream of the bytes at the best compression (header 78 DA).
std::vector<unsigned char> DeflateBest(const unsigned char* data, size_t size);

// zlib's largest possible inflated-to-compressed ratio: no stream of n bytes
// inflates to more than n * kMaxInflateRatio bytes.
constexpr uint64_t kMaxInflateRatio = 1032;

}  // namespace calidor
