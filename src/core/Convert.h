// Text <-> number conversions shared by the settings store and the scene
// files. Numbers always use '.' as the decimal separator, whatever the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calidor {

// Decimal with an optional sign, or hexadecimal after "$", "0x" or "0X";
// surrounding blanks are not accepted. Values outside int32 fail.
std::optional<int32_t> TryStrToInt(std::string_view text);
// As TryStrToInt, raising ConvertError ("'abc' is not a valid integer value").
int32_t StrToInt(std::string_view text);

// "0" is false, any other integer true; "True"/"False" in any case too.
std::optional<bool> TryStrToBool(std::string_view text);
bool StrToBool(std::string_view text);

// Decimal with '.', optional exponent; the whole text must be the number.
std::optional<double> TryStrToFloat(std::string_view text);
double StrToFloat(std::string_view text);

std::string IntToStr(int64_t value);

// ASCII-only helpers; every name and key of the system is ASCII.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, ignoring ASCII case.
int CompareText(std::string_view a, std::string_view b);
// Removes leading and trailing blanks and control characters.
std::string Trim(std::string_view text);

// Calls line(text) for every line of a text, whatever its ending (CR, LF or
// CR LF); a line break at the very end adds no empty line.
template <typename Line>
void ForEachLine(std::string_view text, Line line) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        line(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

}  // namespace calidor
