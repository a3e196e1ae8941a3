// A locale the tests need (for example "de_DE.UTF-8"): when the system has it
// not installed, it is compiled from the sources of Debian's "locales"
// package with localedef into the test program's folder, which LOCPATH then
// names. Several test processes may do this at once: each compiles into a
// folder of its own and renames it into place.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "platform/LocalTime.h"
#include "platform/Process.h"

namespace calidor::test {

// True when the locale `name` (made from `source` in `charset`) can be used.
inline bool EnsureLocale(const std::string& name, const std::string& source, const std::string& charset) {
    if (platform::NamedTimeLocale(name)) return true;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path() / "locales";
    if (error) return false;
    const fs::path target = folder / name;
    if (!fs::exists(target / "LC_TIME", error)) {
        fs::create_directories(folder, error);
        const fs::path scratch = folder / (name + ".new-" + std::to_string(getpid()));
        auto child = platform::ChildProcess::Spawn(
            platform::SpawnOptions({"localedef", "-i", source, "-f", charset, scratch.string()}));
        while (!child->ExitCode()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // localedef ends with 1 after mere warnings: what counts is what it wrote.
        if (fs::exists(scratch / "LC_TIME", error)) fs::rename(scratch, target, error);
        fs::remove_all(scratch, error);  // left when another process was first
    }
    setenv("LOCPATH", folder.c_str(), 1);
    return platform::NamedTimeLocale(name).has_value();
}

}  // namespace calidor::test
