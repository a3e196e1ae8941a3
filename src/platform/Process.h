// Starting other programs (always with an argument vector, never through a
// shell), watching them end, process priority, and opening documents and
// URLs with the desktop's opener.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calidor::platform {

enum class ProcessPriority { Normal, High, Idle, RealTime };

struct SpawnOptions {
    SpawnOptions(std::vector<std::string> arguments = {}, std::string workingFolder = {},
                 ProcessPriority priority = ProcessPriority::Normal)
        : arguments(std::move(arguments)), workingFolder(std::move(workingFolder)), priority(priority) {}
    // The program and its arguments; a program name without "/" is looked up
    // in $PATH. No argument is ever interpreted by a shell.
    std::vector<std::string> arguments;
    std::string workingFolder;  // "" keeps this process's working folder
    ProcessPriority priority;
};

class ChildProcess {
public:
    // Starts the program; raises calidor::Error with the system's reason
    // ("No such file or directory") when it cannot be started. A priority
    // above this process's own is asked for and silently not granted where
    // the user may not raise priorities.
    static std::unique_ptr<ChildProcess> Spawn(const SpawnOptions& options);
    // A child that has not been waited for is reaped in the background.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit code once the child has ended (128 + signal number when a
    // signal ended it); nothing while it still runs. Never waits.
    std::optional<int> ExitCode();
    int Id() const { return pid_; }

private:
    explicit ChildProcess(int pid, uintptr_t handle = 0) : pid_(pid), handle_(handle) {}
    int pid_;
    uintptr_t handle_;  // the process object, where the system names it by handle (Windows)
    std::optional<int> exitCode_;
};

// Whether the file exists, is a regular file and may be run by this user.
bool IsExecutableFile(const std::string& fileName);

// Sets the priority of this process (nice values on Linux); false when refused.
bool SetProcessPriority(ProcessPriority priority);

// Opens a document, folder or URL with the desktop's opener (xdg-open) in the
// background; false with `error` set when the opener cannot be started.
bool OpenDocument(const std::string& target, const std::string& workingFolder, std::string& error);

}  // namespace calidor::platform
