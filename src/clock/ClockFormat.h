// The date and time texts the clocks read: a small date/time format language
// ("hh" two-digit hour, "nn" minutes, "a/p" the letter a or p with the hour
// counted 1..12, "ddd" the short day name, "mm" month, "dd" day, ":" and "/"
// the locale's time and date separators; anything else stands for itself).
#pragma once

#include <string>
#include <string_view>

#include "platform/LocalTime.h"

namespace calidor {

std::string FormatDateTime(std::string_view format, const platform::LocalDateTime& time,
                           const platform::TimeLocale& locale);

}  // namespace calidor
