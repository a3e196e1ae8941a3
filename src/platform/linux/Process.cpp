// Processes on Linux: posix_spawn with an argument vector, waitpid without
// waiting for the exit code, nice values for priorities, and xdg-open.
#include "platform/Process.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "core/Error.h"

extern char** environ;

namespace calidor::platform {

namespace {

struct PriorityNice {
    ProcessPriority priority;
    int nice;
};

constexpr PriorityNice kNiceValues[] = {
    {ProcessPriority::Normal, 0},
    {ProcessPriority::High, -10},
    {ProcessPriority::Idle, 19},
    {ProcessPriority::RealTime, -20},
};

int NiceOf(ProcessPriority priority) {
    for (auto entry : kNiceValues)
        if (entry.priority == priority) return entry.nice;
    return 0;
}

// Waits for the child on a thread of its own, so that it never stays a zombie.
void ReapInBackground(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Starts the program; returns its pid or raises with the system's reason.
pid_t StartProgram(const std::vector<std::string>& arguments, const std::string& workingFolder) {
    if (arguments.empty() || arguments[0].empty()) throw Error(std::strerror(ENOENT));
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    SpawnActions actions;
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), workingFolder.c_str());
    pid_t pid = 0;
    // posix_spawnp searches $PATH only for a name without "/", as a shell would.
    int error = posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
    if (error != 0) throw Error(std::strerror(error));
    return pid;
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Spawn(const SpawnOptions& options) {
    pid_t pid = StartProgram(options.arguments, options.workingFolder);
    if (options.priority != ProcessPriority::Normal || getpriority(PRIO_PROCESS, 0) != 0)
        setpriority(PRIO_PROCESS, id_t(pid), NiceOf(options.priority));
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() {
    if (!ExitCode()) ReapInBackground(pid_);
}

std::optional<int> ChildProcess::ExitCode() {
    if (exitCode_) return exitCode_;
    int status = 0;
    pid_t done;
    while ((done = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done == pid_) {
        if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
        else if (WIFSIGNALED(status)) exitCode_ = 128 + WTERMSIG(status);
    } else if (done < 0) {
        exitCode_ = -1;  // not our child any more: nothing to wait for
    }
    return exitCode_;
}

bool IsExecutableFile(const std::string& fileName) {
    struct stat info {};
    return !fileName.empty() && stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(fileName.c_str(), X_OK) == 0;
}

bool SetProcessPriority(ProcessPriority priority) { return setpriority(PRIO_PROCESS, 0, NiceOf(priority)) == 0; }

bool OpenDocument(const std::string& target, const std::string& workingFolder, std::string& error) {
    // A name that starts with "-" would read as an option of the opener.
    std::string argument = !target.empty() && target[0] == '-' ? "./" + target : target;
    try {
        ReapInBackground(StartProgram({"xdg-open", argument}, workingFolder));
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace calidor::platform
