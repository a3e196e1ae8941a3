// The program's paths on Linux: /proc/self/exe, getcwd and the folder that
// the C library was loaded from.
#include "platform/Paths.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace calidor::platform {

// Keeps the trailing delimiter: "/a/b/c.txt" gives "/a/b/". A name without a delimiter gives an
// empty string.
std::string ExtractFilePath(std::string_view fileName) {
    size_t slash = fileName.rfind(PathDelimiter);
    return slash == std::string_view::npos ? std::string() : std::string(fileName.substr(0, slash + 1));
}

// "/a/b/c.txt" gives "c.txt", while "dir/" gives an empty string.
std::string ExtractFileName(std::string_view fileName) {
    size_t slash = fileName.rfind(PathDelimiter);
    return std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

std::string IncludeTrailingDelimiter(std::string_view folder) {
    std::string result(folder);
    // An empty folder stays empty rather than becoming the root.
    if (!result.empty() && result.back() != PathDelimiter) result += PathDelimiter;
    return result;
}

std::string ProgramPath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink neither adds a terminator nor reports truncation. A length that fills the
        // buffer may be cut short, so the buffer doubles and the call repeats.
        if (size_t(length) < buffer.size()) return std::string(buffer.data(), size_t(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string CurrentFolder() {
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only ERANGE, a buffer too small, is worth retrying. Any other error gives an empty
        // string.
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return IncludeTrailingDelimiter(buffer.data());
}

std::string SystemFolder() {
    Dl_info info{};
    // dladdr names the shared object that holds fopen. Only an absolute folder is used; otherwise
    // the fixed folder is returned.
    if (dladdr(reinterpret_cast<void*>(&std::fopen), &info) != 0 && info.dli_fname != nullptr) {
        std::string folder = ExtractFilePath(info.dli_fname);
        if (!folder.empty() && folder.front() == PathDelimiter) return folder;
    }
    return "/usr/lib/";
}

std::string WindowsFolder() { return "/usr/"; }

}  // namespace calidor::platform
