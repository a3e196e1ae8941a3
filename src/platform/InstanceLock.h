// The single-instance guard: a named lock that one process of the user holds
// at a time and that the kernel releases when that process dies, so a crashed
// copy never blocks the next start.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace calidor::platform {

class InstanceLock {
public:
    // Takes the lock `name` for this user; nullptr when another living process
    // holds it. Where the lock cannot be kept at all (no usable folder for
    // it) the start is allowed: a lock is returned that guards nothing.
    // On Linux the lock is the file "<name>.lock" in $XDG_RUNTIME_DIR (or in
    // a private folder /tmp/calidor-<uid>), locked with flock and never
    // inherited by child processes.
    static std::unique_ptr<InstanceLock> TryAcquire(std::string_view name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The file that carries the lock ("" when the lock guards nothing).
    const std::string& FileName() const { return fileName_; }

private:
    InstanceLock(int fd, std::string fileName) : fd_(fd), fileName_(std::move(fileName)) {}
    int fd_;
    std::string fileName_;
};

}  // namespace calidor::platform
