/*
 * Prints, for a screenshot named by the SHOT variable or else a default path, the reader's
 * mismatch score for every digit at each digit place, for every weekday, and for am, pm and the
 * colon. It then prints what the reader reads as time, date, day and mark, and asserts nothing.
 */
#include "support/ClockReader.h"
#include <gtest/gtest.h>
#include <cstdio>
namespace calidor {
TEST(Scratch, Margins) {
    test::ClockReader reader("/work/wt/text-clock/data");
    const char* f = std::getenv("SHOT"); std::string bytes = test::ReadText(f ? f : "/tmp/shot.bmp");
    // An empty read skips the test.
    if (bytes.empty()) GTEST_SKIP();
    TBitmap screen = DecodeBmp(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    for (const char* place : {"time1","time2","time4","time5","month1","month2","month4","month5"}) {
        printf("%s:", place);
        for (const char* d : {"0","1","2","3","4","5","6","7","8","9"}) printf(" %s=%.0f", d, reader.Mismatch(screen, place, d));
        printf("\n");
    }
    for (const char* d : {"sun","mon","tue","wed","thu","fri","sat"}) printf(" %s=%.0f", d, reader.Mismatch(screen, "day", d));
    printf("\nam=%.0f pm=%.0f colon=%.0f\n", reader.Mismatch(screen,"time6","am"), reader.Mismatch(screen,"time7","pm"), reader.Mismatch(screen,"time3",":"));
    printf("%s %s %s %s\n", reader.Time(screen).c_str(), reader.Date(screen).c_str(), reader.Day(screen).c_str(), reader.Mark(screen).c_str());
}
}
