// XScreenSaver's settings file (~/.xscreensaver) as text: the commands of its
// "programs:" list, and adding one program to the end of that list while
// every other line stays exactly as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calidor {

// One entry of the list: [-] [visual:] ["name"] command.
struct TXScreenSaverEntry {
    bool Enabled = true;   // no leading "-"
    std::string Visual;    // "GL" of "GL:", "" when none
    std::string Name;      // the quoted display name, "" when none
    std::string Command;   // the command line, run by XScreenSaver through /bin/sh
};

// The entries of the "programs" resource of a settings or app-defaults text,
// in order (empty when it has none).
std::vector<TXScreenSaverEntry> XScreenSaverEntries(std::string_view settings);

// The first word of a shell command line with its quotes removed.
std::string CommandProgram(std::string_view command);

// The program file quoted for /bin/sh where it needs quotes (blanks and other
// characters the shell would read). Raises calidor::Error for a file name
// that a settings file cannot carry (quotes, backslashes, line breaks).
std::string ShellWord(std::string_view fileName);

// `settings` (a ~/.xscreensaver text, possibly empty) with `entry` added as
// the last program of its "programs:" list. A text without that list first
// gets the list of `defaults` (XScreenSaver's app-defaults text, possibly
// empty), since XScreenSaver would otherwise have shown that one. Nothing
// when an entry already runs the same program (CommandProgram compared).
std::optional<std::string> AddXScreenSaverProgram(std::string_view settings, std::string_view defaults,
                                                  const TXScreenSaverEntry& entry);

}  // namespace calidor
