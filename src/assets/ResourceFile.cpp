// The RFA archive and the scene-file reader (see ResourceFile.h). Archives are
// outside input: every size is checked against the bytes that can hold it
// before anything is allocated for it.
#include "assets/ResourceFile.h"

#include "assets/ZlibStream.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "platform/Resources.h"

#include <filesystem>
#include <new>
#include <system_error>

namespace calidor {

namespace {

const char kLoadError[] = "TResourceFileArchive.LoadFromStream error";
const char kCreateStreamError[] = "TResourceFileReader.CreateStream error: ";

// The smallest directory record: name length, compressed size and size.
constexpr uint64_t kMinHeaderBytes = 12;

size_t LastSeparator(std::string_view name) { return name.find_last_of("\\:"); }

// Whether the OS would take the name as it stands rather than inside Path.
// Forward slashes count too, as the OS's own folder separator.
bool HasFolderOrDrive(std::string_view name) {
    return name.find_first_of("\\/:") != std::string_view::npos;
}

}  // namespace

std::string ExtractFileName(std::string_view name) {
    size_t separator = LastSeparator(name);
    return std::string(separator == std::string_view::npos ? name : name.substr(separator + 1));
}

std::string ExtractFilePath(std::string_view name) {
    size_t separator = LastSeparator(name);
    return std::string(separator == std::string_view::npos ? std::string_view() : name.substr(0, separator + 1));
}

std::string ResourceNameOf(std::string_view name) {
    std::string resource = ExtractFileName(name);
    size_t dot = resource.find('.');
    if (dot != std::string::npos) resource[dot] = '_';
    return resource;
}

// --- TArchiveFile ---

void TArchiveFile::ReadHeader(TStream& directory) {
    int32_t length = directory.ReadInt32();
    if (length < 0 || uint64_t(length) > directory.Remaining()) throw Error("Archive: bad name length");
    Name.assign(size_t(length), '\0');
    directory.ReadBuffer(Name.data(), Name.size());
    CompressedSize = directory.ReadInt32();
    Size = directory.ReadInt32();
    if (CompressedSize < 0 || Size < 0) throw Error("Archive: negative entry size");
    if (uint64_t(Size) > uint64_t(CompressedSize) * kMaxInflateRatio)
        throw Error("Archive: entry size beyond what its data can hold");
}

void TArchiveFile::LoadData(TStream& archive) {
    if (uint64_t(CompressedSize) > archive.Remaining()) throw Error("Archive: entry data cut short");
    std::vector<unsigned char> bytes(static_cast<size_t>(CompressedSize));
    archive.ReadBuffer(bytes.data(), bytes.size());
    data_ = std::make_unique<TMemoryStream>(std::move(bytes));
}

void TArchiveFile::ExtractTo(TStream& target) {
    if (!data_) return;
    data_->Seek(0);
    InflateExactly(*data_, uint64_t(Size), target);
    target.Seek(0);
}

// --- TResourceFileArchive ---

void TResourceFileArchive::LoadFromFile(const std::string& fileName) {
    TFileStream file(platform::NativeFileName(fileName), TFileStream::Mode::Read);
    if (!file.Opened()) throw Error("TResourceFileArchive.LoadFromFile error: Cannot open " + fileName);
    LoadFromStream(file);
}

void TResourceFileArchive::LoadFromStream(TStream& stream) {
    try {
        int32_t directorySize = stream.ReadInt32();
        if (directorySize < 0 || uint64_t(directorySize) > stream.Remaining() * kMaxInflateRatio)
            throw Error("Archive: directory size beyond what the data can hold");
        TMemoryStream directory;
        InflateExactly(stream, uint64_t(directorySize), directory);
        directory.Seek(0);
        ReadDirectory(directory);
        for (auto& entry : entries_) entry->LoadData(stream);
    } catch (const std::exception&) {
        // Short data, zlib errors, reads past the end and hostile sizes alike.
        throw Error(kLoadError);
    }
}

void TResourceFileArchive::ReadDirectory(TStream& directory) {
    int32_t count = directory.ReadInt32();
    if (count < 0 || uint64_t(count) * kMinHeaderBytes > directory.Remaining())
        throw Error("Archive: bad entry count");
    Clear();
    entries_.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<TArchiveFile>();
        entry->ReadHeader(directory);
        int index = 0;
        // Names are unique without regard to case; a second one could never
        // be found and would shift every later entry's data.
        if (Find(entry->Name, index)) throw Error("Archive: duplicate name " + entry->Name);
        entries_.insert(entries_.begin() + index, std::move(entry));
    }
}

bool TResourceFileArchive::Find(std::string_view name, int& index) const {
    int low = 0, high = Count() - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        int order = CompareText(entries_[size_t(middle)]->Name, name);
        if (order == 0) {
            index = middle;
            return true;
        }
        if (order < 0) low = middle + 1;
        else high = middle - 1;
    }
    index = low;
    return false;
}

// --- TResourceFileWriter ---

void TResourceFileWriter::SetPath(std::string_view path) {
    path_ = path;
    if (!path_.empty() && path_.back() != '\\') path_ += '\\';
}

std::string TResourceFileWriter::FolderFileName(const std::string& name) const {
    return HasFolderOrDrive(name) ? name : path_ + name;
}

bool TResourceFileWriter::CreateStream(const std::string& name) {
    stream_.reset();
    auto file = std::make_unique<TFileStream>(platform::NativeFileName(FolderFileName(name)),
                                              TFileStream::Mode::Create);
    if (!file->Opened()) return false;
    stream_ = std::move(file);
    return true;
}

// --- TResourceFileReader ---

bool TResourceFileReader::CreateStream(const std::string& name) {
    CloseStream();
    switch (SourceKind) {
        case skFolder: return OpenFromFolder(name);
        case skResource: return OpenFromResource(name);
        case skArchiveFile:
        case skArchiveResource: return OpenFromArchive(name);
    }
    return false;
}

bool TResourceFileReader::OpenFromFolder(const std::string& name) {
    std::string native = platform::NativeFileName(FolderFileName(name));
    std::error_code error;
    // A folder opens as a file on some systems; it is never a scene file.
    if (!std::filesystem::is_regular_file(native, error)) return false;
    auto file = std::make_unique<TFileStream>(native, TFileStream::Mode::Read);
    if (!file->Opened()) return false;
    SetStream(std::move(file));
    return true;
}

bool TResourceFileReader::OpenFromResource(const std::string& name) {
    auto bytes = platform::FindProgramResource(ResourceNameOf(name));
    if (!bytes) return false;
    SetStream(std::make_unique<TConstMemoryStream>(bytes->data(), bytes->size()));
    return true;
}

void TResourceFileReader::LoadArchive() {
    auto archive = std::make_unique<TResourceFileArchive>();
    if (SourceKind == skArchiveFile) {
        archive->LoadFromFile(ArchiveName);
    } else {
        auto bytes = platform::FindProgramResource(ResourceNameOf(ArchiveName));
        if (!bytes) throw Error("TResourceFileReader error: no resource " + ResourceNameOf(ArchiveName));
        TConstMemoryStream stream(bytes->data(), bytes->size());
        archive->LoadFromStream(stream);
    }
    archive_ = std::move(archive);
}

bool TResourceFileReader::OpenFromArchive(const std::string& name) {
    try {
        // An archive that failed to load is not kept, so a later request
        // tries again instead of reading a half-filled entry list.
        if (!archive_) LoadArchive();
        int index = 0;
        if (!archive_->Find(ExtractFileName(name), index)) return false;
        auto memory = std::make_unique<TMemoryStream>();
        archive_->Entry(index).ExtractTo(*memory);
        SetStream(std::move(memory));
        return true;
    } catch (const std::exception&) {
        throw Error(kCreateStreamError + name);
    }
}

TResourceFileReader& ResourceFileReader() {
    static TResourceFileReader reader;
    return reader;
}

std::optional<std::vector<unsigned char>> ReadSceneFile(const std::string& name, bool fromDisk) {
    if (!fromDisk) {
        TResourceFileReader& reader = ResourceFileReader();
        if (!reader.CreateStream(name)) return std::nullopt;
        std::vector<unsigned char> bytes = reader.Stream()->ReadAll();
        reader.CloseStream();
        return bytes;
    }
    // Only files: a folder, a device or a pipe would read as nothing or forever.
    std::string native = platform::NativeFileName(name);
    std::error_code error;
    if (std::filesystem::is_regular_file(native, error)) {
        TFileStream file(native, TFileStream::Mode::Read);
        if (file.Opened()) return file.ReadAll();
    }
    throw Error("Cannot open file " + name);
}

}  // namespace calidor
