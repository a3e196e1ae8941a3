// The command-line options beside the run mode: settings for one run (what
// XScreenSaver's settings panel passes to the program), the options of
// XScreenSaver's hacks that mean nothing here, and --help.
#pragma once

#include <string>
#include <vector>

#include "app/AppPro.h"

namespace calidor {

struct TRunOptions {
    TOptionOverrides Overrides;  // in the order given; a later one of the same setting wins
    bool Help = false;
};

// Takes the options out of `params`, leaving the run-mode switches and
// anything unknown for the mode decision. Each option is spelled with one
// dash or two (-decay or --decay, as XScreenSaver 5 and 6 write them), its
// value follows as the next parameter or after "=". Raises calidor::Error
// naming the option for a missing or wrong value.
TRunOptions TakeRunOptions(std::vector<std::string>& params);

// The text that --help prints: the run modes and every option.
std::string RunOptionsHelp();

}  // namespace calidor
