// The RFA archive and the scene-file reader (see ResourceFile.h). Archives are
// outside input: every size is checked against the bytes that can hold it
// before anything is allocated for it, and what is kept in memory is what the
// archive really holds, never what it claims.
#include "assets/ResourceFile.h"

#include "assets/ZlibStream.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "platform/Resources.h"

#include <algorithm>

namespace calidor {

namespace {

const char kLoadError[] = "TResourceFileArchive.LoadFromStream error";
const char kCreateStreamError[] = "TResourceFileReader.CreateStream error: ";
// The misses a reader keeps: enough to name what a scene lacks.
constexpr size_t kMaxMisses = 64;

// The smallest directory record: name length, compressed size and size.
constexpr uint64_t kMinHeaderBytes = 12;
// Archive names are file names: far longer than any file system allows
// (255 bytes on Linux, 255 UTF-16 units on Windows) is no name.
constexpr int32_t kMaxNameLength = 1024;

int32_t Int32At(const unsigned char* bytes) {
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

// Reads the directory's records while the inflater produces them: only the
// records are kept, so an archive that claims a huge directory for a few
// records costs the records, not the claim. Bytes after the last record are
// inflated (the zlib stream must end where it says) and dropped. The records
// must come in the reader's name order, the order in which the entries' data
// follow: in any other order an entry would get another entry's data.
class DirectoryReader : public TStream {
public:
    explicit DirectoryReader(uint64_t directorySize) : size_(directorySize) {}

    size_t Write(const void* buffer, size_t count) override {
        written_ += count;
        if (Complete()) return count;
        auto bytes = static_cast<const unsigned char*>(buffer);
        pending_.insert(pending_.end(), bytes, bytes + count);
        size_t used = 0;
        while (TakeRecord(used)) {
        }
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(used));
        return count;
    }
    size_t Read(void*, size_t) override { return 0; }
    uint64_t Position() const override { return written_; }
    void Seek(uint64_t) override { throw Error("Archive: the directory is read once"); }
    uint64_t Size() const override { return written_; }

    // The entries, once the whole directory has been inflated.
    std::vector<std::unique_ptr<TArchiveFile>> TakeEntries() {
        if (!Complete()) throw Error("Archive: directory cut short");
        return std::move(entries_);
    }

private:
    bool Complete() const { return count_ >= 0 && entries_.size() == size_t(count_); }

    // Takes the count or one record from pending_ at `used`; false when
    // more bytes are needed (or all records are taken).
    bool TakeRecord(size_t& used) {
        if (Complete()) return false;
        size_t available = pending_.size() - used;
        if (available < 4) return false;
        int32_t number = Int32At(pending_.data() + used);
        if (count_ < 0) {
            if (number < 0 || uint64_t(number) * kMinHeaderBytes > size_ - 4) throw Error("Archive: bad entry count");
            count_ = number;
            used += 4;
            return true;
        }
        if (number < 0 || number > kMaxNameLength) throw Error("Archive: bad name length");
        size_t recordSize = size_t(kMinHeaderBytes) + size_t(number);
        if (available < recordSize) return false;
        TConstMemoryStream record(pending_.data() + used, recordSize);
        auto entry = std::make_unique<TArchiveFile>();
        entry->ReadHeader(record);
        // Strictly rising also keeps names unique without regard to case.
        if (!entries_.empty() && CompareText(entries_.back()->Name, entry->Name) >= 0)
            throw Error("Archive: names out of order at " + entry->Name);
        entries_.push_back(std::move(entry));
        used += recordSize;
        return true;
    }

    uint64_t size_;
    uint64_t written_ = 0;
    int32_t count_ = -1;
    std::vector<unsigned char> pending_;
    std::vector<std::unique_ptr<TArchiveFile>> entries_;
};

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
    // No data at all for no bytes: an empty file stored without a zlib stream.
    if (CompressedSize > 0 || Size > 0) {
        data_->Seek(0);
        InflateExactly(*data_, uint64_t(Size), target);
    }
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
        DirectoryReader directory{uint64_t(directorySize)};
        InflateExactly(stream, uint64_t(directorySize), directory);
        std::vector<std::unique_ptr<TArchiveFile>> entries = directory.TakeEntries();
        Clear();
        for (auto& entry : entries) entry->LoadData(stream);
        entries_ = std::move(entries);
    } catch (const std::exception&) {
        // Short data, zlib errors, reads past the end and hostile sizes alike.
        throw Error(kLoadError);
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
    if (Open(name)) return true;
    if (misses_.size() < kMaxMisses) misses_.push_back(name);
    return false;
}

bool TResourceFileReader::Open(const std::string& name) {
    switch (SourceKind) {
        case skFolder: return OpenFromFolder(name);
        case skResource: return OpenFromResource(name);
        case skArchiveFile:
        case skArchiveResource: return OpenFromArchive(name);
        case skSceneFolder: return OpenFromSceneFolder(name);
    }
    return false;
}

bool TResourceFileReader::OpenFromFolder(const std::string& name) {
    // Regular files only: a folder, a device or a pipe is no scene file.
    auto file = std::make_unique<TFileStream>(platform::NativeFileName(FolderFileName(name)), TFileStream::Mode::Read);
    if (!file->Opened()) return false;
    SetStream(std::move(file));
    return true;
}

bool TResourceFileReader::OpenFromSceneFolder(const std::string& name) {
    auto file = std::make_unique<TFileStream>(platform::NativeFileName(Path() + ExtractFileName(name)),
                                              TFileStream::Mode::Read);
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
    // Regular files only: a folder, a device or a pipe is refused like a missing file.
    TFileStream file(platform::NativeFileName(name), TFileStream::Mode::Read);
    if (!file.Opened()) throw Error("Cannot open file " + name);
    return file.ReadAll();
}

}  // namespace calidor
