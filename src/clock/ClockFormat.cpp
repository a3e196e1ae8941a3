// The clocks' date and time texts (see ClockFormat.h).
#include "clock/ClockFormat.h"

namespace calidor {

namespace {

std::string TwoDigits(int value) {
    // Wraps any value into 0..99, negatives included: -5 gives 95 and 123 gives 23.
    value = ((value % 100) + 100) % 100;
    return std::string{char('0' + value / 10), char('0' + value % 10)};
}

// substr stops at the text's end, so a part that runs past the end compares shorter and does not
// match.
bool StartsWith(std::string_view text, size_t at, std::string_view part) { return text.substr(at, part.size()) == part; }

}  // namespace

std::string FormatDateTime(std::string_view format, const platform::LocalDateTime& time,
                           const platform::TimeLocale& locale) {
    // With an a/p mark anywhere the hour counts 12, 1, ..., 11 twice a day.
    const bool twelveHour = format.find("a/p") != std::string_view::npos;
    // In 12-hour form, hours 0 and 12 give 12 and hour 13 gives 1.
    const int hour = twelveHour ? (time.Hour % 12 == 0 ? 12 : time.Hour % 12) : time.Hour;
    std::string text;
    for (size_t at = 0; at < format.size();) {
        // Longer patterns are tried first: "a/p" before the lone '/', and "ddd" before "dd", so
        // "ddd" gives the day name rather than the day followed by 'd'.
        if (StartsWith(format, at, "a/p")) {
            // Uses the hour as given, so hour 12 gives 'p' and hour 0 gives 'a'.
            text += time.Hour < 12 ? 'a' : 'p';
            at += 3;
        } else if (StartsWith(format, at, "hh")) {
            text += TwoDigits(hour);
            at += 2;
        } else if (StartsWith(format, at, "nn")) {
            text += TwoDigits(time.Minute);
            at += 2;
        } else if (StartsWith(format, at, "ddd")) {
            // Any day-of-week value, even a negative one, is wrapped into 0..6 before indexing.
            text += locale.ShortDayNames[size_t((time.DayOfWeek % 7 + 7) % 7)];
            at += 3;
        } else if (StartsWith(format, at, "dd")) {
            text += TwoDigits(time.Day);
            at += 2;
        } else if (StartsWith(format, at, "mm")) {
            text += TwoDigits(time.Month);
            at += 2;
        } else if (format[at] == ':') {
            text += locale.TimeSeparator;
            ++at;
        } else if (format[at] == '/') {
            text += locale.DateSeparator;
            ++at;
        } else {
            text += format[at++];
        }
    }
    return text;
}

}  // namespace calidor
