// TExecutePro: runs a command line (or an argument vector) as a process, and
// may wait for it while the application keeps handling its messages; or
// opens a document with the desktop.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Application.h"

namespace calidor {

enum class TExecWindowStyle { ewShow, ewHide, ewMaximize, ewMinimize };
enum class TExecPriority { epNormal, epHigh, epIdle, epRealTime };
enum class TExecMode { emAuto, emProcess, emShell };

// A command line split into its program and its parameters.
//  - A program in double quotes is taken as quoted (the safe form for a path
//    with blanks).
//  - A Windows-style line (one with a backslash): within the part after the
//    last backslash, the program ends at the first blank after the last "."
//    of that part ("C:\Program Files\Fire\fire.exe /s").
//  - Otherwise the program ends at the first blank ("/usr/bin/calidor /s").
// `folder` is the program's folder with its trailing separator.
struct TCommandLineParts {
    std::string Program, Parameters, Folder;
};
TCommandLineParts SplitCommandLine(std::string_view commandLine);
// The parameters as separate arguments: blanks separate, double quotes
// group ("a b" is one argument; \" is a quote inside them). No other
// character has a meaning: nothing is expanded as a shell would.
std::vector<std::string> SplitParameters(std::string_view parameters);

class TExecutePro {
public:
    // `application` (may be nullptr) handles messages while waiting, tells
    // when it terminates, and shows a failure.
    explicit TExecutePro(TApplication* application = nullptr) : FApplication(application) {}

    const std::string& CommandLine() const { return FCommandLine; }
    // Splits the line; an empty DefaultDirectory becomes the program's folder.
    void SetCommandLine(std::string_view commandLine);
    const std::string& ProgramPart() const { return FParts.Program; }
    const std::string& ParameterPart() const { return FParts.Parameters; }

    std::string DefaultDirectory;
    // How the program's window should show; the desktop decides on this system.
    TExecWindowStyle WindowStyle = TExecWindowStyle::ewMinimize;
    TExecPriority Priority = TExecPriority::epNormal;
    TExecMode Mode = TExecMode::emAuto;
    bool Wait = true;
    // Called once a process has started, before it is waited for.
    std::function<void()> OnStarted;

    // Runs the command line: as a process in emProcess (or in emAuto when the
    // program is one: its name holds ".exe" or it is an executable file),
    // otherwise through the desktop (a program is started, a document or URL
    // opened). With Wait, returns when the process has ended or the
    // application terminates. False when it could not be started: the
    // failure has then been shown through the application, not raised.
    bool Execute(std::string_view commandLine);
    // Runs the argument vector as a process (no splitting at all).
    bool Execute(const std::vector<std::string>& arguments);
    // The exit code of the last process waited for to its end.
    std::optional<int> ExitCode() const { return FExitCode; }

private:
    bool ProcessExecute(const std::vector<std::string>& arguments, bool wait);
    bool ShellExecute();
    void ShowFailure(const std::string& operation, const std::string& reason);

    TApplication* FApplication;
    std::string FCommandLine;
    TCommandLineParts FParts;
    std::optional<int> FExitCode;
};

}  // namespace calidor
