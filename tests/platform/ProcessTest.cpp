// Processes and the single-instance guard with real child processes (copies
// of this test program doing a helper task): argument vectors that no shell
// sees, working folders, priorities, exit codes, and a lock that dies with
// its process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Error.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/Process.h"
#include "support/HelperProcess.h"
#include "support/Sandbox.h"

namespace calidor::platform {
namespace {

using test::HelperCommand;
using test::ReadText;
using test::UserSandbox;

// Polls every 5 ms. On timeout it returns -1000, a value that no exit code and no 128-plus-signal
// code can take.
int WaitForExit(ChildProcess& child, uint32_t timeoutMs = 10000) {
    uint32_t start = TimeGetTime();
    while (TimeGetTime() - start < timeoutMs) {
        if (auto code = child.ExitCode()) return *code;
        Sleep(5);
    }
    return -1000;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Waits until the helper wrote its ready file; returns its content.
std::string WaitForFile(const std::string& file) {
    // Polls up to 1000 rounds of 10 ms, about 10 seconds. On timeout it returns an empty string,
    // so the helper must write non-empty content.
    for (int i = 0; i < 1000; ++i) {
        std::string text = ReadText(file);
        if (!text.empty()) return text;
        Sleep(10);
    }
    return {};
}

// A file of this test program's that no one may run.
std::string NotExecutable() {
    // The folder is static, so the file lasts until the program ends and every caller gets the
    // same path. Mode 0644 sets no execute bits.
    static test::TempDir dir;
    std::string file = dir / "plain.txt";
    test::WriteText(file, "text");
    chmod(file.c_str(), 0644);
    return file;
}

// Each argument would be changed by a shell: word splitting, command substitution, a glob, quotes,
// or an empty word. If a shell ran the command, the pwned file would exist. The helper writes the
// working folder, its nice value, then each argument on its own line. The empty argument shows up
// as an empty line.
TEST(Processes, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    UserSandbox sandbox;
    std::string record = sandbox.Dir() / "record.txt";
    std::vector<std::string> arguments = {"two words", "$(touch " + (sandbox.Dir() / "pwned") + ")", "*", "'q'", ""};
    std::vector<std::string> task{"record", record};
    task.insert(task.end(), arguments.begin(), arguments.end());
    auto child = ChildProcess::Spawn({HelperCommand(task), sandbox.Dir().Path().string(), ProcessPriority::Idle});
    EXPECT_EQ(WaitForExit(*child), 0);
    std::vector<std::string> lines = Lines(ReadText(record));
    ASSERT_EQ(lines.size(), 2 + arguments.size());
    EXPECT_EQ(lines[0], sandbox.Dir().Path().string() + "/");  // the working folder
    EXPECT_EQ(lines[1], "19");                                 // the idle priority's nice value
    for (size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(lines[2 + i], arguments[i]);
    EXPECT_FALSE(std::filesystem::exists(sandbox.Dir() / "pwned"));
}

TEST(Processes, ExitCodesAndSignalsAreReported) {
    auto child = ChildProcess::Spawn({HelperCommand({"exit", "3"})});
    EXPECT_EQ(WaitForExit(*child), 3);
    EXPECT_EQ(child->ExitCode(), 3);  // stays known

    auto sleeper = ChildProcess::Spawn({HelperCommand({"sleep", "10000"})});
    EXPECT_EQ(sleeper->ExitCode(), std::nullopt);  // still running: nothing, no waiting
    kill(sleeper->Id(), SIGKILL);
    // A process killed by a signal reports 128 plus the signal number, 137 for SIGKILL.
    EXPECT_EQ(WaitForExit(*sleeper), 128 + SIGKILL);
}

// The message of the Error is the system's reason text. A missing working folder and an empty
// argument list give the same text as a missing program.
TEST(Processes, AProgramThatCannotStartRaisesTheSystemsReason) {
    struct Case {
        SpawnOptions options;
        std::string message;
    } cases[] = {
        {{{"/nonexistent/program"}}, "No such file or directory"},
        {{{"no-such-program-in-path-xyz"}}, "No such file or directory"},
        {{{NotExecutable()}}, "Permission denied"},
        {{{HelperCommand({"exit", "0"})}, "/nonexistent/folder"}, "No such file or directory"},
        {{{}}, "No such file or directory"},
    };
    for (const Case& c : cases) {
        try {
            ChildProcess::Spawn(c.options);
            ADD_FAILURE() << "started: " << (c.options.arguments.empty() ? "" : c.options.arguments[0]);
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(Processes, ExecutableFilesAreRecognised) {
    EXPECT_TRUE(IsExecutableFile(ProgramPath()));
    EXPECT_FALSE(IsExecutableFile(NotExecutable()));
    EXPECT_FALSE(IsExecutableFile("/usr/bin"));
    EXPECT_FALSE(IsExecutableFile(""));
}

// Lock files sit in the sandbox folder as the name plus .lock. Each name is locked separately, and
// resetting the pointer frees the lock.
TEST(InstanceGuard, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    UserSandbox sandbox;
    auto first = InstanceLock::TryAcquire("FireSemaphore");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FileName(), sandbox.Dir() / "FireSemaphore.lock");
    EXPECT_EQ(InstanceLock::TryAcquire("FireSemaphore"), nullptr);
    EXPECT_NE(InstanceLock::TryAcquire("OtherSemaphore"), nullptr);
    first.reset();
    EXPECT_NE(InstanceLock::TryAcquire("FireSemaphore"), nullptr);
}

TEST(InstanceGuard, AKilledHolderNeverBlocksTheNextStart) {
    UserSandbox sandbox;
    std::string ready = sandbox.Dir() / "ready";
    auto holder = ChildProcess::Spawn({HelperCommand({"hold-lock", "FireSemaphore", ready})});
    // The helper writes "held" or "refused" to its ready file once it has tried the lock.
    ASSERT_EQ(WaitForFile(ready), "held");
    EXPECT_EQ(InstanceLock::TryAcquire("FireSemaphore"), nullptr);  // refused while it runs

    // A second helper is refused too.
    std::string ready2 = sandbox.Dir() / "ready2";
    auto second = ChildProcess::Spawn({HelperCommand({"hold-lock", "FireSemaphore", ready2})});
    EXPECT_EQ(WaitForFile(ready2), "refused");
    EXPECT_EQ(WaitForExit(*second), 0);

    // Killing the holder must free the lock, so the next TryAcquire succeeds.
    kill(holder->Id(), SIGKILL);
    EXPECT_EQ(WaitForExit(*holder), 128 + SIGKILL);
    EXPECT_NE(InstanceLock::TryAcquire("FireSemaphore"), nullptr);
}

// The lock is released by the parent while the child still runs. A later acquire only succeeds if
// the child never inherited the lock's descriptor.
TEST(InstanceGuard, ALockIsNotHandedToChildProcesses) {
    UserSandbox sandbox;
    auto mine = InstanceLock::TryAcquire("FireSemaphore");
    ASSERT_NE(mine, nullptr);
    auto child = ChildProcess::Spawn({HelperCommand({"sleep", "5000"})});
    mine.reset();
    // The child still runs, yet the lock is free: it never held a copy.
    EXPECT_EQ(child->ExitCode(), std::nullopt);
    EXPECT_NE(InstanceLock::TryAcquire("FireSemaphore"), nullptr);
    kill(child->Id(), SIGKILL);
    WaitForExit(*child);
}

// XDG_RUNTIME_DIR points at a world-writable folder. The lock must still be taken, but in a file
// outside that folder. A rfind starting at 0 tests whether the path begins with the folder.
TEST(InstanceGuard, AFolderThatOthersCanWriteIsNotTrusted) {
    test::TempDir dir;
    chmod(dir.Path().c_str(), 0777);
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().string());
    auto lock = InstanceLock::TryAcquire("FallbackSemaphore");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->FileName().rfind(dir.Path().string(), 0), std::string::npos) << lock->FileName();
}

}  // namespace
}  // namespace calidor::platform
