// Fuzzes the RFA archive loader and the inflation of every entry it accepts:
// any input must load or fail with the loader's Error, never crash, read out
// of bounds or allocate beyond what the input can hold.
#include "assets/ResourceFile.h"
#include "core/Error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace calidor;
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
