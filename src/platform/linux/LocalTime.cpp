// Local time and the LC_TIME conventions on Linux: the real-time clock broken
// down in the local time zone, and the locale's short day names and the
// separators its time (T_FMT) and date (D_FMT) formats put between hours and
// minutes and between the first two date fields.
#include "platform/LocalTime.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <string_view>
#include <vector>

namespace calidor::platform {

namespace {

class SystemClock : public WallClock {
public:
    LocalDateTime Now() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        tm local{};
        localtime_r(&now.tv_sec, &local);
        LocalDateTime t;
        t.Year = local.tm_year + 1900;
        t.Month = local.tm_mon + 1;
        t.Day = local.tm_mday;
        t.Hour = local.tm_hour;
        t.Minute = local.tm_min;
        t.Second = local.tm_sec;
        t.Millisecond = int(now.tv_nsec / 1000000);
        t.DayOfWeek = local.tm_wday;
        return t;
    }
};

// The format with its composite conversions spelled out.
std::string Expand(std::string_view format) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        const char c = format[++i];
        switch (c) {
        case 'T': out += "%H:%M:%S"; break;
        case 'R': out += "%H:%M"; break;
        case 'r': out += "%I:%M:%S %p"; break;
        case 'D': out += "%m/%d/%y"; break;
        case 'F': out += "%Y-%m-%d"; break;
        default: out += '%', out += c; break;
        }
    }
    return out;
}

struct Piece {
    bool conversion;
    std::string text;  // the conversion's letter, or literal text
};

// Conversions (their flags and E/O modifiers dropped) and the literal text between them.
std::vector<Piece> Pieces(std::string_view format) {
    std::vector<Piece> pieces;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            ++i;
            while (i + 1 < format.size() && std::string_view("_-0^#EO").find(format[i]) != std::string_view::npos) ++i;
            pieces.push_back({true, std::string(1, format[i])});
        } else if (!pieces.empty() && !pieces.back().conversion) {
            pieces.back().text += format[i];
        } else {
            pieces.push_back({false, std::string(1, format[i])});
        }
    }
    return pieces;
}

// The single character between a conversion of `first` and the next
// conversion (of `second` when given); `fallback` for anything longer.
std::string Separator(std::string_view format, std::string_view first, std::string_view second,
                      const std::string& fallback) {
    std::vector<Piece> pieces = Pieces(Expand(format));
    for (size_t i = 0; i + 2 < pieces.size(); ++i) {
        if (!pieces[i].conversion || first.find(pieces[i].text) == std::string_view::npos) continue;
        const Piece& between = pieces[i + 1];
        const Piece& next = pieces[i + 2];
        if (between.conversion || !next.conversion) continue;
        if (!second.empty() && second.find(next.text) == std::string_view::npos) continue;
        return between.text.size() == 1 ? between.text : fallback;
    }
    return fallback;
}

TimeLocale ConventionsOf(locale_t locale) {
    TimeLocale conventions;
    for (int day = 0; day < 7; ++day) conventions.ShortDayNames[size_t(day)] = nl_langinfo_l(ABDAY_1 + day, locale);
    conventions.TimeSeparator = Separator(nl_langinfo_l(T_FMT, locale), "HIkl", "M", conventions.TimeSeparator);
    conventions.DateSeparator = Separator(nl_langinfo_l(D_FMT, locale), "dmYyeb", "", conventions.DateSeparator);
    return conventions;
}

std::optional<TimeLocale> ConventionsNamed(const char* name) {
    locale_t locale = newlocale(LC_TIME_MASK, name, locale_t(0));
    if (locale == locale_t(0)) return std::nullopt;
    TimeLocale conventions = ConventionsOf(locale);
    freelocale(locale);
    return conventions;
}

}  // namespace

WallClock& SystemWallClock() {
    static SystemClock clock;
    return clock;
}

TimeLocale UserTimeLocale() {
    // "" takes the name from the environment, as setlocale does.
    if (std::optional<TimeLocale> user = ConventionsNamed("")) return *user;
    return *ConventionsNamed("C");
}

std::optional<TimeLocale> NamedTimeLocale(const std::string& name) { return ConventionsNamed(name.c_str()); }

}  // namespace calidor::platform
