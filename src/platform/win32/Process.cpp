// Processes on Windows: CreateProcess with a command line quoted the way the
// C run-time splits it again (no shell ever sees it), exit codes, priority
// classes, and ShellExecute for documents.
#include "platform/Process.h"

#include "core/Error.h"
#include "platform/win32/Win32Internal.h"

#include <shellapi.h>

namespace calidor::platform {

namespace {

struct PriorityClass {
    ProcessPriority priority;
    DWORD priorityClass;
};

// Maps the program's priorities to Win32 classes; ClassOf gives NORMAL_PRIORITY_CLASS for any
// priority not listed.
constexpr PriorityClass kPriorityClasses[] = {
    {ProcessPriority::Normal, NORMAL_PRIORITY_CLASS},
    {ProcessPriority::High, HIGH_PRIORITY_CLASS},
    {ProcessPriority::Idle, IDLE_PRIORITY_CLASS},
    {ProcessPriority::RealTime, REALTIME_PRIORITY_CLASS},
};

DWORD ClassOf(ProcessPriority priority) {
    for (auto entry : kPriorityClasses)
        if (entry.priority == priority) return entry.priorityClass;
    return NORMAL_PRIORITY_CLASS;
}

// One argument as CommandLineToArgvW and the C run-time read it back.
std::wstring Quoted(const std::wstring& argument) {
    // A non-empty argument without blanks or quotes passes unchanged; an empty one becomes "" so
    // it still counts as an argument.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    // Backslashes are only counted at first, because they need escaping only before a quote or
    // before the closing quote.
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, each backslash is doubled and one more escapes the quote: a\"b becomes
        // "a\\\"b".
        if (c == L'"') quoted.append(backslashes * 2 + 1, L'\\');
        else quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Spawn(const SpawnOptions& options) {
    // With no program name there is nothing to start, so this is reported as a missing file.
    if (options.arguments.empty() || options.arguments[0].empty())
        throw Error(SystemErrorText(ERROR_FILE_NOT_FOUND));
    std::wstring commandLine;
    for (const std::string& argument : options.arguments)
        commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(Widen(argument));
    std::wstring folder = Widen(options.workingFolder);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // No application name is given, so the program is the first token of the command line.
    // CreateProcessW needs a writable command line, hence data(). Handles are not inherited, and
    // an empty folder leaves the child in the current folder.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, ClassOf(options.priority), nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        throw Error(SystemErrorText(GetLastError()));
    // Only the process handle is kept; the ChildProcess owns it and its destructor closes it.
    CloseHandle(process.hThread);
    return std::unique_ptr<ChildProcess>(
        new ChildProcess(int(process.dwProcessId), reinterpret_cast<uintptr_t>(process.hProcess)));
}

ChildProcess::~ChildProcess() {
    if (handle_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::optional<int> ChildProcess::ExitCode() {
    // Once an exit code is known it is cached, and a failed query is cached as -1; until then each
    // call asks the system again.
    if (exitCode_) return exitCode_;
    DWORD code = 0;
    if (!GetExitCodeProcess(reinterpret_cast<HANDLE>(handle_), &code)) exitCode_ = -1;
    else if (code != STILL_ACTIVE) exitCode_ = int(code);
    return exitCode_;
}

bool IsExecutableFile(const std::string& fileName) {
    if (fileName.empty()) return false;
    DWORD attributes = GetFileAttributesW(Widen(fileName).c_str());
    // Any existing entry that is not a folder counts, whatever its extension.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SetProcessPriority(ProcessPriority priority) {
    return SetPriorityClass(GetCurrentProcess(), ClassOf(priority)) != 0;
}

bool OpenDocument(const std::string& target, const std::string& workingFolder, std::string& error) {
    std::wstring folder = Widen(workingFolder);
    auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", Widen(target).c_str(), nullptr,
                                                          folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32; otherwise the text comes from the
    // thread's last error.
    if (result > 32) return true;
    error = SystemErrorText(GetLastError());
    return false;
}

}  // namespace calidor::platform
