// zlib inflation and deflation over streams (see ZlibStream.h).
#include "assets/ZlibStream.h"

#include "core/Error.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace calidor {

namespace {

// Each read from the input and each chunk handed to inflate's output uses a block of this size.
constexpr size_t kBlockSize = 64 * 1024;

// An inflater that is always ended, whatever way the caller leaves.
class Inflater {
public:
    Inflater() {
        if (inflateInit(&z) != Z_OK) throw Error("zlib: inflateInit failed");
    }
    ~Inflater() { inflateEnd(&z); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream z{};
};

}  // namespace

void InflateExactly(TStream& in, uint64_t size, TStream& out) {
    Inflater inflater;
    z_stream& z = inflater.z;
    std::vector<unsigned char> input(kBlockSize), output(kBlockSize);
    uint64_t produced = 0;
    for (;;) {
        // New input is read only once zlib has used up the last block; running out before the
        // stream's end is an error.
        if (z.avail_in == 0) {
            size_t n = in.Read(input.data(), input.size());
            if (n == 0) throw Error("zlib: unexpected end of data");
            z.next_in = input.data();
            z.avail_in = uInt(n);
        }
        z.next_out = output.data();
        z.avail_out = uInt(output.size());
        int result = inflate(&z, Z_NO_FLUSH);
        size_t have = output.size() - z.avail_out;
        // Checked before writing, so out never gets more than size bytes: with size 100 and 90
        // produced, a chunk of 20 fails.
        if (produced + have > size) throw Error("zlib: data longer than stated");
        out.WriteBuffer(output.data(), have);
        produced += have;
        // The last chunk has already been written when the end is reported.
        if (result == Z_STREAM_END) break;
        // Z_BUF_ERROR only means "no progress without more input".
        if (result != Z_OK && result != Z_BUF_ERROR) throw Error("zlib: corrupt data");
    }
    if (produced != size) throw Error("zlib: data shorter than stated");
    // avail_in counts the bytes read but not used: if a 64-KiB block was read and the stream ended
    // after its first 1000 bytes, in moves back by 64536.
    in.Seek(in.Position() - z.avail_in);
}

std::vector<unsigned char> DeflateBest(const unsigned char* data, size_t size) {
    // Keeps the size well inside uLong, so the cast is exact and compressBound has room.
    if (size > std::numeric_limits<uLong>::max() / 2) throw Error("zlib: data too large");
    uLongf bound = compressBound(uLong(size));
    std::vector<unsigned char> packed(bound);
    // When size is 0 the data pointer may be null, so a valid one-byte address is passed instead.
    static const unsigned char empty = 0;
    if (compress2(packed.data(), &bound, size ? data : &empty, uLong(size), Z_BEST_COMPRESSION) != Z_OK)
        throw Error("zlib: compression failed");
    // compress2 has replaced bound with the real compressed length.
    packed.resize(bound);
    return packed;
}

}  // namespace calidor
