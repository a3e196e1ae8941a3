// The run-mode decision, the mouse exit test and the power times.
#include "app/SaverMode.h"
#include "core/Error.h"

#include <gtest/gtest.h>

using namespace calidor;

// Each row is turned into a TCommandLine with a foreground window of 77 and a desktop window of
// 0x1e5. The test then compares the mode, host window and XScreenSaver kind. For example, {".SCR",
// {"/p:1234"}} gives ssPreview with host 1234, and {".SCR", {"-root"}} without the environment
// value gives host 0x1e5.
TEST(RunMode, DecisionTable) {
    // The two values differ, so each row shows whether the host came from the foreground window,
    // the desktop window or a number in the parameters.
    const uint32_t fg = 77, root = 0x1e5;
    struct Case {
        const char* ext;
        std::vector<std::string> params;
        // Holds the value of $XSCREENSAVER_WINDOW when the case sets it.
        std::optional<std::string> env;
        TSaverMode mode;
        uint32_t host;
        TXScreenSaverKind xs;
    };
    using M = TSaverMode;
    using X = TXScreenSaverKind;
    // The rows with the environment value show its rules. It becomes the host unless a switch
    // picks another mode: /s still runs with fg, /p 99 still previews 99, and --window-id and
    // --window override it.
    const Case cases[] = {
        {".SCR", {}, {}, M::ssConfigure, fg, X::xsNone},
        {".EXE", {}, {}, M::ssProgram, fg, X::xsNone},
        {".EXE", {"/s"}, {}, M::ssRun, fg, X::xsNone},
        {".SCR", {"-S"}, {}, M::ssRun, fg, X::xsNone},
        {".SCR", {"/p", "1234"}, {}, M::ssPreview, 1234, X::xsNone},
        {".SCR", {"/p:1234"}, {}, M::ssPreview, 1234, X::xsNone},
        {".SCR", {"/P:1234"}, {}, M::ssPreview, 1234, X::xsNone},
        {".SCR", {"/l", "99"}, {}, M::ssPreview, 99, X::xsNone},
        {".SCR", {"/c:55"}, {}, M::ssConfigure, 55, X::xsNone},
        {".SCR", {"/c"}, {}, M::ssConfigure, fg, X::xsNone},
        {".SCR", {"/a"}, {}, M::ssChangePassword, fg, X::xsNone},
        {".SCR", {"/x"}, {}, M::ssProgram, fg, X::xsNone},
        {".SCR", {"S"}, {}, M::ssProgram, fg, X::xsNone},  // no switch without "/" or "-"
        {".EXE", {"x", "/s"}, {}, M::ssRun, 0, X::xsNone},  // every parameter is examined; x is no number
        {".SCR", {"-root"}, {}, M::ssPreview, root, X::xsRoot},
        {".SCR", {"-root"}, std::string("0x2a00007"), M::ssPreview, 0x2a00007, X::xsRoot},
        {".EXE", {}, std::string("4242"), M::ssPreview, 4242, X::xsRoot},
        {".EXE", {"-window-id", "0x400001"}, {}, M::ssPreview, 0x400001, X::xsWindowId},
        {".EXE", {"-window-id", "1234"}, {}, M::ssPreview, 1234, X::xsWindowId},
        {".EXE", {"-window"}, {}, M::ssPreview, 0, X::xsWindow},
        // XScreenSaver 6 spells its options with two dashes.
        {".SCR", {"--root"}, {}, M::ssPreview, root, X::xsRoot},
        {".EXE", {"--root"}, std::string("0x2a00007"), M::ssPreview, 0x2a00007, X::xsRoot},
        {".EXE", {"--window-id", "0x400001"}, {}, M::ssPreview, 0x400001, X::xsWindowId},
        {".EXE", {"--window"}, {}, M::ssPreview, 0, X::xsWindow},
        {".EXE", {"--fps", "--root"}, std::string("4242"), M::ssPreview, 4242, X::xsRoot},
        // Its settings preview: --root and the preview's window.
        {".EXE", {"--root", "--window-id", "0x4031f3"}, std::string("4242"), M::ssPreview, 0x4031f3, X::xsWindowId},
        // Its window in the environment: drawn into unless a switch asks for another mode.
        {".EXE", {"--fps"}, std::string("4242"), M::ssPreview, 4242, X::xsRoot},
        {".SCR", {"-install"}, std::string("4242"), M::ssPreview, 4242, X::xsRoot},
        {".EXE", {"--window"}, std::string("4242"), M::ssPreview, 0, X::xsWindow},
        {".EXE", {"/s"}, std::string("4242"), M::ssRun, fg, X::xsNone},
        {".SCR", {"/p", "99"}, std::string("4242"), M::ssPreview, 99, X::xsNone},
        // Neither spelling is a Windows-style switch without XScreenSaver's window.
        {".EXE", {"--fps"}, {}, M::ssProgram, fg, X::xsNone},
        {".EXE", {"---root"}, {}, M::ssProgram, fg, X::xsNone},
    };
    for (const Case& c : cases) {
        TCommandLine cl{c.ext, c.params, c.env, fg, root};
        // The label combines the extension, the first parameter and whether the environment value
        // was set, so a failing row can be identified.
        std::string label = std::string(c.ext) + " " + (c.params.empty() ? "" : c.params[0]) +
                            (c.env ? " with $XSCREENSAVER_WINDOW" : "");
        // Any row with "/s" as its second parameter must raise ConvertError, so that row's mode,
        // host and kind are never compared.
        if (c.params.size() >= 2 && c.params[1] == "/s") {
            // "x" in the second place is taken as the window number.
            EXPECT_THROW(DecideRunMode(cl), ConvertError) << label;
            continue;
        }
        TRunRequest r = DecideRunMode(cl);
        EXPECT_EQ(r.Mode, c.mode) << label;
        EXPECT_EQ(r.HostWindow, c.host) << label;
        EXPECT_EQ(r.XScreenSaver, c.xs) << label;
    }
}

// Each list leaves a preview or window-id switch without a readable number: letters after digits,
// nothing after the colon, no value at all, or a non-number.
TEST(RunMode, BadWindowNumbersRaise) {
    for (std::vector<std::string> params : {std::vector<std::string>{"/p", "12ab"},
                                            std::vector<std::string>{"/p:"},
                                            std::vector<std::string>{"-window-id"},
                                            std::vector<std::string>{"--window-id"},
                                            std::vector<std::string>{"-window-id", "zz"}}) {
        TCommandLine cl{".SCR", params, {}, 0, 0};
        EXPECT_THROW(DecideRunMode(cl), ConvertError) << params[0];
    }
}

TEST(RunMode, APreviewWithoutAWindowToDrawIntoRaises) {
    // With both the foreground and desktop windows at 0, every one of these switches ends up with
    // window 0. DecideRunMode must then raise an Error whose text is exactly kNoPreviewWindowText.
    const std::vector<std::string> params[] = {{"/p"}, {"/p", "0"}, {"/p:0"}, {"/l"}, {"-window-id", "0"}, {"-root"}};
    for (const std::vector<std::string>& p : params) {
        TCommandLine cl{".SCR", p, {}, 0, 0};  // no foreground window, no desktop window
        try {
            DecideRunMode(cl);
            ADD_FAILURE() << p[0] << " raised nothing";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), kNoPreviewWindowText) << p[0];
        }
    }
    // -window needs no host window, so it succeeds with the same zero windows.
    TCommandLine ownWindow{".EXE", {"-window"}, {}, 0, 0};
    EXPECT_EQ(DecideRunMode(ownWindow).XScreenSaver, TXScreenSaverKind::xsWindow);
}

// Only the file name part counts. ".scr" in any case gives ".SCR", while no extension, or a dot
// only in a folder name, gives ".EXE".
TEST(RunMode, ProgramExtension) {
    EXPECT_EQ(ProgramExtensionOf("/usr/bin/calidor"), ".EXE");
    EXPECT_EQ(ProgramExtensionOf("/home/u/Fire.Saver.scr"), ".SCR");
    EXPECT_EQ(ProgramExtensionOf("C:\\Windows\\calidor.exe"), ".EXE");
    EXPECT_EQ(ProgramExtensionOf("/opt/some.dir/calidor"), ".EXE");
}

// After Reset the first five moves are ignored, and the sixth sets the reference point. A move
// ends the saver only when both axes have moved at least 3 pixels from it. At (102,102) each axis
// is 2 away and fails, while (103,103) succeeds. A large move along one axis alone never ends it.
TEST(MouseExitTest, GraceReferenceAndBothAxes) {
    TMouseExitTest test;
    test.Reset();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(test.MouseMoved(true, 500, 500)) << "grace move " << i;
    EXPECT_FALSE(test.MouseMoved(true, 100, 100));  // reference taken
    EXPECT_FALSE(test.MouseMoved(true, 200, 100));  // straight right: never ends
    EXPECT_FALSE(test.MouseMoved(true, 100, 300));  // straight down: never ends
    EXPECT_FALSE(test.MouseMoved(true, 102, 102));  // two pixels are not enough
    EXPECT_TRUE(test.MouseMoved(true, 103, 103));   // 3 right and 3 down
    // The test starts over: five more grace moves.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(test.MouseMoved(true, 900, 900));
}

// With the first argument false, no move counts, even well past the five grace moves and without a
// Reset.
TEST(MouseExitTest, DisabledNeverEnds) {
    TMouseExitTest test;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(test.MouseMoved(false, i * 50, i * 50));
}

// Indexes 1 to 15 map to seconds: 1 gives 60 and 15 gives 18000. Indexes outside that range,
// including 0 and negatives, give -1.
TEST(PowerTimes, IndexToSeconds) {
    EXPECT_EQ(PowerTime(0), -1);
    EXPECT_EQ(PowerTime(1), 60);
    EXPECT_EQ(PowerTime(15), 18000);
    EXPECT_EQ(PowerTime(16), -1);
    EXPECT_EQ(PowerTime(-3), -1);
}
