// Fuzzes the RFA archive loader and the inflation of every entry it accepts:
// any input must load or fail with the loader's Error, never crash, read out
// of bounds or allocate beyond what the input can hold.
#include "assets/ResourceFile.h"
#include "assets/ZlibStream.h"
#include "core/Error.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

using namespace calidor;

namespace {

// Mutations rarely keep a zlib stream intact, so inputs that start with 'D'
// are the parts of an archive instead: a stated directory size (4 bytes), the
// directory's length (1 byte) and bytes, which are deflated here, and the
// entry data as they are. That reaches the directory's records and sizes.
std::vector<uint8_t> ArchiveFromParts(const uint8_t* data, size_t size) {
    if (size < 6) return {};
    size_t directoryLength = std::min<size_t>(data[5], size - 6);
    std::vector<uint8_t> archive(data + 1, data + 5);
    std::vector<unsigned char> packed = DeflateBest(data + 6, directoryLength);
    archive.insert(archive.end(), packed.begin(), packed.end());
    archive.insert(archive.end(), data + 6 + directoryLength, data + size);
    return archive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> parts;
    if (size > 0 && data[0] == 'D') {
        parts = ArchiveFromParts(data, size);
        data = parts.data();
        size = parts.size();
    }
    TConstMemoryStream stream(data, size);
    TResourceFileArchive archive;
    try {
        archive.LoadFromStream(stream);
    } catch (const Error& e) {
        if (std::strcmp(e.what(), "TResourceFileArchive.LoadFromStream error") != 0) __builtin_trap();
        return 0;
    }
    for (int i = 0; i < archive.Count(); ++i) {
        int index = -1;
        if (!archive.Find(archive.Entry(i).Name, index)) __builtin_trap();
        TMemoryStream out;
        try {
            archive.Entry(i).ExtractTo(out);
            if (out.Size() != uint64_t(archive.Entry(i).Size)) __builtin_trap();
        } catch (const Error&) {
        }
    }
    return 0;
}
