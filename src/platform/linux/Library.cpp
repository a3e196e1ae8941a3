// Shared-library loading on Linux through the dynamic linker (dlopen).
#include "platform/Library.h"

#include <dlfcn.h>

namespace calidor::platform {

bool Library::Load(const std::string& name, bool resident) {
    Free();
    error_.clear();
    if (name.empty()) {
        error_ = "no library name";
        return false;
    }
    // Local binding keeps one library's exports from standing in for
    // another's when two OpenGL libraries are tried in turn.
    int flags = RTLD_NOW | RTLD_LOCAL | (resident ? RTLD_NODELETE : 0);
    handle_ = dlopen(name.c_str(), flags);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : "cannot load " + name;
        return false;
    }
    name_ = name;
    return true;
}

void Library::Free() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
    name_.clear();
}

void* Library::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return dlsym(handle_, name);
}

}  // namespace calidor::platform
