// The clock and its timer periods, the program's paths, and the message box
// with its log for tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "support/Sandbox.h"

namespace calidor::platform {
namespace {

TEST(MultimediaClock, CountsMillisecondsAndSleeps) {
    // The elapsed time is an unsigned 32-bit difference, so it stays correct even if the counter
    // wraps between the two calls.
    uint32_t start = TimeGetTime();
    Sleep(30);
    uint32_t elapsed = TimeGetTime() - start;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 2000u);
    TimerCaps caps;
    ASSERT_TRUE(TimeGetDevCaps(caps));
    EXPECT_EQ(caps.periodMin, 1u);
}

// Requests are counted per period, and each begin needs its own end. Period 0 is refused, and an
// end with no matching begin fails, so the third TimeEndPeriod(1) fails once both requests for 1
// are used up.
TEST(MultimediaClock, PeriodRequestsArePairedExactly) {
    uint32_t before = TimerPeriodRequests();
    EXPECT_FALSE(TimeBeginPeriod(0));
    EXPECT_FALSE(TimeEndPeriod(7));  // never asked for
    EXPECT_TRUE(TimeBeginPeriod(1));
    EXPECT_TRUE(TimeBeginPeriod(1));
    EXPECT_TRUE(TimeBeginPeriod(5));
    EXPECT_EQ(TimerPeriodRequests(1), 2u);
    // The total with no argument is compared against the count taken at the start of the test
    // rather than against zero.
    EXPECT_EQ(TimerPeriodRequests(), before + 3);
    EXPECT_FALSE(TimeEndPeriod(2));
    EXPECT_TRUE(TimeEndPeriod(1));
    EXPECT_TRUE(TimeEndPeriod(5));
    EXPECT_TRUE(TimeEndPeriod(1));
    EXPECT_FALSE(TimeEndPeriod(1));
    EXPECT_EQ(TimerPeriodRequests(), before);
}

TEST(Paths, TheProgramAndTheSystemFolders) {
    // The test binary's own path must be absolute, executable and named test_platform.
    std::string program = ProgramPath();
    EXPECT_EQ(program.front(), '/');
    EXPECT_EQ(ExtractFileName(program), "test_platform");
    EXPECT_EQ(access(program.c_str(), X_OK), 0);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // CurrentFolder adds a trailing '/' that getcwd does not give.
    EXPECT_EQ(CurrentFolder(), std::string(cwd) + "/");
    // Both folders must be absolute, end in '/', and exist.
    for (const std::string& folder : {SystemFolder(), WindowsFolder()}) {
        EXPECT_EQ(folder.front(), '/');
        EXPECT_EQ(folder.back(), '/');
        EXPECT_EQ(access(folder.c_str(), F_OK), 0) << folder;
    }
}

TEST(Paths, FileNamesSplitAtTheLastSeparator) {
    struct Case {
        const char* name;
        const char* folder;
        const char* file;
    } cases[] = {
        {"/opt/fire/Fire.Saver.scr", "/opt/fire/", "Fire.Saver.scr"},
        {"Fire.scr", "", "Fire.scr"},
        {"/", "/", ""},
        {"", "", ""},
    };
    // A name without '/' has an empty folder, and "/" alone is all folder with an empty file name.
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.folder) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    }
    EXPECT_EQ(IncludeTrailingDelimiter("/opt"), "/opt/");
    EXPECT_EQ(IncludeTrailingDelimiter("/opt/"), "/opt/");
    // An empty path stays empty rather than becoming the root.
    EXPECT_EQ(IncludeTrailingDelimiter(""), "");
}

TEST(MessageBoxes, TheLogVariableRecordsInsteadOfShowing) {
    test::TempDir dir;
    test::ScopedEnv log("CALIDOR_MESSAGE_LOG", dir / "boxes.log");
    ShowMessageBox("Calidor", "First");
    ShowMessageBox("ApplicationPro Error", "Two\r\nlines", MessageBoxIcon::Warning);
    // Each box is appended as a caption line and a text line followed by "--". The text is kept
    // verbatim, CR LF included, and the icon is not recorded.
    EXPECT_EQ(test::ReadText(dir / "boxes.log"),
              "caption: Calidor\ntext: First\n--\ncaption: ApplicationPro Error\ntext: Two\r\nlines\n--\n");
}

TEST(MessageBoxes, AHookTakesTheBox) {
    std::string seen;
    SetMessageBoxHook([&](std::string_view caption, std::string_view text, MessageBoxIcon icon) {
        seen = std::string(caption) + "|" + std::string(text) + "|" + std::to_string(int(icon));
    });
    ShowMessageBox("A", "B", MessageBoxIcon::Information);
    // The hook is removed before the check, so a failing expectation does not leave it installed
    // for later tests.
    SetMessageBoxHook(nullptr);
    // Information arrives as 2 when cast to int.
    EXPECT_EQ(seen, "A|B|2");
}

}  // namespace
}  // namespace calidor::platform
