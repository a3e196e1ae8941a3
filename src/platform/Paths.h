// The program's own file, the working folder and the system's folders, and
// the small path helpers that depend on the folder separator.
#pragma once

#include <string>
#include <string_view>

namespace calidor::platform {

// The separator between folders in this system's file names (Windows also
// takes "/").
#if defined(_WIN32)
inline constexpr char PathDelimiter = '\\';
#else
inline constexpr char PathDelimiter = '/';
#endif

// The full file name of the running program, links resolved.
std::string ProgramPath();
// The current working folder, ending with the separator.
std::string CurrentFolder();
// Where the system's shared libraries live (the folder of the C library, for
// example /lib/x86_64-linux-gnu/), ending with the separator: what a program
// loads system libraries from by file name.
std::string SystemFolder();
// The root of the installed operating system's files ("/usr/"), ending with
// the separator.
std::string WindowsFolder();

// The folder part of a file name, with its trailing separator ("" without one).
std::string ExtractFilePath(std::string_view fileName);
// The file name without its folder.
std::string ExtractFileName(std::string_view fileName);
// A folder name with a separator at its end (an empty name stays empty).
std::string IncludeTrailingDelimiter(std::string_view folder);

}  // namespace calidor::platform
