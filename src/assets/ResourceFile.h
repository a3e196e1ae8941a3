// The RFA resource archive (zlib-compressed files behind a zlib-compressed
// directory) and the scene-file reader that opens files by name from a folder,
// an archive file, one program resource per file or an archive resource.
#pragma once

#include "assets/Stream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calidor {

// Windows-style file names, as scene files write them: '\' separates folders
// and ':' ends a drive. Forward slashes are part of a name here.
std::string ExtractFileName(std::string_view name);  // after the last '\' or ':'
std::string ExtractFilePath(std::string_view name);  // up to and including it
// The resource that holds a file: its file-name part with the first "."
// replaced by "_" ("data.rfa" -> "data_rfa").
std::string ResourceNameOf(std::string_view name);

// One entry of an archive: its compressed bytes, held until asked for.
class TArchiveFile {
public:
    std::string Name;
    int32_t CompressedSize = 0;
    int32_t Size = 0;

    // Reads name length, name, compressed size and size from the directory.
    void ReadHeader(TStream& directory);
    // Replaces the held data with the next CompressedSize bytes of the archive.
    void LoadData(TStream& archive);
    // Inflates exactly Size bytes into target and rewinds it to 0; nothing
    // when no data are held.
    void ExtractTo(TStream& target);
    bool HasData() const { return data_ != nullptr; }

private:
    std::unique_ptr<TMemoryStream> data_;
};

// The entries of an archive, kept sorted by name without regard to case.
class TResourceFileArchive {
public:
    void LoadFromFile(const std::string& fileName);
    // Reads an archive starting at the stream's position; any failure is
    // Error("TResourceFileArchive.LoadFromStream error").
    void LoadFromStream(TStream& stream);

    // Whole-name search by halving, ignoring case. On a miss, index is where
    // the name would be inserted.
    bool Find(std::string_view name, int& index) const;
    int Count() const { return int(entries_.size()); }
    TArchiveFile& Entry(int index) { return *entries_.at(size_t(index)); }
    const TArchiveFile& Entry(int index) const { return *entries_.at(size_t(index)); }
    void Clear() { entries_.clear(); }

private:
    std::vector<std::unique_ptr<TArchiveFile>> entries_;
};

// Opens files for writing in one folder; base of the reader.
class TResourceFileWriter {
public:
    virtual ~TResourceFileWriter() = default;

    // Stores the path, appending "\" when it is neither empty nor ends with one.
    void SetPath(std::string_view path);
    const std::string& Path() const { return path_; }

    // Replaces the current stream by the named file, created or truncated:
    // the name itself when it has a folder or drive part, else Path + name.
    // False (and no stream) when it cannot be created.
    virtual bool CreateStream(const std::string& name);
    // The stream of the last successful CreateStream, or null.
    TStream* Stream() const { return stream_.get(); }
    void CloseStream() { stream_.reset(); }

protected:
    // The file a name stands for in the folder: Path is ignored for names
    // with a folder or drive part.
    std::string FolderFileName(const std::string& name) const;
    void SetStream(std::unique_ptr<TStream> stream) { stream_ = std::move(stream); }

private:
    std::string path_;
    std::unique_ptr<TStream> stream_;
};

enum TSourceKind : uint8_t {
    skFolder = 0,           // files in Path
    skArchiveFile = 1,      // the archive file ArchiveName
    skResource = 2,         // one program resource per file
    skArchiveResource = 3,  // the archive held in the resource named after ArchiveName
    // The files of the folder Path found by their file-name part, as in an
    // archive: a folder that holds a scene file and every file it names (an
    // archive's files extracted, and changed, by the user).
    skSceneFolder = 4,
};

// Opens scene files (and what they name) for reading.
class TResourceFileReader : public TResourceFileWriter {
public:
    std::string ArchiveName;
    TSourceKind SourceKind = skFolder;

    // Makes Stream() the named file positioned at 0. False when the file is
    // not there; a broken archive raises
    // Error("TResourceFileReader.CreateStream error: " + name).
    bool CreateStream(const std::string& name) override;
    // Frees the loaded archive; the next archive request loads it anew.
    void CloseArchive() { archive_.reset(); }
    // The names CreateStream found no file for since the last ClearMisses, in
    // the order asked (a scene that names files its folder lacks).
    const std::vector<std::string>& Misses() const { return misses_; }
    void ClearMisses() { misses_.clear(); }
    const TResourceFileArchive* Archive() const { return archive_.get(); }

private:
    bool Open(const std::string& name);
    bool OpenFromFolder(const std::string& name);
    bool OpenFromSceneFolder(const std::string& name);
    bool OpenFromResource(const std::string& name);
    bool OpenFromArchive(const std::string& name);
    void LoadArchive();

    std::unique_ptr<TResourceFileArchive> archive_;
    std::vector<std::string> misses_;
};

// The process-wide reader, alive from first use to the end of the program.
TResourceFileReader& ResourceFileReader();

// The bytes of a file that a scene names (an image, a mesh, a file list):
// from disk when fromDisk (a name that is no readable file raises
// Error("Cannot open file " + name)), else through the process-wide reader
// (nothing when it does not have the file).
std::optional<std::vector<unsigned char>> ReadSceneFile(const std::string& name, bool fromDisk);

}  // namespace calidor
