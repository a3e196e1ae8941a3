// Packing, listing and extracting RFA archives (see RfaTool.h).
#include "RfaTool.h"

#include "assets/ResourceFile.h"
#include "assets/ZlibStream.h"
#include "core/Convert.h"
#include "core/Error.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>

namespace calidor::tools {

namespace fs = std::filesystem;

namespace {

// Counts and sizes are written as signed 32-bit integers. Anything above INT32_MAX throws, naming
// the entry, rather than being cut to a wrong or negative size.
int32_t CheckedSize(size_t size, const std::string& name) {
    if (size > size_t(std::numeric_limits<int32_t>::max())) throw Error("File too large for an archive: " + name);
    return int32_t(size);
}

// Reads the whole file in binary. An empty file gives an empty vector; a file that cannot be
// opened throws.
std::vector<unsigned char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("Cannot read " + path.string());
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates any earlier file. The state is checked after close, so a failure while flushing the
// last bytes is reported as well.
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw Error("Cannot write " + path);
}

void LoadArchiveFile(const std::string& archive, TResourceFileArchive& into) {
    // The program's own loader, so the tool sees exactly what the program sees.
    into.LoadFromFile(archive);
}

}  // namespace

// The duplicate check below only compares neighbours. It relies on this sort placing any names
// SameText counts equal next to each other.
std::vector<unsigned char> PackArchive(std::vector<PackedFile> files) {
    std::sort(files.begin(), files.end(),
              [](const PackedFile& a, const PackedFile& b) { return CompareText(a.name, b.name) < 0; });
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].name.find_first_of("\\:") != std::string::npos)
            throw Error("Archive names hold no folder part: " + files[i].name);
        if (i > 0 && SameText(files[i - 1].name, files[i].name))
            throw Error("Archive names must differ without regard to case: " + files[i - 1].name + ", " +
                        files[i].name);
    }

    // Each directory record holds the name's length, the name, the compressed size and the
    // original size. The compressed bodies follow one another in the same order, with no offsets
    // written. For example, one file "a.txt" makes a directory of 4 + 4 + 5 + 4 + 4 = 21 bytes.
    TMemoryStream directory, entries;
    directory.WriteInt32(CheckedSize(files.size(), "directory"));
    for (const PackedFile& file : files) {
        std::vector<unsigned char> packed = DeflateBest(file.bytes.data(), file.bytes.size());
        directory.WriteInt32(CheckedSize(file.name.size(), file.name));
        directory.WriteBuffer(file.name.data(), file.name.size());
        directory.WriteInt32(CheckedSize(packed.size(), file.name));
        directory.WriteInt32(CheckedSize(file.bytes.size(), file.name));
        entries.WriteBuffer(packed.data(), packed.size());
    }

    // The archive is laid out as the directory's uncompressed size, then the deflated directory,
    // then the entries.
    TMemoryStream archive;
    archive.WriteInt32(CheckedSize(directory.Size(), "directory"));
    std::vector<unsigned char> packedDirectory = DeflateBest(directory.Bytes().data(), directory.Bytes().size());
    archive.WriteBuffer(packedDirectory.data(), packedDirectory.size());
    archive.WriteBuffer(entries.Bytes().data(), entries.Bytes().size());
    return archive.Bytes();
}

// Only the folder's top level is read. A sub-folder throws instead of being skipped. Other entries
// that are not regular files are passed over.
void PackFolder(const std::string& folder, const std::string& archive) {
    std::vector<PackedFile> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_directory()) throw Error("Sub-folders cannot be packed: " + entry.path().string());
        if (!entry.is_regular_file()) continue;
        // An archive written into the folder it packs is not packed again.
        std::error_code error;
        // The error_code form returns false instead of throwing when the archive does not exist
        // yet, so a first run still packs every file.
        if (fs::equivalent(entry.path(), archive, error)) continue;
        // Only the file name is stored, so the folder's own path never reaches the archive.
        files.push_back({entry.path().filename().string(), ReadFile(entry.path())});
    }
    WriteFile(archive, PackArchive(std::move(files)));
}

// Writes one tab-separated line per entry, in the order the loader gives its entries.
void ListArchive(const std::string& archive, std::ostream& out) {
    TResourceFileArchive files;
    LoadArchiveFile(archive, files);
    for (int i = 0; i < files.Count(); ++i) {
        const TArchiveFile& file = files.Entry(i);
        out << file.Name << '\t' << file.Size << '\t' << file.CompressedSize << '\n';
    }
}

// Find fills `index`. An unknown name throws before WriteFile, so the target file is neither
// created nor truncated.
void ExtractEntry(const std::string& archive, const std::string& name, const std::string& target) {
    TResourceFileArchive files;
    LoadArchiveFile(archive, files);
    int index = 0;
    if (!files.Find(name, index)) throw Error("Not in the archive: " + name);
    TMemoryStream bytes;
    files.Entry(index).ExtractTo(bytes);
    WriteFile(target, bytes.Bytes());
}

}  // namespace calidor::tools
