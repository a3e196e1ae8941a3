// Library loading on Windows: LoadLibrary by file name (the system's search
// order), GetProcAddress, FreeLibrary.
#include "platform/Library.h"

#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

bool Library::Load(const std::string& name, bool resident) {
    Free();
    error_.clear();
    if (name.empty()) {
        error_ = "no library name";
        return false;
    }
    HMODULE module = LoadLibraryW(Widen(name).c_str());
    if (!module) {
        error_ = name + ": " + SystemErrorText(GetLastError());
        return false;
    }
    if (resident) {
        // Pinned: the module stays mapped after FreeLibrary.
        HMODULE pinned = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(module), &pinned);
    }
    handle_ = module;
    name_ = name;
    return true;
}

void Library::Free() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
    name_.clear();
}

void* Library::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace calidor::platform
