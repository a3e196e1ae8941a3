// TExecutePro (see ExecutePro.h).
#include "app/ExecutePro.h"

#include "core/Convert.h"
#include "core/Error.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace calidor {

namespace {

// The system's reason is cut to this many characters in a failure message.
constexpr size_t kMaxSystemText = 512;
// While waiting, messages are handled about every 100 ms.
constexpr uint32_t kWaitPollMs = 100;

struct PriorityMap {
    TExecPriority priority;
    platform::ProcessPriority process;
};

constexpr PriorityMap kPriorities[] = {
    {TExecPriority::epNormal, platform::ProcessPriority::Normal},
    {TExecPriority::epHigh, platform::ProcessPriority::High},
    {TExecPriority::epIdle, platform::ProcessPriority::Idle},
    {TExecPriority::epRealTime, platform::ProcessPriority::RealTime},
};

// A priority missing from the table falls back to Normal.
platform::ProcessPriority ProcessPriorityOf(TExecPriority priority) {
    for (auto entry : kPriorities)
        if (entry.priority == priority) return entry.process;
    return platform::ProcessPriority::Normal;
}

bool IsProgram(const std::string& program) {
    // ".exe" anywhere in the lowercased name counts, not only at its end.
    return LowerCase(program).find(".exe") != std::string::npos || platform::IsExecutableFile(program);
}

// The folder of a program part, by either kind of separator.
std::string FolderOf(std::string_view program) {
    // "C:\a\b.exe" gives "C:\a\"; a name without a separator gives "".
    size_t at = program.find_last_of("\\/");
    return at == std::string_view::npos ? std::string() : std::string(program.substr(0, at + 1));
}

}  // namespace

TCommandLineParts SplitCommandLine(std::string_view line) {
    TCommandLineParts parts;
    size_t end = std::string_view::npos;  // where the program part ends
    size_t restStart = std::string_view::npos;
    // For "\"C:\My App\a.exe\" -x" the program is C:\My App\a.exe and the parameters are "-x". An
    // unclosed quote makes the rest of the line the program, and one blank after the closing quote
    // is skipped.
    if (!line.empty() && line[0] == '"') {
        size_t quote = line.find('"', 1);
        parts.Program = std::string(line.substr(1, quote == std::string_view::npos ? line.npos : quote - 1));
        restStart = quote == std::string_view::npos ? line.size() : quote + 1;
        if (restStart < line.size() && line[restStart] == ' ') ++restStart;
    } else {
        size_t backslash = line.rfind('\\');
        if (backslash != std::string_view::npos) {
            size_t dot = line.rfind('.');
            // For "C:\Program Files\Fire\fire.exe /s" the last dot (".exe") follows the last
            // backslash, so the program ends at the blank after it. With no dot after the last
            // backslash, the whole line is the program.
            if (dot != std::string_view::npos && dot > backslash) end = line.find(' ', dot);
        } else {
            end = line.find(' ');
        }
        parts.Program = std::string(line.substr(0, end));
        restStart = end == std::string_view::npos ? line.size() : end + 1;
    }
    // When the program takes the whole line, restStart equals the size and the parameters are
    // empty.
    parts.Parameters = std::string(line.substr(std::min(restStart, line.size())));
    parts.Folder = FolderOf(parts.Program);
    return parts;
}

std::vector<std::string> SplitParameters(std::string_view parameters) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false, quoted = false;
    for (size_t i = 0; i < parameters.size(); ++i) {
        char c = parameters[i];
        // Only inside quotes does \" stand for a quote; elsewhere a backslash is an ordinary
        // character.
        if (quoted && c == '\\' && i + 1 < parameters.size() && parameters[i + 1] == '"') {
            current += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
            // Setting inArgument here makes "" produce one empty argument.
            inArgument = true;
        } else if (c == ' ' && !quoted) {
            // Runs of blanks produce no empty arguments.
            if (inArgument) arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) arguments.push_back(std::move(current));
    return arguments;
}

void TExecutePro::SetCommandLine(std::string_view commandLine) {
    FCommandLine = std::string(commandLine);
    FParts = SplitCommandLine(commandLine);
    // A DefaultDirectory that is already set is kept, including one filled in by an earlier
    // command line.
    if (DefaultDirectory.empty()) DefaultDirectory = FParts.Folder;
}

bool TExecutePro::Execute(std::string_view commandLine) {
    SetCommandLine(commandLine);
    // In emShell, and in emAuto for a non-program, ShellExecute decides.
    bool asProcess = Mode == TExecMode::emProcess || (Mode == TExecMode::emAuto && IsProgram(FParts.Program));
    if (!asProcess) return ShellExecute();
    // The program itself is the first argument.
    std::vector<std::string> arguments{FParts.Program};
    for (std::string& parameter : SplitParameters(FParts.Parameters)) arguments.push_back(std::move(parameter));
    return ProcessExecute(arguments, Wait);
}

bool TExecutePro::Execute(const std::vector<std::string>& arguments) {
    FCommandLine.clear();
    // The arguments are joined with single blanks and no quoting; the joined text only labels a
    // failure message.
    for (const std::string& argument : arguments) FCommandLine += (FCommandLine.empty() ? "" : " ") + argument;
    return ProcessExecute(arguments, Wait);
}

bool TExecutePro::ProcessExecute(const std::vector<std::string>& arguments, bool wait) {
    std::unique_ptr<platform::ChildProcess> child;
    try {
        child = platform::ChildProcess::Spawn({arguments, DefaultDirectory, ProcessPriorityOf(Priority)});
    } catch (const std::exception& e) {
        ShowFailure("ProcessExecute", e.what());
        return false;
    }
    if (OnStarted) OnStarted();
    // Without waiting the result is true at once, and FExitCode keeps its earlier value.
    if (!wait) return true;
    // The application keeps answering while the other program runs.
    while (!child->ExitCode() && !(FApplication && FApplication->Terminated())) {
        if (FApplication) FApplication->ProcessMessages();
        platform::Sleep(kWaitPollMs);
    }
    FExitCode = child->ExitCode();
    return true;
}

bool TExecutePro::ShellExecute() {
    // A program is started without waiting, even when Wait is set.
    if (IsProgram(FParts.Program)) {
        std::vector<std::string> arguments{FParts.Program};
        for (std::string& parameter : SplitParameters(FParts.Parameters)) arguments.push_back(std::move(parameter));
        return ProcessExecute(arguments, false);
    }
    std::string error;
    // Only the program part is opened; the parameters are not passed.
    if (platform::OpenDocument(FParts.Program, DefaultDirectory, error)) return true;
    ShowFailure("ShellExecute", error);
    return false;
}

void TExecutePro::ShowFailure(const std::string& operation, const std::string& reason) {
    Error failure("TExecutePro." + operation + " error:  CommandLine: " + FCommandLine +
                  " DefaultDirectory: " + DefaultDirectory + " Message: " + reason.substr(0, kMaxSystemText));
    // Without an application, the message box has an empty caption.
    if (FApplication) FApplication->ShowException(failure);
    else platform::ShowMessageBox("", failure.what(), platform::MessageBoxIcon::Error);
}

}  // namespace calidor
