// Whole-file reads and atomic replacement on Linux (see Files.h).
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/Error.h"

namespace calidor::platform {

namespace {

// Owns one file descriptor and closes it on destruction unless released; copying is deleted so
// exactly one owner closes it.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over and leaves -1, so the destructor no longer closes it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// A replacement writes "<file>.tmp<process id>-<counter>" first.
constexpr const char* kTemporaryMark = ".tmp";

std::string FolderOf(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    // For example, "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
}

// The process that wrote a temporary file of `fileName`; 0 when `name` is none.
pid_t TemporaryFileOwner(const std::string& fileName, const std::string& name) {
    // When fileName has no slash, rfind gives npos and npos + 1 wraps to 0, so the whole name is
    // used. For fileName "dir/cfg" and name "cfg.tmp1234-7", the digits are "1234" and the owner
    // is 1234.
    std::string prefix = fileName.substr(fileName.rfind('/') + 1) + kTemporaryMark;
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    size_t dash = name.find('-', prefix.size());
    // A name with no dash after the prefix gets an empty digit string and so owner 0.
    std::string digits = name.substr(prefix.size(), dash == std::string::npos ? 0 : dash - prefix.size());
    // At most nine digits keeps std::stol's value within the range of pid_t.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return 0;
    return pid_t(std::stol(digits));
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        // write may store fewer bytes than asked; the loop carries on with the rest, and a signal
        // interruption is retried.
        ssize_t done = write(fd, text.data(), text.size());
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(size_t(done));
    }
    return true;
}

}  // namespace

// A missing file yields nullopt, and every other failure throws. The lambda always throws, and its
// return type only lets "return fail(...)" compile.
std::optional<std::string> ReadWholeFile(const std::string& fileName) {
    auto fail = [&](int error) -> std::optional<std::string> {
        throw Error("Cannot read " + fileName + ": " + std::strerror(error));
    };
    Descriptor file(open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        return fail(errno);
    }
    struct stat info {};
    if (fstat(file.get(), &info) != 0) return fail(errno);
    // A directory is reported as EISDIR and any other non-regular file as EINVAL.
    if (!S_ISREG(info.st_mode)) return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        // A read of 0 bytes is end of file, so an empty file returns an empty string, unlike a
        // missing one.
        if (got == 0) return text;
        text.append(buffer, size_t(got));
    }
}

// Returns 0 or an errno value. The text is written to a fresh temporary, flushed, closed and
// renamed over the target, and then the folder is synced so the rename itself reaches the disk.
int ReplaceFileContents(const std::string& fileName, std::string_view text) {
    static std::atomic<unsigned> counter{0};
    std::string folder = FolderOf(fileName);
    struct stat old {};
    bool hadFile = stat(fileName.c_str(), &old) == 0;
    std::string temporary;
    int fd = -1;
    // O_EXCL refuses a name that already exists, for example one left behind; the counter then
    // advances. After 100 taken names the call gives up with EEXIST, and any other open error is
    // returned at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = fileName + kTemporaryMark + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    Descriptor file(fd);
    int error = 0;
    // The replacement keeps the old file's permission bits; a new file gets 0666 less the umask.
    if (hadFile) fchmod(file.get(), old.st_mode & 07777);
    if (!WriteAll(file.get(), text) || fsync(file.get()) != 0) error = errno;
    // A failed close is reported too, but only when no earlier step failed: the first error wins.
    if (close(file.release()) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), fileName.c_str()) != 0) error = errno;
    if (error != 0) {
        // On any failure the temporary is removed and the original file stays untouched.
        unlink(temporary.c_str());
        return error;
    }
    Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) fsync(dir.get());
    return 0;
}

void RemoveAbandonedReplacements(const std::string& fileName) {
    std::string folder = FolderOf(fileName);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        pid_t owner = TemporaryFileOwner(fileName, entry->d_name);
        // A process that no longer exists cannot finish its replacement.
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

std::FILE* OpenRegularFileForReading(const std::string& fileName) {
    // Without O_NONBLOCK, opening a pipe waits for a writer.
    Descriptor file(open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return nullptr;
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    std::FILE* stream = fdopen(file.get(), "rb");
    // On success the stream owns the descriptor, so Descriptor must not close it; on failure
    // Descriptor closes it.
    if (stream != nullptr) file.release();
    return stream;
}

void ReplaceFileAtomically(const std::string& fileName, std::string_view text) {
    // A nonzero error from ReplaceFileContents becomes an exception carrying the system's message.
    if (int error = ReplaceFileContents(fileName, text)) throw Error("Cannot write " + fileName + ": " + std::strerror(error));
}

}  // namespace calidor::platform
