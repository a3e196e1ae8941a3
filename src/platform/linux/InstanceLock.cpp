// The single-instance guard on Linux: flock on a file in the user's runtime
// folder. The kernel drops the lock with the last descriptor, so it dies with
// its process.
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace calidor::platform {

namespace {

// A folder only this user can write to: an existing one must be ours and
// not writable by others, so no one else can hold or replace our lock file.
bool IsPrivateFolder(const std::string& folder) {
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string LockFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        if (IsPrivateFolder(runtime)) return runtime;
    }
    std::string folder = "/tmp/calidor-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateFolder(folder) ? folder : std::string();
}

std::string LockFileName(std::string_view name) {
    std::string file;
    for (char c : name) file += (c == '/' || c == '\0') ? '_' : c;
    return file + ".lock";
}

}  // namespace

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(std::string_view name) {
    std::string folder = LockFolder();
    if (folder.empty()) return std::unique_ptr<InstanceLock>(new InstanceLock(-1, {}));
    std::string fileName = folder + "/" + LockFileName(name);
    int fd = open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unique_ptr<InstanceLock>(new InstanceLock(-1, {}));
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        bool held = errno == EWOULDBLOCK;
        close(fd);
        if (held) return nullptr;
        return std::unique_ptr<InstanceLock>(new InstanceLock(-1, {}));
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, fileName));
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock; the file stays for the next start
}

}  // namespace calidor::platform
