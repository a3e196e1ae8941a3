// The wall clock in local time, replaceable so that what shows the time can
// be tested at any moment, and the user's date and time conventions (the
// time and date separators and the short day names of the locale chosen for
// dates and times).
#pragma once

#include <array>
#include <optional>
#include <string>

namespace calidor::platform {

struct LocalDateTime {
    int Year = 2000;
    int Month = 1;  // 1..12
    int Day = 1;    // 1..31
    int Hour = 0;   // 0..23
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    int DayOfWeek = 6;  // 0 Sunday .. 6 Saturday
};

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual LocalDateTime Now() = 0;
};

// The system's clock in the local time zone.
WallClock& SystemWallClock();

struct TimeLocale {
    std::string TimeSeparator = ":";
    std::string DateSeparator = "/";
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};  // Sunday first
};

// The conventions of the locale the user chose for dates and times (on Linux
// LC_ALL, LC_TIME or LANG); the C locale's when that one is not installed.
TimeLocale UserTimeLocale();
// The conventions of a locale by name ("de_DE.UTF-8"); nothing when the
// system does not have it.
std::optional<TimeLocale> NamedTimeLocale(const std::string& name);

}  // namespace calidor::platform
