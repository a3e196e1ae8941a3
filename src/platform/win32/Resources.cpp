// Program resources on Windows: RCDATA resources of the program's own module
// (the resource compiler upper-cases their names, and lookups ignore case).
#include "platform/Resources.h"

#include <algorithm>

#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

std::optional<std::span<const unsigned char>> FindProgramResource(std::string_view name) {
    if (name.empty()) return std::nullopt;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, Widen(name).c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (resource == nullptr) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return std::nullopt;
    return std::span<const unsigned char>(static_cast<const unsigned char*>(bytes), SizeofResource(module, resource));
}

std::string NativeFileName(std::string_view name) { return std::string(name); }

std::string SceneFileName(std::string_view nativeName) {
    std::string scene(nativeName);
    std::replace(scene.begin(), scene.end(), '/', '\\');
    return scene;
}

}  // namespace calidor::platform
