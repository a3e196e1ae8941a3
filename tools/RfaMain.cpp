// calidor-rfa: packs a folder into an RFA archive, lists one, extracts an entry.
#include "RfaTool.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Shows the three accepted forms. It returns 2, which differs from the 1 of a failed operation, so
// a caller can tell misuse from failure.
int Usage() {
    std::cerr << "usage: calidor-rfa pack <folder> <out.rfa>\n"
                 "       calidor-rfa list <archive.rfa>\n"
                 "       calidor-rfa extract <archive.rfa> <name> <out-file>\n";
    return 2;
}

}  // namespace

// The first argument picks the operation, and the argument count must match it exactly. Any other
// shape, including no arguments, goes to Usage. An operation's std::exception is printed with the
// tool's name and gives exit status 1.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "pack") calidor::tools::PackFolder(args[1], args[2]);
        else if (args.size() == 2 && args[0] == "list") calidor::tools::ListArchive(args[1], std::cout);
        else if (args.size() == 4 && args[0] == "extract") calidor::tools::ExtractEntry(args[1], args[2], args[3]);
        else return Usage();
    } catch (const std::exception& e) {
        std::cerr << "calidor-rfa: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
