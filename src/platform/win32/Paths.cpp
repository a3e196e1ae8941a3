// The program's paths on Windows: the module's file name, the working folder,
// and the system and Windows folders. Both "\" and "/" separate folders.
#include "platform/Paths.h"

#include <vector>

#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

namespace {

// The colon counts as a separator as well, so "C:file.txt" splits into "C:" and "file.txt"; npos
// means the name has none of the three.
size_t LastSeparator(std::string_view fileName) { return fileName.find_last_of("\\/:"); }

// Calls one of the system's folder queries, which return the length without the terminator when
// the text fits, the needed size when the buffer is too small, and 0 on failure. A length below
// the buffer size means the text fits; otherwise the buffer grows to length + 1 and the call is
// made again.
template <typename Call>
std::string FolderFrom(Call call) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        UINT length = call(buffer.data(), UINT(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return IncludeTrailingDelimiter(Narrow(std::wstring_view(buffer.data(), length)));
        buffer.resize(length + 1);
    }
}

}  // namespace

// The separator stays with the path: "a\b.txt" gives "a\"; a name without any separator gives "".
std::string ExtractFilePath(std::string_view fileName) {
    size_t at = LastSeparator(fileName);
    return at == std::string_view::npos ? std::string() : std::string(fileName.substr(0, at + 1));
}

std::string ExtractFileName(std::string_view fileName) {
    size_t at = LastSeparator(fileName);
    return std::string(at == std::string_view::npos ? fileName : fileName.substr(at + 1));
}

// An empty folder stays empty rather than becoming "\".
std::string IncludeTrailingDelimiter(std::string_view folder) {
    std::string result(folder);
    if (!result.empty() && result.back() != '\\' && result.back() != '/') result += PathDelimiter;
    return result;
}

std::string ProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // A path that does not fit comes back cut short with a length equal to the buffer size, so
        // the size doubles (260, 520, ...) until the length falls below it.
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return Narrow(std::wstring_view(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string CurrentFolder() {
    // Wrapped because GetCurrentDirectoryW takes the size before the buffer and returns a DWORD.
    return FolderFrom([](wchar_t* buffer, UINT size) { return UINT(GetCurrentDirectoryW(size, buffer)); });
}

std::string SystemFolder() { return FolderFrom(GetSystemDirectoryW); }

std::string WindowsFolder() { return FolderFrom(GetWindowsDirectoryW); }

}  // namespace calidor::platform
