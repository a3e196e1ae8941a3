// calidor-artgen: writes every generated asset into a folder (data/ for the
// committed art, a temporary folder for the test that checks it is unchanged).
#include "ArtGen.h"
#include "Campfire.h"
#include "ClockArt.h"
#include "Fireplace.h"
#include "IconArt.h"
#include "Sounds.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>

namespace calidor::artgen {

// Built once, on the first call. The order of its rows is the order in which assets are written
// and listed.
const std::vector<Maker>& Makers() {
    // Each family adds its row here.
    static const std::vector<Maker> makers = {
        {"campfire", MakeCampfire},
        {"clock", MakeClockArt},
        {"fireplace", MakeFireplace},
        {"icon", MakeIcon},
        {"sounds", MakeSounds},
    };
    return makers;
}

}  // namespace calidor::artgen

namespace {

// Truncates any earlier file and checks the state after close, so a failed final flush also
// throws.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    // Accepts exactly one folder, or --list followed by a folder. Anything else prints usage and
    // returns 2.
    if (argc != 2 && !(argc == 3 && std::string(argv[1]) == "--list")) {
        std::cerr << "usage: calidor-artgen <out-folder>\n"
                     "       calidor-artgen --list <out-folder>   (also prints each file written)\n";
        return 2;
    }
    const bool list = argc == 3;
    // The folder is always the last argument. If it is missing, the first write fails and the run
    // ends with status 1.
    const std::string folder = argv[argc - 1];
    try {
        std::set<std::string> written;
        for (const auto& maker : calidor::artgen::Makers()) {
            for (const auto& asset : maker.Make()) {
                // The set spans all families. A name made a second time, by any family, stops the
                // run with an error naming the family that made it. Files written before that
                // point stay on disk.
                if (!written.insert(asset.Name).second)
                    throw std::runtime_error(std::string(maker.Family) + " makes " + asset.Name + " twice");
                WriteFile(folder + "/" + asset.Name, asset.Bytes);
                // A name is printed only once its file has been written.
                if (list) std::cout << asset.Name << '\n';
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "calidor-artgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
