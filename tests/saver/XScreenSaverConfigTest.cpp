// XScreenSaver's settings text: reading the programs list and adding ours
// without losing, reordering or duplicating anything.
#include "app/XScreenSaverConfig.h"
#include "core/Error.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace calidor;

namespace {

// A settings file as XScreenSaver writes it: the list's entries end with
// "\n" and a continuation backslash, the list ends with an empty line.
const char* const kWritten =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "selected:\t2\n"
    "\n"
    "programs:\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
    "-\t\t\t\t\"Qix (solid)\" qix -root -solid\t\t    \\n\\\n"
    "  GL: \t\t\t\txanalogtv -root\t\t\t\t    \\n\\\n"
    "\n"
    "pointerPollTime:    0:00:05\n";

// A hand-written list whose last entry has no separator, followed at once by
// another resource.
const char* const kHandWritten =
    "programs: maze -root \\n\\\n"
    "  GL: gears -root\n"
    "lock: False\n";

const TXScreenSaverEntry kOurs{true, "GL", "Calidor", "/opt/calidor/calidor -root"};

// Reduces the parsed entries to their commands, in list order, so a comparison checks the count
// and order of entries but ignores names, visuals and enabled flags.
std::vector<std::string> Commands(const std::string& text) {
    std::vector<std::string> commands;
    for (const TXScreenSaverEntry& entry : XScreenSaverEntries(text)) commands.push_back(entry.Command);
    return commands;
}

// Splits at '\n' and drops the separators. A last line without '\n' is kept, a trailing '\n' adds
// no empty line, and blank lines inside become empty strings: "a\n\nb" gives {"a", "", "b"}, and
// "a\n" gives {"a"}.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // When no '\n' is left, npos as the length takes the rest of the text.
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Jumping to the end on npos ends the loop after the last, unterminated line.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Every line of `before` is in `after`, in the same order; the lines listed
// in `changed` may have gained something at their end (a separator).
void ExpectLinesKept(const std::string& before, const std::string& after, const std::vector<size_t>& changed) {
    // A single cursor into the new lines only moves forward, so the old lines must appear in their
    // old order. New lines in between, such as the added entry, are skipped over.
    std::vector<std::string> oldLines = SplitLines(before), newLines = SplitLines(after);
    size_t at = 0;
    for (size_t i = 0; i < oldLines.size(); ++i) {
        bool grows = std::find(changed.begin(), changed.end(), i) != changed.end();
        std::string old = oldLines[i];
        // Trailing blanks and tabs are cut so the old text becomes a prefix of the grown line. A
        // line of nothing but blanks becomes "" (npos + 1 wraps to 0), which matches any line.
        if (grows) old = old.substr(0, old.find_last_not_of(" \t") + 1);
        // A grown line only has to start with the old text; any other line must be equal.
        auto matches = [&](const std::string& line) { return grows ? line.rfind(old, 0) == 0 : line == old; };
        while (at < newLines.size() && !matches(newLines[at])) ++at;
        // This ASSERT returns from this helper only, so the calling test goes on after a lost
        // line.
        ASSERT_LT(at, newLines.size()) << "line lost or moved: " << oldLines[i] << "\nin:\n" << after;
        ++at;
    }
}

}  // namespace

// kWritten gives four entries: a leading "-" clears Enabled, "GL:" sets Visual, and a quoted word
// becomes Name. The hand-written list keeps its last entry even without a separator and does not
// take "lock: False" as an entry.
TEST(XScreenSaverConfig, ReadsEntriesWithTheirParts) {
    std::vector<TXScreenSaverEntry> entries = XScreenSaverEntries(kWritten);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].Command, "maze -root");
    EXPECT_TRUE(entries[0].Enabled);
    EXPECT_EQ(entries[1].Visual, "GL");
    EXPECT_EQ(entries[1].Command, "superquadrics -root");
    EXPECT_FALSE(entries[2].Enabled);
    EXPECT_EQ(entries[2].Name, "Qix (solid)");
    EXPECT_EQ(entries[2].Command, "qix -root -solid");
    EXPECT_EQ(Commands(kHandWritten), (std::vector<std::string>{"maze -root", "gears -root"}));
    // Settings without a programs resource give no entries.
    EXPECT_TRUE(XScreenSaverEntries("timeout: 0:10:00\n").empty());
}

TEST(XScreenSaverConfig, AddsOursLastAndKeepsEverythingElse) {
    struct Case {
        const char* label;
        std::string settings;
        std::vector<std::string> before;
        // These are indexes into the lines of `settings`. The kWritten entries all end in a
        // separator already, so no line changes there; in the other cases the last line of the
        // list gains one.
        std::vector<size_t> changedLines;  // the old last entry gains a separator
    };
    const Case cases[] = {
        {"written by XScreenSaver", kWritten, {"maze -root", "superquadrics -root", "qix -root -solid", "xanalogtv -root"},
         {}},
        {"hand-written, no final separator", kHandWritten, {"maze -root", "gears -root"}, {1}},
        {"one-line list", "programs: maze -root\n", {"maze -root"}, {0}},
        {"empty list", "programs:\nmode: one\n", {}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The empty second argument means there are no defaults. A result with no value means the
        // settings need no change.
        std::optional<std::string> after = AddXScreenSaverProgram(c.settings, "", kOurs);
        ASSERT_TRUE(after);
        std::vector<std::string> expected = c.before;
        // Ours must come after every existing command, with the others unchanged.
        expected.push_back(kOurs.Command);
        EXPECT_EQ(Commands(*after), expected) << *after;
        ExpectLinesKept(c.settings, *after, c.changedLines);
        std::vector<TXScreenSaverEntry> entries = XScreenSaverEntries(*after);
        // The added entry carries kOurs' name and visual, not only its command.
        EXPECT_EQ(entries.back().Name, "Calidor");
        EXPECT_EQ(entries.back().Visual, "GL");
        // Added once: a second install changes nothing.
        EXPECT_FALSE(AddXScreenSaverProgram(*after, "", kOurs));
    }
}

// The added entry must not turn the resource after the list into a continuation line: each of
// these resources must still start a line of its own.
TEST(XScreenSaverConfig, OtherResourcesStayResources) {
    std::string after = *AddXScreenSaverProgram(kHandWritten, "", kOurs);
    EXPECT_NE(after.find("\nlock: False\n"), std::string::npos) << after;
    after = *AddXScreenSaverProgram(kWritten, "", kOurs);
    EXPECT_NE(after.find("\npointerPollTime:    0:00:05\n"), std::string::npos) << after;
    // A resource before the list is also kept byte for byte.
    EXPECT_NE(after.find("selected:\t2\n"), std::string::npos);
}

// Each form holds our program as its first word: bare, quoted after a disabled flag, a visual and
// a name, or as a later entry with other arguments. Each one counts as already listed, so the
// match goes by program, not by the whole command.
TEST(XScreenSaverConfig, AlreadyListedInAnyFormIsNotAddedAgain) {
    for (const char* line : {"programs: /opt/calidor/calidor -root\n", "programs: - GL: \"Fire\" '/opt/calidor/calidor' -root\n",
                             "programs: maze -root \\n\\\n  '/opt/calidor/calidor' -window\n"}) {
        EXPECT_FALSE(AddXScreenSaverProgram(line, "", kOurs)) << line;
    }
}

TEST(XScreenSaverConfig, WithoutAListTheDefaultsComeFirst) {
    const std::string defaults =
        "*mode:\t\trandom\n"
        "*programs:\t\t\t\t\t\t\t      \\\n"
        "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
        "  GL: \t\t\t\tgears -root\t\t\t\t    \\n\\\n"
        "\n"
        "*pointerPollTime: 0:00:05\n";
    // With the settings lacking a programs resource, the list is taken from the defaults text,
    // whose resources carry a leading '*'.
    std::string settings = "timeout:\t0:05:00\nlock:\t\tTrue";  // no final line break
    std::optional<std::string> after = AddXScreenSaverProgram(settings, defaults, kOurs);
    ASSERT_TRUE(after);
    // The settings are kept as the start of the result, and the missing final line break is added
    // before anything is appended.
    EXPECT_EQ(after->rfind("timeout:\t0:05:00\nlock:\t\tTrue\n", 0), 0u) << *after;
    EXPECT_EQ(Commands(*after), (std::vector<std::string>{"maze -root", "gears -root", kOurs.Command}));
    EXPECT_EQ(after->find("pointerPollTime"), std::string::npos) << "only the list is taken over";
    // A missing file and no defaults: a list of ours alone.
    after = AddXScreenSaverProgram("", "", kOurs);
    ASSERT_TRUE(after);
    EXPECT_EQ(Commands(*after), (std::vector<std::string>{kOurs.Command}));
}

TEST(XScreenSaverConfig, CommandsAndShellWords) {
    // CommandProgram returns the first shell word with single quotes and backslash escapes
    // removed.
    EXPECT_EQ(CommandProgram("maze -root"), "maze");
    EXPECT_EQ(CommandProgram("'/opt/my fire/calidor' -root"), "/opt/my fire/calidor");
    EXPECT_EQ(CommandProgram("/opt/my\\ fire/calidor -root"), "/opt/my fire/calidor");
    // ShellWord leaves a plain path as it is and wraps a path in single quotes when it holds a
    // blank or shell syntax. Passing the result back through CommandProgram returns the path
    // unchanged.
    EXPECT_EQ(ShellWord("/usr/bin/calidor"), "/usr/bin/calidor");
    EXPECT_EQ(ShellWord("/opt/my fire/calidor"), "'/opt/my fire/calidor'");
    EXPECT_EQ(ShellWord("/tmp/$(reboot)/calidor"), "'/tmp/$(reboot)/calidor'");
    EXPECT_EQ(CommandProgram(ShellWord("/opt/my fire;x/calidor") + " -root"), "/opt/my fire;x/calidor");
    // A path holding a single quote, a backslash or a line break is refused with Error.
    for (const char* bad : {"/tmp/it's/calidor", "/tmp/a\\b/calidor", "/tmp/a\nb/calidor"})
        EXPECT_THROW(ShellWord(bad), Error) << bad;
}
