// Test surroundings for code that touches the user's files and the clock:
// environment variables set for one scope, a private temporary folder that
// also serves as XDG_CONFIG_HOME and XDG_RUNTIME_DIR, and a clock that the
// test moves by hand.
#pragma once

#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace calidor::test {

// Sets (or, with nullopt, removes) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : FName(std::move(name)) {
        if (const char* old = std::getenv(FName.c_str())) FOld = old;
        Set(value);
    }
    ~ScopedEnv() { Set(FOld); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
#if defined(_WIN32)
        _putenv_s(FName.c_str(), value ? value->c_str() : "");  // "" removes it
#else
        if (value) setenv(FName.c_str(), value->c_str(), 1);
        else unsetenv(FName.c_str());
#endif
    }
    std::string FName;
    std::optional<std::string> FOld;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        FPath = std::filesystem::temp_directory_path() /
                ("calidor-test-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(FPath);
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all);
    }
    ~TempDir() {
        std::error_code ignored;
        // Folders a test made read-only must become writable again to go.
        for (auto it = std::filesystem::recursive_directory_iterator(FPath, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored)) std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(FPath, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::string operator/(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Every file below `folder`, relative to it, sorted.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        files.push_back(std::filesystem::relative(it->path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// A temporary folder that is also the user's configuration and runtime
// folder for the test's duration, so settings and locks land in it.
class UserSandbox {
public:
    UserSandbox()
        : FConfig("XDG_CONFIG_HOME", FDir / "config"), FRuntime("XDG_RUNTIME_DIR", FDir.Path().string()) {}
    const TempDir& Dir() const { return FDir; }
    std::filesystem::path ConfigFolder() const { return FDir.Path() / "config"; }
    // The folder of the settings store's files.
    std::filesystem::path RegistryFolder() const { return ConfigFolder() / "calidor-registry"; }

private:
    TempDir FDir;
    ScopedEnv FConfig;
    ScopedEnv FRuntime;
};

// A multimedia clock that only moves when the test moves it (or sleeps on it).
class FakeClock : public platform::TimeSource {
public:
    uint32_t now = 0;
    bool capsReadable = true;
    uint32_t periodMin = 1;
    bool refuseAllBut1 = false;  // every period request but 1 ms is refused
    std::vector<uint32_t> begun, ended, slept;

    uint32_t TimeGetTime() override { return now; }
    bool TimeGetDevCaps(platform::TimerCaps& caps) override {
        if (!capsReadable) return false;
        caps.periodMin = periodMin;
        caps.periodMax = 1000000;
        return true;
    }
    bool TimeBeginPeriod(uint32_t period) override {
        if (refuseAllBut1 && period != 1) return false;
        begun.push_back(period);
        return true;
    }
    bool TimeEndPeriod(uint32_t period) override {
        ended.push_back(period);
        return true;
    }
    void Sleep(uint32_t milliseconds) override {
        slept.push_back(milliseconds);
        now += milliseconds;
    }
};

}  // namespace calidor::test
