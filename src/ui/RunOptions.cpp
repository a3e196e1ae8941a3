// The command-line options beside the run mode (see RunOptions.h). Each
// option turns its value into settings values, which the host reads instead
// of the stored ones for this run, so every feature that reads a setting
// takes the option without knowing about the command line.
#include "ui/RunOptions.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "app/GLApp.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "ui/FSettings.h"

namespace calidor {

namespace {

// Settings of the scene that options give (plain names, as the scene reads them).
constexpr const char* kClockModeName = "Clock Mode";  // the digital clock: 0 none, 1 24-hour, 2 12-hour
// The name is read by the scene as written, spaces included, so it must match the scene's own
// setting name exactly.
constexpr const char* kShowFPSName = "FPS";           // the scene's frame-rate display
// One override that stands for every sound at once: the host applies it to each scene sound's
// "<name>Played" setting.
constexpr const char* kEverySoundPlayed = "*Played";  // each scene sound's on/off: its name + "Played"

// The values the on/off switches write, as text like every other override value.
constexpr const char* kOn = "-1";
constexpr const char* kOff = "0";

// A word an option accepts, compared after lowering, and the number written for it.
struct TChoice {
    const char* Word;
    int32_t Value;
};

// One option: its name without dashes, the value it takes (none for a
// switch) and what it sets.
struct TRunOption {
    const char* Name;
    const char* Value;  // as --help shows it; nullptr for a switch
    const char* Help;
    // Called with the option's label ("--decay") for error text and its value ("" for a switch);
    // returns the overrides to append for this one use.
    TOptionOverrides (*Apply)(const std::string& option, const std::string& value);
};

// Each character goes through unsigned char because std::tolower on a negative char value is
// undefined.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A value that is not a number, or lies outside low..high inclusive, raises an Error; for example
// "--decay 7" gives: --decay takes a number from 1 to 5, not "7".
int32_t NumberIn(const std::string& option, const std::string& value, int32_t low, int32_t high) {
    std::optional<int32_t> number = TryStrToInt(value);
    if (!number || *number < low || *number > high)
        throw Error(option + " takes a number from " + IntToStr(low) + " to " + IntToStr(high) + ", not \"" + value +
                    "\"");
    return *number;
}

// Matching ignores case ("ORANGE" gives 1). The list of known words is built during the search, so
// the error names all of them only after none matched: "--color blue" gives: --color takes one of
// red, orange, yellow, not "blue".
template <size_t N>
int32_t ChoiceOf(const std::string& option, const std::string& value, const TChoice (&choices)[N]) {
    std::string word = Lower(value);
    std::string known;
    for (const TChoice& choice : choices) {
        if (word == choice.Word) return choice.Value;
        known += (known.empty() ? "" : ", ") + std::string(choice.Word);
    }
    throw Error(option + " takes one of " + known + ", not \"" + value + "\"");
}

// A single override of `name`, with the number written as decimal text.
TOptionOverrides One(const char* name, int32_t value) { return {{name, IntToStr(value)}}; }

constexpr TChoice kColors[] = {{"red", 0}, {"orange", 1}, {"yellow", 2}};  // the form's colour list
constexpr TChoice kClockModes[] = {{"none", 0}, {"24", 1}, {"12", 2}};
constexpr TChoice kScenes[] = {{"fireplace", 0}, {"campfire", 1}};  // the form's built-in scenes

// Looked up by exact name without dashes; the order is also the order --help lists them in.
const TRunOption kOptions[] = {
    {"flame-width", "50..100", "the flame's width in percent, as the settings window's slider",
     [](const std::string& o, const std::string& v) {
         // The percent from the command line becomes the stored flame width in cells, so the
         // stored value is not the percent itself.
         return One(kFlameWidthName, FlameWidthOfPosition(NumberIn(o, v, 50, 100)));
     }},
    {"decay", "1..5", "how fast the flames die down as they rise",
     [](const std::string& o, const std::string& v) { return One(kFlameDecayName, NumberIn(o, v, 1, 5)); }},
    {"burning-rate", "1..10", "how fast the fire burns",
     [](const std::string& o, const std::string& v) { return One(kBurningRateName, NumberIn(o, v, 1, 10)); }},
    {"color", "red|orange|yellow", "the flame's colour",
     [](const std::string& o, const std::string& v) { return One(kFlameColorIndexName, ChoiceOf(o, v, kColors)); }},
    {"clock", "none|24|12", "no clock, or a 24-hour or 12-hour clock over the fire",
     [](const std::string& o, const std::string& v) { return One(kClockModeName, ChoiceOf(o, v, kClockModes)); }},
    {"scene", "fireplace|campfire", "the fireplace in a room, or a campfire at night",
     [](const std::string& o, const std::string& v) { return One(kSceneName, ChoiceOf(o, v, kScenes)); }},
    {"scene-file", "<file.gsc>", "a scene of your own, with the files it names in its folder",
     [](const std::string& o, const std::string& v) {
         // A value that is empty or only blanks is refused, but the value is stored as given, not
         // trimmed.
         if (Trim(v).empty()) throw Error(o + " needs a scene file");
         return TOptionOverrides{{kSceneFileName, v}};
     }},
    {"sound", nullptr, "the crackling fire sounds on",
     [](const std::string&, const std::string&) { return TOptionOverrides{{kEverySoundPlayed, kOn}}; }},
    {"no-sound", nullptr, "the fire sounds off",
     [](const std::string&, const std::string&) { return TOptionOverrides{{kEverySoundPlayed, kOff}}; }},
    {"fps", nullptr, "show the frame rate",
     [](const std::string&, const std::string&) { return TOptionOverrides{{kShowFPSName, kOn}}; }},
    {"no-fps", nullptr, "do not show the frame rate",
     [](const std::string&, const std::string&) { return TOptionOverrides{{kShowFPSName, kOff}}; }},
};

// Options of XScreenSaver's hacks about colour maps and visuals, which an
// OpenGL program that makes its own window inside XScreenSaver's does not
// need: taken and ignored. The number is how many values follow.
struct TIgnoredOption {
    const char* Name;
    int Values;
};
constexpr TIgnoredOption kIgnored[] = {{"mono", 0}, {"install", 0}, {"noinstall", 0}, {"visual", 1}};

// "--name=value" or "-name": the name without dashes and the value after "=".
struct TSpelled {
    std::string Name;
    std::optional<std::string> Value;
};
// Parameters without a leading dash, such as "/s" or a window id, give nullopt and stay for the
// mode decision. "--decay=3" gives name "decay" and value "3"; "--decay=" gives an empty value
// that is present, and "-" alone gives an empty name.
std::optional<TSpelled> Spelled(std::string_view param) {
    if (param.starts_with("--")) param.remove_prefix(2);
    else if (param.starts_with("-")) param.remove_prefix(1);
    else return std::nullopt;
    TSpelled spelled;
    size_t equals = param.find('=');
    spelled.Name = std::string(param.substr(0, equals));
    if (equals != std::string_view::npos) spelled.Value = std::string(param.substr(equals + 1));
    return spelled;
}

const TRunOption* FindOption(const std::string& name) {
    for (const TRunOption& option : kOptions)
        if (name == option.Name) return &option;
    return nullptr;
}

const TIgnoredOption* FindIgnored(const std::string& name) {
    for (const TIgnoredOption& option : kIgnored)
        if (name == option.Name) return &option;
    return nullptr;
}

// Where --help starts the options' descriptions.
constexpr size_t kHelpColumn = 28;

}  // namespace

// Parameters that are not taken go to `rest` in their original order.
TRunOptions TakeRunOptions(std::vector<std::string>& params) {
    TRunOptions result;
    std::vector<std::string> rest;
    for (size_t i = 0; i < params.size(); ++i) {
        std::optional<TSpelled> spelled = Spelled(params[i]);
        // A parameter without a dash gets an empty name, so the "help" test fails before
        // `spelled->Value` is read and no empty optional is dereferenced.
        const std::string name = spelled ? spelled->Name : std::string();
        // "--help=x" is not help: it matches no option and is kept in the rest.
        if (name == "help" && !spelled->Value) {
            result.Help = true;
        } else if (const TRunOption* option = spelled ? FindOption(name) : nullptr) {
            std::string label = "--" + name;
            std::string value;
            // A switch given "=value" is an error rather than having its value ignored.
            if (option->Value == nullptr) {
                if (spelled->Value) throw Error(label + " takes no value");
            } else if (spelled->Value) {
                value = *spelled->Value;
            } else if (i + 1 < params.size()) {
                value = params[++i];
            } else {
                throw Error(label + " needs a value: " + option->Value);
            }
            // Overrides are appended in command-line order, so a later use of the same setting
            // comes after an earlier one.
            for (TOptionOverride& item : option->Apply(label, value)) result.Overrides.push_back(std::move(item));
        } else if (const TIgnoredOption* ignored = spelled ? FindIgnored(name) : nullptr) {
            // With "=" nothing further is skipped; otherwise the option's value parameters are
            // skipped, clamped to the last index, so a trailing "--visual" with nothing after it
            // ends the loop normally.
            if (!spelled->Value) i = std::min(i + size_t(ignored->Values), params.size() - 1);
        } else {
            rest.push_back(params[i]);
        }
    }
    // Only the unrecognised parameters and the mode switches remain in `params`.
    params = std::move(rest);
    return result;
}

std::string RunOptionsHelp() {
    std::string text =
        "Usage: calidor [mode] [options]\n"
        "A fireplace screen saver. Without a mode it opens its settings window with a live preview.\n"
        "\n"
        "Modes:\n"
        "  /s                        the screen saver over the whole screen until a key or a click\n"
        "  /p <window id>            a preview inside another program's X window\n"
        "  /c                        the settings window, as a screen-saver dialog\n"
        "  --root                    for XScreenSaver: draws into $XSCREENSAVER_WINDOW, or on the desktop\n"
        "  --window-id <id>          a preview inside that X window\n"
        "  --window                  the fire in a window of its own\n"
        "\n"
        "Settings for this run only (the stored settings stay as they are):\n";
    for (const TRunOption& option : kOptions) {
        std::string spelled = "  --" + std::string(option.Name) + (option.Value ? " " + std::string(option.Value) : "");
        // Pads to column 28 but always leaves at least one space: "  --color red|orange|yellow" is
        // 27 long and grows to 28, while "  --scene fireplace|campfire" is 28 and grows to 29.
        spelled.resize(std::max<size_t>(spelled.size() + 1, kHelpColumn), ' ');
        text += spelled + option.Help + "\n";
    }
    text += "\n"
            "Other options:\n"
            "  " + std::string(kRecordFilmOption) + " <frames> <fps> <file.jpg>\n"
            "                            writes that many frames of the fire as numbered pictures and ends\n"
            "  --help                    this text\n"
            "\n"
            "XScreenSaver's options and the settings above take one dash or two (-root or --root),\n"
            "and a value may follow \"=\" (--decay=3); /s, /p and /c may be written -s, -p and -c.\n"
            "XScreenSaver's --mono, --install, --noinstall and --visual <visual> are accepted and ignored.\n";
    return text;
}

}  // namespace calidor
