// Memory, view and file streams (see Stream.h).
#include "assets/Stream.h"

#include "core/Error.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace calidor {

// A memory stream may be positioned past its end, so a position beyond Size gives 0 here rather
// than a wrapped-around huge count.
uint64_t TStream::Remaining() const {
    uint64_t size = Size(), position = Position();
    return position < size ? size - position : 0;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
    // Read may return fewer bytes than asked, for example at the end of a file; here any short
    // read is an error.
    if (Read(buffer, count) != count) throw Error("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
    if (Write(buffer, count) != count) throw Error("Stream write error");
}

int32_t TStream::ReadInt32() {
    unsigned char b[4];
    ReadBuffer(b, 4);
    // The first byte is the lowest, so the bytes 01 00 00 80 give 0x80000001, which the cast turns
    // into -2147483647.
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void TStream::WriteInt32(int32_t value) {
    uint32_t v = uint32_t(value);
    unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    WriteBuffer(b, 4);
}

std::vector<unsigned char> TStream::ReadAll() {
    std::vector<unsigned char> bytes;
    uint64_t remaining = Remaining();
    // A reported remainder above half the range of size_t fails as a read error before any resize
    // is tried.
    if (remaining > std::numeric_limits<size_t>::max() / 2) throw Error("Stream read error");
    bytes.resize(size_t(remaining));
    // Shrinks to the count Read actually returned, since a file can yield fewer bytes than Size
    // reported.
    bytes.resize(Read(bytes.data(), bytes.size()));
    return bytes;
}

// --- TMemoryStream ---

size_t TMemoryStream::Read(void* buffer, size_t count) {
    // Seek does not bound the position, so a position at or past the end reads nothing.
    if (position_ >= bytes_.size()) return 0;
    size_t n = std::min<uint64_t>(count, bytes_.size() - position_);
    if (n) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
    if (count == 0) return 0;
    uint64_t end = position_ + count;
    // Writing past the end grows the block, and resize zero-fills any gap: with size 4, position
    // 10 and 2 bytes, the size becomes 12 and bytes 4..9 are 0.
    if (end > bytes_.size()) bytes_.resize(size_t(end));
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ = end;
    return count;
}

void TMemoryStream::Clear() {
    bytes_.clear();
    // Also asks the vector to give back its capacity, not just to drop its contents.
    bytes_.shrink_to_fit();
    position_ = 0;
}

// --- TConstMemoryStream ---

size_t TConstMemoryStream::Read(void* buffer, size_t count) {
    if (position_ >= size_) return 0;
    size_t n = std::min<uint64_t>(count, size_ - position_);
    if (n) std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return n;
}

void TConstMemoryStream::Seek(uint64_t position) {
    // A position equal to the size is the end and is allowed; only a position beyond it fails.
    if (position > size_) throw Error("Stream seek error");
    position_ = position;
}

// --- TFileStream ---

TFileStream::TFileStream(const std::string& fileName, Mode mode)
    : file_(mode == Mode::Read ? platform::OpenRegularFileForReading(fileName) : std::fopen(fileName.c_str(), "w+b")) {}

TFileStream::~TFileStream() {
    if (file_) std::fclose(file_);
}

size_t TFileStream::Read(void* buffer, size_t count) {
    // With no open file or a zero count, nothing is read and fread is not called.
    return file_ && count ? std::fread(buffer, 1, count, file_) : 0;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
    return file_ && count ? std::fwrite(buffer, 1, count, file_) : 0;
}

uint64_t TFileStream::Position() const {
    long position = file_ ? std::ftell(file_) : -1;
    // A failed ftell (-1) is reported as position 0.
    return position < 0 ? 0 : uint64_t(position);
}

void TFileStream::Seek(uint64_t position) {
    // fseek takes a long, so positions above the long range fail instead of being cut short.
    if (!file_ || position > uint64_t(std::numeric_limits<long>::max()) ||
        std::fseek(file_, long(position), SEEK_SET) != 0)
        throw Error("Stream seek error");
}

uint64_t TFileStream::Size() const {
    if (!file_) return 0;
    // Measures by seeking to the end and then back to the saved position, so the position is
    // unchanged; any failure reports 0.
    long here = std::ftell(file_);
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end < 0 ? 0 : uint64_t(end);
}

}  // namespace calidor
