// The single-instance guard on Windows: a named semaphore of the user's
// session. The system deletes it with the last handle, so it dies with its
// process.
#include "platform/InstanceLock.h"

#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(std::string_view name) {
    std::wstring objectName = Widen(name);
    for (wchar_t& c : objectName)
        if (c == L'\\') c = L'_';  // a backslash would name a namespace
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 1, objectName.c_str());
    if (semaphore == nullptr) {
        // A name taken by another kind of object: the start is allowed.
        return std::unique_ptr<InstanceLock>(new InstanceLock(-1, ""));
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(semaphore);
        return nullptr;
    }
    // A handle fits the descriptor's place: handles use 32 bits, also on 64-bit Windows.
    return std::unique_ptr<InstanceLock>(
        new InstanceLock(int(reinterpret_cast<intptr_t>(semaphore)), Narrow(objectName)));
}

InstanceLock::~InstanceLock() {
    if (fd_ != -1) CloseHandle(reinterpret_cast<HANDLE>(intptr_t(fd_)));
}

}  // namespace calidor::platform
