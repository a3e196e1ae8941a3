// The command-line options beside the run mode: what each sets, both
// spellings, the run-mode switches and unknown parameters left alone, clear
// errors, --help, and every option of XScreenSaver's settings page for
// Calidor (dist/calidor.xml) taken by the program.
#include "ui/RunOptions.h"
#include "app/SaverMode.h"
#include "app/AppTestSupport.h"
#include "core/Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

using namespace calidor;

namespace {

using Params = std::vector<std::string>;
using Settings = std::vector<std::pair<std::string, std::string>>;

// Copies the overrides into name and value pairs in their own order. EXPECT_EQ therefore checks
// order and repeats as well as contents, and gtest can print both sides of a mismatch.
Settings SettingsOf(const TOptionOverrides& overrides) {
    Settings settings;
    for (const TOptionOverride& item : overrides) settings.emplace_back(item.Name, item.Value);
    return settings;
}

}  // namespace

// TakeRunOptions removes the options it takes from the vector it is given. Each case therefore
// runs on a copy and checks two things: the overrides produced, in order, and exactly what is left
// behind. No case here asks for help.
TEST(RunOptions, EachOptionSetsItsSettingsAndLeavesTheRest) {
    struct Case {
        Params params;
        Settings settings;
        Params rest;
    };
    // The one-dash, two-dash and name=value spellings must give the same override. Switches give
    // -1 for on and 0 for off. Flame width maps linearly from percent: 50, 75 and 100 are expected
    // as 120, 170 and 220, that is twice the percent plus 20.
    const Case cases[] = {
        {{"--decay", "3"}, {{"FlameDecay", "3"}}, {}},
        {{"-decay", "3"}, {{"FlameDecay", "3"}}, {}},
        {{"--decay=3"}, {{"FlameDecay", "3"}}, {}},
        {{"--flame-width", "50"}, {{"FlameWidth", "120"}}, {}},  // as the form's slider
        {{"--flame-width", "75"}, {{"FlameWidth", "170"}}, {}},
        {{"--flame-width", "100"}, {{"FlameWidth", "220"}}, {}},
        {{"--burning-rate", "10"}, {{"BurningRate", "10"}}, {}},
        {{"--color", "red"}, {{"FlameColorIndex", "0"}}, {}},
        {{"--color", "Yellow"}, {{"FlameColorIndex", "2"}}, {}},
        {{"--clock", "none"}, {{"Clock Mode", "0"}}, {}},
        {{"--clock", "24"}, {{"Clock Mode", "1"}}, {}},
        {{"--clock", "12"}, {{"Clock Mode", "2"}}, {}},
        {{"--sound"}, {{"*Played", "-1"}}, {}},
        {{"--no-sound"}, {{"*Played", "0"}}, {}},
        {{"--fps"}, {{"FPS", "-1"}}, {}},
        {{"-no-fps"}, {{"FPS", "0"}}, {}},
        // The run-mode switches stay for the mode decision, in their order.
        {{"--root", "--fps"}, {{"FPS", "-1"}}, {"--root"}},
        {{"/p", "1234", "--decay", "4"}, {{"FlameDecay", "4"}}, {"/p", "1234"}},
        {{"--decay", "4", "/p", "1234"}, {{"FlameDecay", "4"}}, {"/p", "1234"}},
        {{"-clock", "24", "/s"}, {{"Clock Mode", "1"}}, {"/s"}},  // -clock is no /c
        {{"-sound", "-window-id", "0x10"}, {{"*Played", "-1"}}, {"-window-id", "0x10"}},  // -sound is no /s
        // XScreenSaver's colour-map and visual options are taken and ignored.
        {{"--mono", "-install", "--noinstall", "--visual", "default", "-root"}, {}, {"-root"}},
        {{"--visual=TrueColor", "/s"}, {}, {"/s"}},
        {{"/s", "x", "--unknown"}, {}, {"/s", "x", "--unknown"}},
    };
    // The label prints the original parameters, since the copy has been changed by then, so a
    // failing case can be told apart in the output.
    for (const Case& c : cases) {
        Params params = c.params;
        TRunOptions options = TakeRunOptions(params);
        std::string label = testing::PrintToString(c.params);
        EXPECT_EQ(SettingsOf(options.Overrides), c.settings) << label;
        EXPECT_EQ(params, c.rest) << label;
        EXPECT_FALSE(options.Help) << label;
    }
}

// The message always names the option in its two-dash spelling, even when it was given as -decay.
// It quotes the rejected text, and shows the range or the choices it accepts.
TEST(RunOptions, WrongOrMissingValuesNameTheOption) {
    struct Case {
        Params params;
        const char* message;
    };
    const Case cases[] = {
        {{"--decay"}, "--decay needs a value: 1..5"},
        {{"--decay", "0"}, "--decay takes a number from 1 to 5, not \"0\""},
        {{"-decay", "6"}, "--decay takes a number from 1 to 5, not \"6\""},
        {{"--burning-rate", "fast"}, "--burning-rate takes a number from 1 to 10, not \"fast\""},
        {{"--flame-width=49"}, "--flame-width takes a number from 50 to 100, not \"49\""},
        {{"--color", "green"}, "--color takes one of red, orange, yellow, not \"green\""},
        {{"--clock", "13"}, "--clock takes one of none, 24, 12, not \"13\""},
        {{"--fps=1"}, "--fps takes no value"},
    };
    for (const Case& c : cases) {
        Params params = c.params;
        // If TakeRunOptions returns, ADD_FAILURE records the case and the loop goes on. An
        // exception other than Error escapes the loop and fails the whole test.
        try {
            TakeRunOptions(params);
            ADD_FAILURE() << "no error for " << testing::PrintToString(c.params);
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Help is a flag, not an error. Both spellings set it and are removed, leaving /s for the mode
// decision.
TEST(RunOptions, HelpInEitherSpelling) {
    for (const char* help : {"--help", "-help"}) {
        Params params{"/s", help};
        EXPECT_TRUE(TakeRunOptions(params).Help) << help;
        EXPECT_EQ(params, Params{"/s"});
    }
    // The help text must mention the run-mode switches (--root, --window-id, --record-film) as
    // well as the options that set something.
    std::string text = RunOptionsHelp();
    for (const char* option : {"--flame-width", "--decay", "--burning-rate", "--color", "--clock", "--sound",
                               "--no-sound", "--fps", "--no-fps", "--root", "--window-id", "--record-film"})
        EXPECT_THAT(text, testing::HasSubstr(option));
}

// Every option on XScreenSaver's page for Calidor, at the ends and the
// default of its range, is taken by the program and sets something; what is
// left is the page's command, which runs the program in XScreenSaver's window.
TEST(RunOptions, XScreenSaverSettingsPageOptionsAreTaken) {
    // The environment variable must be set. The settings page is found one folder above it, in
    // dist.
    const char* testData = std::getenv("CALIDOR_TEST_DATA");
    ASSERT_NE(testData, nullptr);
    std::string page = test::ReadText(std::filesystem::path(testData) / "../dist/calidor.xml");
    ASSERT_FALSE(page.empty());
    // Captures each opening tag's name and its attribute text up to the first '>'. The second
    // pattern then splits that text into name="value" pairs.
    const std::regex element(R"(<(command|number|boolean|option)\s([^>]*)>)");
    const std::regex attribute(R"(([\w-]+)="([^"]*)\")");
    std::string command;
    int options = 0;
    for (std::sregex_iterator e(page.begin(), page.end(), element), end; e != end; ++e) {
        std::map<std::string, std::string> attributes;
        std::string text = (*e)[2];
        // `end` is a default-constructed sregex_iterator, which compares equal to any exhausted
        // sregex_iterator, so the outer loop's end also ends this one.
        for (std::sregex_iterator a(text.begin(), text.end(), attribute); a != end; ++a)
            attributes[(*a)[1]] = (*a)[2];
        // The command's arg is kept. It becomes the first parameter of every option line tested
        // after it.
        if ((*e)[1] == "command") {
            command = attributes["arg"];
            continue;
        }
        // An element may carry arg, arg-set (the switch turned on) and arg-unset (turned off).
        // Each one present is tried on its own.
        for (const char* kind : {"arg", "arg-set", "arg-unset"}) {
            if (!attributes.count(kind)) continue;
            std::string arg = attributes[kind];
            // An arg without '%' runs once as it stands. One with '%' runs three times, at the
            // element's low, default and high. For example, "--x %" with low 1 and high 5 gives
            // "--x 1", then the default, then "--x 5".
            std::vector<std::string> values{""};
            if (arg.find('%') != std::string::npos)
                values = {attributes["low"], attributes["default"], attributes["high"]};
            for (const std::string& value : values) {
                // Every '%' in the arg is replaced, not just the first.
                std::string line = std::regex_replace(arg, std::regex("%"), value);
                Params params{command};
                std::istringstream words(line);
                // Splits on whitespace, so "--decay 3" becomes two parameters, as a shell would
                // pass them.
                for (std::string word; words >> word;) params.push_back(word);
                TRunOptions taken = TakeRunOptions(params);
                // Each line must set at least one override and be taken completely. Only the
                // command is left for the mode decision.
                EXPECT_FALSE(taken.Overrides.empty()) << line;
                EXPECT_EQ(params, Params{command}) << line;
                ++options;
            }
        }
    }
    // A floor on the count keeps the test from passing if the patterns stop matching the page.
    EXPECT_GE(options, 10);
    // A failed ASSERT ends the test here. The mode decision below is then never reached with the
    // wrong command.
    ASSERT_EQ(command, "--root");
    // With "0x400007" given beside --root, the decision is expected to pick XScreenSaver's root
    // mode and read the text as the host window's number in hex.
    TRunRequest request = DecideRunMode({".EXE", {command}, std::string("0x400007"), 0, 0});
    EXPECT_EQ(request.XScreenSaver, TXScreenSaverKind::xsRoot);
    EXPECT_EQ(request.HostWindow, 0x400007u);
}
