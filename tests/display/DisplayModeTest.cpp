// Display modes: texts and parsing, mode lists, and switching against a fake system.
#include "app/DisplayControl.h"
#include "core/Error.h"

#include <gtest/gtest.h>

using namespace calidor;

namespace {

// Stands in for the system. EnumMode walks offered by index until past its end, and TestMode
// refuses a mode whose width, height and depth match an untestable one, whatever its rate. SetMode
// counts calls and fails while failSet holds. RestoreMode counts calls and puts the desktop back.
class FakeVideoModes : public IVideoModeSystem {
public:
    std::vector<TVideoMode> offered;
    std::vector<TVideoMode> untestable;
    // The desktop is 1280x1024 at 32 bits; RestoreMode returns current to it, and the display
    // control's starting size comes from it.
    TVideoMode desktop{1280, 1024, 32, 60};
    TVideoMode current = desktop;
    int sets = 0, restores = 0;
    bool failSet = false;

    bool EnumMode(int index, TVideoMode& mode) override {
        if (index >= int(offered.size())) return false;
        mode = offered[size_t(index)];
        return true;
    }
    bool TestMode(const TVideoMode& mode) override {
        for (const TVideoMode& m : untestable)
            if (m.Width == mode.Width && m.Height == mode.Height && m.BitsPerPixel == mode.BitsPerPixel) return false;
        return true;
    }
    TVideoMode CurrentMode() override { return current; }
    bool SetMode(const TVideoMode& mode) override {
        ++sets;
        if (failSet) return false;
        current = mode;
        return true;
    }
    void RestoreMode() override {
        ++restores;
        current = desktop;
    }
};

}  // namespace

TEST(ScreenMode, Texts) {
    TScreenMode mode(640, 480, 16);
    EXPECT_EQ(mode.ScreenSize(), 41943520);
    EXPECT_EQ(mode.SizeText(), "640x480");
    EXPECT_EQ(mode.ModeText(), "640x480x16");
    struct Case { int depth; const char* name; };
    // 16 and 32 bits have named forms, while other depths name their colour count, 2 to the depth,
    // e.g. 256 for 8 bits.
    for (Case c : {Case{16, "High Color(16 bit)"}, Case{32, "True Color(32 bit)"},
                   Case{24, "16777216 Color(24 bit)"}, Case{8, "256 Color(8 bit)"}})
        EXPECT_EQ(TScreenMode::DepthNameOf(c.depth), c.name);
}

TEST(ScreenMode, Parsing) {
    struct Case { const char* text; bool mode; int w, h, d; bool raises; };
    const Case cases[] = {
        {"1024x768x32", true, 1024, 768, 32, false},
        {"", true, 800, 600, 16, false},
        {"1024x768", true, 0, 0, 0, true},
        {"1024xabcx32", true, 0, 0, 0, true},
        {"1024x768", false, 1024, 768, 24, false},
        {"1024X768", false, 800, 600, 24, false},  // no lower-case x
        {"x768", false, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        // Each case starts from 320x200x24, so the results show what a parse keeps: SetSizeText
        // leaves depth 24, empty mode text gives 800x600x16, and a capital X neither parses nor
        // raises, leaving 800x600.
        TScreenMode mode(320, 200, 24);
        auto parse = [&] { c.mode ? mode.SetModeText(c.text) : mode.SetSizeText(c.text); };
        if (c.raises) {
            EXPECT_THROW(parse(), ConvertError) << c.text;
            continue;
        }
        parse();
        EXPECT_EQ(mode.Width(), c.w) << c.text;
        EXPECT_EQ(mode.Height(), c.h) << c.text;
        EXPECT_EQ(mode.ColorDepth(), c.d) << c.text;
    }
    TScreenMode mode;
    mode.SetDepthName("True Color(32 bit)");
    EXPECT_EQ(mode.ColorDepth(), 32);
    mode.SetDepthName("High Color(16 bit)");
    EXPECT_EQ(mode.ColorDepth(), 16);
}

TEST(VideoModesList, MergesFrequenciesTestsModesAndAddsTheDesktop) {
    FakeVideoModes system;
    // The three 800x600x16 rates merge into one at the highest rate, 85. 640x480x8 is dropped
    // because it matches an untestable mode, though the rates differ. The desktop mode is added at
    // rate 1.
    system.offered = {{800, 600, 16, 60}, {800, 600, 16, 85}, {800, 600, 16, 75}, {1024, 768, 32, 0},
                      {640, 480, 8, 60}};
    system.untestable = {{640, 480, 8, 0}};
    TVideoModesList list(system);
    list.Enumerate();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(0), (TVideoMode{800, 600, 16, 85}));
    EXPECT_EQ(list.Item(1), (TVideoMode{1024, 768, 32, 1}));  // frequency 0 is stored as 1
    EXPECT_EQ(list.Item(2), (TVideoMode{1280, 1024, 32, 1}));  // the desktop's own mode
}

TEST(VideoModesList, SetAndRestore) {
    FakeVideoModes system;
    system.offered = {{800, 600, 16, 60}};
    TVideoModesList list(system);
    list.Enumerate();
    // Asking for the mode already current succeeds with no SetMode call, and a mode not in the
    // list fails without switching.
    EXPECT_TRUE(list.SetDisplayMode(1280, 1024, 32));  // already the desktop: nothing changes
    EXPECT_EQ(system.sets, 0);
    EXPECT_FALSE(list.SetDisplayMode(1600, 1200, 32));  // not in the list
    EXPECT_FALSE(list.Switched());
    EXPECT_TRUE(list.SetDisplayMode(800, 600, 16));
    EXPECT_TRUE(list.Switched());
    EXPECT_TRUE(list.Changed());
    // Restore puts the desktop back once; a second Restore finds nothing changed and makes no
    // further system call.
    list.Restore();
    EXPECT_EQ(system.restores, 1);
    EXPECT_FALSE(list.Changed());
    list.Restore();
    EXPECT_EQ(system.restores, 1);
}

TEST(VideoModesList, AFailedSecondSwitchStillRestoresTheFirst) {
    FakeVideoModes system;
    system.offered = {{800, 600, 16, 60}, {1024, 768, 16, 60}};
    {
        TVideoModesList list(system);
        list.Enumerate();
        ASSERT_TRUE(list.SetDisplayMode(800, 600, 16));
        system.failSet = true;
        // The failed switch leaves Changed set, so destroying the list still restores the desktop.
        EXPECT_FALSE(list.SetDisplayMode(1024, 768, 16));
        EXPECT_TRUE(list.Changed());
    }  // destruction restores the desktop
    EXPECT_EQ(system.restores, 1);
    EXPECT_EQ(system.current, system.desktop);
}

class DisplayControlTest : public ::testing::Test {
protected:
    FakeVideoModes system;
    std::vector<std::string> calls;

    // Records each callback into calls in order. The filter keeps modes of at least 16 bits and
    // 480 rows, so SetUp's 320x240 and 640x480x8 drop out.
    void Wire(TCustomDisplayControl& display) {
        display.OnBeforeSwitch = [this] { calls.push_back("before"); };
        display.OnAfterSwitch = [this] { calls.push_back("after"); };
        display.OnShowCursor = [this](bool v) { calls.push_back(v ? "cursor on" : "cursor off"); };
        display.OnFilterMode = [](const TVideoMode& m) { return m.BitsPerPixel >= 16 && m.Height >= 480; };
    }
    void SetUp() override {
        system.offered = {{640, 480, 16, 60}, {800, 600, 16, 60}, {320, 240, 16, 60},
                          {640, 480, 8, 60},  {1024, 768, 32, 60}, {1280, 1024, 16, 60}};
    }
};

TEST_F(DisplayControlTest, EnumerateFiltersAndValidatesTheFullScreenMode) {
    TGLDisplay display(system);
    Wire(display);
    display.Loaded();
    EXPECT_EQ(display.DepthNames(), (std::vector<std::string>{"High Color(16 bit)", "True Color(32 bit)"}));
    // The full-screen mode starts at the desktop's size at 16 bits.
    EXPECT_EQ(display.FullScreenMode().ModeText(), "1280x1024x16");
    // At 16 bits the sizes are 640x480, 800x600 and 1280x1024, so the starting size 1280x1024 is
    // index 2.
    EXPECT_EQ(display.SizeNames(), (std::vector<std::string>{"640x480", "800x600", "1280x1024"}));
    EXPECT_EQ(display.DepthIndex(), 0);
    EXPECT_EQ(display.SizeIndex(), 2);

    TScreenMode unknown(1600, 1200, 24);
    display.SetFullScreenMode(unknown);  // unknown depth -> first depth, unknown size -> its first size
    EXPECT_EQ(display.FullScreenMode().ModeText(), "640x480x16");
    // 32 bits offers only 1024x768 and the desktop's 1280x1024, so 640x480 at 32 bits falls back
    // to the first of these, 1024x768.
    TScreenMode size32(640, 480, 32);
    display.SetFullScreenMode(size32);
    EXPECT_EQ(display.FullScreenMode().ModeText(), "1024x768x32");
    EXPECT_EQ(display.SizeNames(), (std::vector<std::string>{"1024x768", "1280x1024"}));
}

TEST_F(DisplayControlTest, SwitchAndRestoreCallTheCallbacksInOrder) {
    TGLDisplay display(system);
    Wire(display);
    display.Loaded();
    TScreenMode mode(800, 600, 16);
    display.SetFullScreenMode(mode);
    display.SetFullScreen(true);
    EXPECT_TRUE(display.FullScreen());
    EXPECT_EQ(system.current, (TVideoMode{800, 600, 16, 60}));
    display.SetFullScreen(true);  // unchanged: nothing happens
    display.SetFullScreen(false);
    EXPECT_FALSE(display.FullScreen());
    EXPECT_EQ(system.current, system.desktop);
    // The second SetFullScreen(true) adds no calls; entering full screen gives cursor off, before,
    // after, and leaving gives cursor on, before, after.
    EXPECT_EQ(calls, (std::vector<std::string>{"cursor off", "before", "after", "cursor on", "before", "after"}));
}

TEST_F(DisplayControlTest, DesktopOnlySwitchesWithoutChangingTheDisplay) {
    TGLDisplay display(system);
    Wire(display);
    display.Loaded();
    // Desktop only makes the full-screen mode the desktop's 1280x1024x32, and going full screen
    // then calls SetMode no times.
    display.SetDesktopOnly(true);
    EXPECT_EQ(display.FullScreenMode().ModeText(), "1280x1024x32");
    display.SetFullScreen(true);
    EXPECT_TRUE(display.FullScreen());
    EXPECT_EQ(system.sets, 0);
}

TEST_F(DisplayControlTest, AModeThatCannotBeSetStaysWindowed) {
    TGLDisplay display(system);
    Wire(display);
    display.Loaded();
    system.failSet = true;
    // SetMode fails, so SwitchTo reports false and the display stays windowed.
    EXPECT_FALSE(display.SwitchTo(800, 600, 16));
    EXPECT_FALSE(display.FullScreen());
    EXPECT_EQ(calls.back(), "after");  // the application still hears of it
}

TEST_F(DisplayControlTest, FullScreenStoredBeforeLoadingSwitchesOnLoadAndDestructionRestores) {
    {
        TGLDisplay display(system);
        Wire(display);
        display.SetFullScreen(true);  // while loading only the flag is stored
        EXPECT_EQ(system.sets, 0);
        display.Loaded();  // full-screen mode is the desktop size at 16 bits
        EXPECT_TRUE(display.FullScreen());
        EXPECT_EQ(system.current, (TVideoMode{1280, 1024, 16, 60}));
    }
    // Leaving the block destroys the display, which puts the desktop's mode back.
    EXPECT_EQ(system.current, system.desktop);
}
