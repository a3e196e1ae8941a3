// Reads the shipped clock off a screenshot of the whole screen (a 24-bit
// Windows bitmap): prints "time=-9:05 mark=- date=12/06 day=fri", each as
// tests/support/ClockReader.h reads it ("-" where nothing shows).
//   clock_reader <data folder> <screenshot.bmp>
#include <cstdio>
#include <exception>
#include <span>

#include "support/ClockReader.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: clock_reader <data folder> <screenshot.bmp>\n");
        return 2;
    }
    try {
        calidor::test::ClockReader reader(argv[1]);
        std::string bytes = calidor::test::ReadText(argv[2]);
        calidor::TBitmap screen =
            calidor::DecodeBmp(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        std::printf("time=%s mark=%s date=%s day=%s\n", reader.Time(screen).c_str(), reader.Mark(screen).c_str(),
                    reader.Date(screen).c_str(), reader.Day(screen).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clock_reader: %s\n", e.what());
        return 1;
    }
    return 0;
}
