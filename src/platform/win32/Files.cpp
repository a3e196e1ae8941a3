// Whole-file reads, atomic replacement and guarded opening on Windows (see
// Files.h): a temporary file beside the target, flushed, then moved over it.
#include "platform/Files.h"

#include <cerrno>
#include <io.h>

#include "core/Error.h"
#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// A replacement writes "<file>.calidor-tmp" first.
constexpr const wchar_t* kTemporarySuffix = L".calidor-tmp";

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The replacement; 0 or the system's error code of the step that failed.
DWORD Replace(const std::string& fileName, std::string_view text) {
    std::wstring target = Widen(fileName);
    std::wstring temporary = target + kTemporarySuffix;
    {
        FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) return GetLastError();
        DWORD written = 0;
        if (!text.empty() && (!WriteFile(file.get(), text.data(), DWORD(text.size()), &written, nullptr) ||
                              written != text.size())) {
            DWORD error = GetLastError();
            DeleteFileW(temporary.c_str());
            return error ? error : ERROR_WRITE_FAULT;
        }
        FlushFileBuffers(file.get());
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        return error;
    }
    return 0;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& fileName) {
    FileHandle file(CreateFileW(Widen(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        DWORD error = GetLastError();
        if (IsMissing(error)) return std::nullopt;
        throw Error("Cannot read " + fileName + ": " + SystemErrorText(error));
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) throw Error("Cannot read " + fileName + ": not a file");
    std::string text;
    char buffer[65536];
    DWORD done = 0;
    for (;;) {
        if (!ReadFile(file.get(), buffer, sizeof(buffer), &done, nullptr))
            throw Error("Cannot read " + fileName + ": " + SystemErrorText(GetLastError()));
        if (done == 0) break;
        text.append(buffer, done);
    }
    return text;
}

void ReplaceFileAtomically(const std::string& fileName, std::string_view text) {
    if (DWORD error = Replace(fileName, text)) throw Error("Cannot write " + fileName + ": " + SystemErrorText(error));
}

int ReplaceFileContents(const std::string& fileName, std::string_view text) {
    DWORD error = Replace(fileName, text);
    if (error == 0) return 0;
    return IsMissing(error) ? ENOENT : error == ERROR_ACCESS_DENIED ? EACCES : EIO;
}

void RemoveAbandonedReplacements(const std::string& fileName) {
    // A replacement under way holds its temporary file open without sharing
    // it, so only one that a killed process left can be deleted.
    DeleteFileW((Widen(fileName) + kTemporarySuffix).c_str());
}

std::FILE* OpenRegularFileForReading(const std::string& fileName) {
    std::wstring wide = Widen(fileName);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    std::FILE* file = _wfopen(wide.c_str(), L"rb");
    if (file == nullptr) return nullptr;
    // Device names (CON, NUL, COM1) pass the attribute test: only disk files count.
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

}  // namespace calidor::platform
