// Local time and the user's date and time conventions on Windows: the
// system's local time, and the time and date separators and abbreviated day
// names of the user's locale (or of a locale by name).
#include "platform/LocalTime.h"

#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

namespace {

class SystemClock : public WallClock {
public:
    LocalDateTime Now() override {
        SYSTEMTIME local{};
        GetLocalTime(&local);
        LocalDateTime t;
        t.Year = local.wYear;
        t.Month = local.wMonth;
        t.Day = local.wDay;
        t.Hour = local.wHour;
        t.Minute = local.wMinute;
        t.Second = local.wSecond;
        t.Millisecond = local.wMilliseconds;
        t.DayOfWeek = local.wDayOfWeek;
        return t;
    }
};

// One of the locale's texts; "" when it has none.
std::string LocaleText(const wchar_t* locale, LCTYPE type) {
    wchar_t text[128] = {};
    int length = GetLocaleInfoEx(locale, type, text, int(std::size(text)));
    return length > 1 ? Narrow(std::wstring_view(text, size_t(length - 1))) : std::string();
}

TimeLocale ConventionsOf(const wchar_t* locale) {
    TimeLocale conventions;
    // The system's day names start on Monday.
    for (int day = 0; day < 7; ++day) {
        std::string name = LocaleText(locale, LCTYPE(LOCALE_SABBREVDAYNAME1 + (day + 6) % 7));
        if (!name.empty()) conventions.ShortDayNames[size_t(day)] = name;
    }
    // A separator is one character; a longer one keeps the default.
    std::string time = LocaleText(locale, LOCALE_STIME), date = LocaleText(locale, LOCALE_SDATE);
    if (time.size() == 1) conventions.TimeSeparator = time;
    if (date.size() == 1) conventions.DateSeparator = date;
    return conventions;
}

}  // namespace

WallClock& SystemWallClock() {
    static SystemClock clock;
    return clock;
}

TimeLocale UserTimeLocale() { return ConventionsOf(LOCALE_NAME_USER_DEFAULT); }

std::optional<TimeLocale> NamedTimeLocale(const std::string& name) {
    // "de_DE.UTF-8" is the system's "de-DE".
    std::string tag = name.substr(0, name.find_first_of(".@"));
    for (char& c : tag)
        if (c == '_') c = '-';
    if (tag.empty() || tag == "C" || tag == "POSIX") tag = "en-US";
    std::wstring wide = Widen(tag);
    if (!IsValidLocaleName(wide.c_str())) return std::nullopt;
    return ConventionsOf(wide.c_str());
}

}  // namespace calidor::platform
