// Byte streams that the archive, the scene-file reader and the loaders read
// from: an owned memory block, a read-only view of bytes owned elsewhere (the
// program's resources) and a disk file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace calidor {

// A seekable stream of bytes. Positions and sizes are byte counts from 0.
class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes count bytes; returns how many were written.
    virtual size_t Write(const void* buffer, size_t count) = 0;
    virtual uint64_t Position() const = 0;
    // Moves to an absolute position; a position past the end fails with Error
    // on read-only streams and extends writable ones on the next write.
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t Size() const = 0;

    uint64_t Remaining() const;
    // Reads exactly count bytes or fails with Error("Stream read error").
    void ReadBuffer(void* buffer, size_t count);
    // Writes exactly count bytes or fails with Error("Stream write error").
    void WriteBuffer(const void* buffer, size_t count);
    // Little-endian signed 32-bit integers, as every binary format here uses.
    int32_t ReadInt32();
    void WriteInt32(int32_t value);
    // Everything from the current position to the end.
    std::vector<unsigned char> ReadAll();
};

// A growable block of bytes owned by the stream.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    uint64_t Position() const override { return position_; }
    void Seek(uint64_t position) override { position_ = position; }
    uint64_t Size() const override { return bytes_.size(); }

    void Reserve(size_t count) { bytes_.reserve(count); }
    void Clear();
    const std::vector<unsigned char>& Bytes() const { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
    uint64_t position_ = 0;
};

// A read-only view of bytes that outlive the stream (linked into the program).
class TConstMemoryStream : public TStream {
public:
    TConstMemoryStream(const unsigned char* data, size_t size) : data_(data), size_(size) {}

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void*, size_t) override { return 0; }
    uint64_t Position() const override { return position_; }
    void Seek(uint64_t position) override;
    uint64_t Size() const override { return size_; }

private:
    const unsigned char* data_;
    size_t size_;
    uint64_t position_ = 0;
};

// A file on disk, opened for reading or created (truncated) for writing.
class TFileStream : public TStream {
public:
    enum class Mode { Read, Create };

    // Opens the file with the name as given (already in the OS's form);
    // Opened() tells whether that worked. Reading opens regular files only:
    // a folder, a device or a pipe named by outside input is not opened.
    TFileStream(const std::string& fileName, Mode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    bool Opened() const { return file_ != nullptr; }

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    uint64_t Position() const override;
    void Seek(uint64_t position) override;
    uint64_t Size() const override;

private:
    std::FILE* file_ = nullptr;
};

}  // namespace calidor
