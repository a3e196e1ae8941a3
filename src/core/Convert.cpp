// Text <-> number conversions (see Convert.h).
#include "core/Convert.h"

#include "core/Error.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <limits>

namespace calidor {

namespace {

// Reads the whole view as unsigned digits in the given base. Empty text, a sign, a stray character
// or a value past int64 all give nullopt, so callers can narrow the result without a further
// check.
std::optional<int64_t> ParseDigits(std::string_view digits, int base) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (value > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return int64_t(value);
}

}  // namespace

std::optional<int32_t> TryStrToInt(std::string_view text) {
    bool negative = false;
    std::string_view rest = text;
    // Only one leading sign is removed here. A second one, as in "+-5", leaves a non-digit in
    // front and fails below.
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    std::optional<int64_t> magnitude;
    if (!rest.empty() && rest[0] == '$') {
        magnitude = ParseDigits(rest.substr(1), 16);
        // Hexadecimal text is a bit pattern: $FFFFFFFF is -1.
        if (magnitude && *magnitude <= 0xFFFFFFFFLL) magnitude = int64_t(int32_t(uint32_t(*magnitude)));
        else magnitude.reset();
    } else if (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        // Works as with "$": "0x80000000" becomes INT32_MIN, and anything wider than eight hex
        // digits' worth fails.
        magnitude = ParseDigits(rest.substr(2), 16);
        if (magnitude && *magnitude <= 0xFFFFFFFFLL) magnitude = int64_t(int32_t(uint32_t(*magnitude)));
        else magnitude.reset();
    } else if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        magnitude = ParseDigits(rest, 10);
    }
    if (!magnitude) return std::nullopt;
    // The sign is applied after the bit-pattern step, so "-$FFFFFFFF" yields 1. For decimal text,
    // "-2147483648" negates into range, while "2147483648" fails the check below.
    int64_t value = negative ? -*magnitude : *magnitude;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(value);
}

int32_t StrToInt(std::string_view text) {
    if (auto value = TryStrToInt(text)) return *value;
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::optional<bool> TryStrToBool(std::string_view text) {
    if (SameText(text, "True")) return true;
    if (SameText(text, "False")) return false;
    // The two words are tried first. Any integer text, hex included, is then accepted, so "-7" and
    // "$10" are true and "0" is false.
    if (auto value = TryStrToInt(text)) return *value != 0;
    return std::nullopt;
}

bool StrToBool(std::string_view text) {
    if (auto value = TryStrToBool(text)) return *value;
    throw ConvertError("'" + std::string(text) + "' is not a valid boolean value");
}

std::optional<double> TryStrToFloat(std::string_view text) {
    std::string_view rest = text;
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    // Only plain decimal numbers: no "inf", "nan" or hexadecimal floats.
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.'))
        return std::nullopt;
    double value = 0;
    // The sign is handled above and only a digit or '.' may lead, so "--1" and "+inf" fail. An
    // exponent out of range, such as "1e999", makes from_chars report an error and the result is
    // nullopt.
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value,
                                     std::chars_format::general);
    if (ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    // Negating after parsing turns "-0" into negative zero.
    return negative ? -value : value;
}

double StrToFloat(std::string_view text) {
    if (auto value = TryStrToFloat(text)) return *value;
    throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string UpperCase(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values,
    // which the C library does not allow.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int CompareText(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Both sides are folded to upper case, so "_" (95) sorts after every letter. When the
        // common prefix ties, the shorter text comes first, so "ab" sorts before "abc".
        int ca = std::toupper(static_cast<unsigned char>(a[i]));
        int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string Trim(std::string_view text) {
    // Every byte up to and including ' ' counts as blank, including tab, CR, LF and NUL. A text
    // made only of such bytes returns empty.
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return std::string(text.substr(first, last - first));
}

}  // namespace calidor
