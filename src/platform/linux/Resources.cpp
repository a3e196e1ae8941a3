// Linux program resources: the tables that generated sources register at start
// (LinkedResources.h), searched by name without regard to case.
#include "platform/Resources.h"
#include "platform/linux/LinkedResources.h"

#include "core/Convert.h"

#include <algorithm>
#include <vector>

namespace calidor::platform {

namespace {

// Built on first use, so registration from any static initialiser finds it.
std::vector<LinkedResource>& Registry() {
    static std::vector<LinkedResource> resources;
    return resources;
}

}  // namespace

void RegisterLinkedResources(const LinkedResource* table, size_t count) {
    auto& resources = Registry();
    for (size_t i = 0; i < count; ++i) {
        bool known = std::any_of(resources.begin(), resources.end(), [&](const LinkedResource& r) {
            return SameText(r.name, table[i].name);
        });
        if (!known) resources.push_back(table[i]);
    }
}

std::optional<std::span<const unsigned char>> FindProgramResource(std::string_view name) {
    for (const LinkedResource& r : Registry())
        if (SameText(r.name, name)) return std::span<const unsigned char>(r.data, r.size);
    return std::nullopt;
}

std::string NativeFileName(std::string_view name) {
    std::string native(name);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

std::string SceneFileName(std::string_view nativeName) {
    std::string scene(nativeName);
    std::replace(scene.begin(), scene.end(), '/', '\\');
    return scene;
}

}  // namespace calidor::platform
