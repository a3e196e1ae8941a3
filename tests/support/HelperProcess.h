// Lets a test program run a copy of itself as a helper process: started with
// the arguments  --calidor-helper <task> <arguments...>  the copy does the
// task before any test runs and exits. Include this header in one source file
// of a test program to give it the helpers.
//
// Tasks:
//   hold-lock <name> <ready file>  takes the instance lock <name>, writes the
//                                  ready file ("held" or "refused") and, when
//                                  held, sleeps until killed
//   record <file> <args...>        writes its working folder, its nice value
//                                  and each argument, one a line, to <file>
//   exit <code>                    exits with the code
//   sleep <ms>                     sleeps, then exits 0
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/InstanceLock.h"
#include "platform/Paths.h"

namespace calidor::test {

inline std::vector<std::string> OwnArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(in, argument, '\0')) arguments.push_back(argument);
    return arguments;
}

[[noreturn]] inline void RunHelperTask(const std::vector<std::string>& a) {
    const std::string& task = a[2];
    if (task == "hold-lock" && a.size() >= 5) {
        auto lock = platform::InstanceLock::TryAcquire(a[3]);
        std::ofstream(a[4]) << (lock ? "held" : "refused");
        if (lock)
            for (;;) pause();
        _exit(0);
    }
    if (task == "record" && a.size() >= 4) {
        std::ofstream out(a[3]);
        out << platform::CurrentFolder() << "\n" << getpriority(PRIO_PROCESS, 0) << "\n";
        for (size_t i = 4; i < a.size(); ++i) out << a[i] << "\n";
        out.close();
        _exit(0);
    }
    if (task == "exit" && a.size() >= 4) _exit(std::atoi(a[3].c_str()));
    if (task == "sleep" && a.size() >= 4) {
        usleep(useconds_t(std::atoi(a[3].c_str())) * 1000);
        _exit(0);
    }
    _exit(99);
}

// Runs the helper task when this process was started as a helper.
inline bool RunHelperIfAsked() {
    std::vector<std::string> arguments = OwnArguments();
    if (arguments.size() >= 3 && arguments[1] == "--calidor-helper") RunHelperTask(arguments);
    return false;
}

inline const bool kHelperChecked = RunHelperIfAsked();

// The arguments that start this program as a helper for `task`.
inline std::vector<std::string> HelperCommand(const std::vector<std::string>& task) {
    std::vector<std::string> command{platform::ProgramPath(), "--calidor-helper"};
    command.insert(command.end(), task.begin(), task.end());
    return command;
}

}  // namespace calidor::test
