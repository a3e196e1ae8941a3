// The settings form: the track-bar mappings, the controls on a first start,
// the change handlers, the stored settings, its buttons and ignored system
// commands, and the burning preview it draws (real windows on Xvfb, OpenGL
// on Mesa).
#include "ui/FSettings.h"
#include "ui/FormTest.h"
#include "app/AppTestSupport.h"
#include "fire/FlameClasses.h"
#include "glapp/GLAppSupport.h"
#include "gl/GLTextures.h"
#include "scene/MainScene.h"
#include "scene/SceneTextures.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "core/Error.h"
#include "platform/Window.h"
#include "scene/SceneText.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

using namespace calidor;
using namespace calidor::platform;
using calidor::test::FormTest;
using calidor::test::ReadText;
using calidor::test::ScopedEnv;
using calidor::test::WriteText;

// --- Mappings ---

TEST(FormMappings, WidthTrackBarAndFlameWidth) {
    // Each case pairs a track-bar position, in percent, with a flame width in cells; the two loops
    // below read the pairs in opposite directions.
    struct Case {
        int position, width;
    };
    // Position to width steps two cells per percent, as the pairs show: 50 gives 120, 51 gives
    // 122, 75 gives 170 and 100 gives 220.
    for (Case c : {Case{50, 120}, Case{51, 122}, Case{75, 170}, Case{99, 218}, Case{100, 220}})
        EXPECT_EQ(FlameWidthOfPosition(c.position), c.width) << c.position;
    // Width back to position: the odd width 121 yields 50 just as 120 does, so a width between two
    // steps goes to the lower position, and the default width 254 yields 117, a position past the
    // bar's end of 100.
    for (Case c : {Case{50, 121}, Case{50, 120}, Case{51, 122}, Case{75, 170}, Case{100, 220}, Case{117, 254}})
        EXPECT_EQ(PositionOfFlameWidth(c.width), c.position) << c.width;
    // The bar keeps what it is given within its range.
    TTrackBar width(50, 100, 75, 5);
    // The bar clamps rather than rejects: 117, the position of the default width, becomes its
    // maximum 100, and 10 becomes its minimum 50.
    width.SetPosition(PositionOfFlameWidth(254));
    EXPECT_EQ(width.Position(), 100);
    width.SetPosition(10);
    EXPECT_EQ(width.Position(), 50);
}


// With no settings file the form shows the flame's defaults. The control checks wait for
// RunUntilDrawn because the controls are ready only after the first drawn frame, and the caption
// gains its version only once the form has been shown.
TEST_F(FormTest, FirstStartShowsTheFlamesOwnValues) {
    auto form = MakeForm();
    EXPECT_EQ(form->Caption(), "Calidor");
    form->Show();
    RunUntilDrawn(*form);
    EXPECT_TRUE(form->ControlsReady());
    EXPECT_TRUE(form->Enabled());
    EXPECT_EQ(form->Caption(), "Calidor v1.0");
    TFlame2D& flame = *form->Flame();
    // Width 254 cells, decay 2 and burning rate 5 are the values the flame starts with when
    // nothing is stored.
    EXPECT_EQ(flame.FlameWidth(), 254);
    EXPECT_EQ(flame.FlameDecay, 2);
    EXPECT_EQ(flame.GetBurningRate(), 5);
    // Position 117 lies beyond the bar: it shows 100 %.
    EXPECT_EQ(form->TrackBarFlameWidth.Position(), 100);
    // Bar and label follow the clamped position, while the flame itself keeps its 254 cells until
    // the bar is moved.
    EXPECT_EQ(form->LabelFlameWidth, "100%");
    EXPECT_EQ(form->TrackBarFlameDecay.Position(), 2);
    EXPECT_EQ(form->LabelFlameDecay, "2");
    EXPECT_EQ(form->TrackBarBurningRate.Position(), 5);
    EXPECT_EQ(form->LabelBurningRate, "5");
    EXPECT_EQ(form->ComboBoxFlameColor.Items, (std::vector<std::string>{"Red Color", "Orange Color", "Yellow Color"}));
    EXPECT_EQ(form->ComboBoxFlameColor.ItemIndex, 0);
    // Moving the width to 75 % sets 170 cells.
    form->TrackBarFlameWidth.SetPosition(75);
    // Setting the position alone does not reach the flame; the change handler reads the bar,
    // converts 75 to 170 cells and rewrites the label.
    form->FlameWidthChanged();
    EXPECT_EQ(flame.FlameWidth(), 170);
    EXPECT_EQ(form->LabelFlameWidth, "75%");
    EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "nothing is stored before OK";
}

// Handlers called before the form is drawn must leave flame and colour alone; afterwards each case
// moves one control, calls its handler and checks flame and label together.
TEST_F(FormTest, HandlersActOnlyOnceTheControlsAreReady) {
    auto form = MakeForm();
    ASSERT_FALSE(form->ControlsReady());
    form->TrackBarFlameDecay.SetPosition(5);
    form->FlameDecayChanged();
    form->ComboBoxFlameColor.ItemIndex = 2;
    form->FlameColorChanged();
    // Decay 2 and colour 0 are the starting values, so these checks prove both handlers returned
    // without applying 5 and 2.
    EXPECT_EQ(form->Flame()->FlameDecay, 2);
    EXPECT_EQ(form->FlameColorIndex, 0);
    form->Show();
    RunUntilDrawn(*form);
    // A case is a label for the failure message, a change applied to the form and a predicate that
    // checks its effect.
    struct Case {
        const char* label;
        std::function<void(TFormSettings&)> change;
        std::function<bool(TFormSettings&)> applied;
    };
    const Case cases[] = {
        {"decay",
         [](TFormSettings& f) {
             f.TrackBarFlameDecay.SetPosition(5);
             f.FlameDecayChanged();
         },
         [](TFormSettings& f) { return f.Flame()->FlameDecay == 5 && f.LabelFlameDecay == "5"; }},
        {"burning rate",
         [](TFormSettings& f) {
             f.TrackBarBurningRate.SetPosition(10);
             f.BurningRateChanged();
         },
         [](TFormSettings& f) { return f.Flame()->GetBurningRate() == 10 && f.LabelBurningRate == "10"; }},
        {"width 51 %",
         [](TFormSettings& f) {
             // 51 % maps to 122 cells, one step above the bottom of the bar.
             f.TrackBarFlameWidth.SetPosition(51);
             f.FlameWidthChanged();
         },
         [](TFormSettings& f) { return f.Flame()->FlameWidth() == 122 && f.LabelFlameWidth == "51%"; }},
    };
    for (const Case& c : cases) {
        c.change(*form);
        EXPECT_TRUE(c.applied(*form)) << c.label;
    }
}

TEST_F(FormTest, TheKeyboardWorksTheTrackBarsAndTheColourList) {
    auto form = MakeForm();
    // KeyDown reports whether a control used the key; before the form is drawn no control uses
    // any.
    EXPECT_FALSE(form->KeyDown(VK_RIGHT)) << "nothing works before the controls are ready";
    form->Show();
    RunUntilDrawn(*form);
    TFlame2D& flame = *form->Flame();
    // Keys go through the window's message handling rather than straight to KeyDown, so the
    // dispatch path is exercised too.
    auto press = [&](uint32_t key) { SendMessage(form->Handle(), WM_KEYDOWN, key); };
    // Flame Decay has the keyboard first; the flame follows every key at once.
    ASSERT_EQ(form->FocusedControl(), TFormControl::fcFlameDecay);
    EXPECT_FALSE(form->FocusShown()) << "no frame before the keyboard is used";
    struct Step {
        uint32_t key;
        int decay;
    };
    // From decay 2: Right 3, Down 4 (down raises the value), Up 3, Left 2, End 5 as the maximum,
    // Right stays 5, Home 1 as the minimum, Page Up stays 1, Page Down 2; the flame and label must
    // match after every single key.
    for (Step step : {Step{VK_RIGHT, 3}, Step{VK_DOWN, 4}, Step{VK_UP, 3}, Step{VK_LEFT, 2}, Step{VK_END, 5},
                      Step{VK_RIGHT, 5}, Step{VK_HOME, 1}, Step{VK_PRIOR, 1}, Step{VK_NEXT, 2}}) {
        press(step.key);
        EXPECT_EQ(form->TrackBarFlameDecay.Position(), step.decay) << step.key;
        EXPECT_EQ(flame.FlameDecay, step.decay) << step.key;
        EXPECT_EQ(form->LabelFlameDecay, std::to_string(step.decay));
    }
    // The focus frame appears only after the keyboard has been used.
    EXPECT_TRUE(form->FocusShown());
    press(VK_TAB);
    EXPECT_EQ(form->FocusedControl(), TFormControl::fcBurningRate);
    press(VK_END);
    // End takes the burning rate to its maximum, 10.
    EXPECT_EQ(flame.GetBurningRate(), 10);
    EXPECT_EQ(form->LabelBurningRate, "10");
    EXPECT_EQ(flame.FlameDecay, 2) << "the other bars stay";
    press(VK_TAB);
    EXPECT_EQ(form->FocusedControl(), TFormControl::fcFlameColor);
    press(VK_DOWN);
    press(VK_DOWN);
    press(VK_DOWN);
    EXPECT_EQ(form->ComboBoxFlameColor.ItemIndex, 2) << "the list stops at its last item";
    EXPECT_EQ(form->FlameColorIndex, 2);
    press(VK_HOME);
    EXPECT_EQ(form->FlameColorIndex, 0);
    press(VK_TAB);
    // Tab order is decay, burning rate, colour, width, then back to decay.
    EXPECT_EQ(form->FocusedControl(), TFormControl::fcFlameWidth);
    press(VK_HOME);
    // Home puts the width at position 50, which is 120 cells; Right then adds one percent, 122
    // cells.
    EXPECT_EQ(flame.FlameWidth(), 120);
    EXPECT_EQ(form->LabelFlameWidth, "50%");
    press(VK_RIGHT);
    EXPECT_EQ(flame.FlameWidth(), 122);
    EXPECT_FALSE(form->KeyDown('A')) << "other keys are not the controls'";
    press(VK_TAB);
    EXPECT_EQ(form->FocusedControl(), TFormControl::fcFlameDecay) << "Tab goes round";
    EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "keys store nothing before OK";
}

TEST_F(FormTest, TheAdvancedDialogsLookIsRecordedWhenShown) {
    auto form = MakeForm();
    // The look is filled in by Show; before it the skin pointer is null.
    EXPECT_EQ(form->Look().Skin, nullptr);
    form->Show();
    const TDialogLook& look = form->Look();
    EXPECT_EQ(look.FormColor, TSkinColors::Background);
    EXPECT_EQ(look.ComboBoxColor, TSkinColors::Frame);
    EXPECT_EQ(look.CheckListBoxColor, TSkinColors::Frame);
    EXPECT_EQ(look.LabelColor, TSkinColors::Text);
    EXPECT_EQ(look.Skin, &ApplySkin) << "the dialogs share the form's skin";
}

TEST_F(FormTest, TheSceneLoadsUnderTheBusyCursorAndShowsTheFrameRate) {
    // FPS=-1 in the stored file switches the frame-rate text on.
    WriteText(SettingsFile(), "FPS=-1\n");
    auto form = MakeForm();
    bool busyWhileLoading = false;
    TGLScreenSaver& host = form->GLScreenSaver();
    auto load = host.OnLoadOptions;
    // The wrapper notes whether the busy cursor is up while the options load, then runs the
    // original loader.
    host.OnLoadOptions = [&] {
        busyWhileLoading = WaitCursor::Shown();
        load();
    };
    form->Show();
    RunUntilDrawn(*form);
    EXPECT_TRUE(busyWhileLoading);
    EXPECT_FALSE(WaitCursor::Shown()) << "the default cursor is back";
    ASSERT_NE(form->Scene(), nullptr);
    EXPECT_NE(form->Scene()->FindObject("GLClock"), nullptr) << "the clock's class is registered";
    ASSERT_NE(form->Scene()->FpsString(), nullptr) << "\"FPS\" is on";
    // The frame rate is measured once a second; the text follows it.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < end) app.HandleMessage();
    // After 2.5 s at least two one-second measurements have passed, so the text must show the
    // host's current FPS followed by " fps".
    EXPECT_EQ(form->Scene()->FpsString()->Text, std::to_string(host.FPS()) + " fps");
}

TEST_F(FormTest, YellowAppliesAtOnceAndCancelStoresNothing) {
    // Starts from stored colour index 1 so that Cancel can be shown to leave the file exactly as
    // it was.
    WriteText(SettingsFile(), "FlameColorIndex=1\n");
    auto form = MakeForm();
    form->Show();
    RunUntilDrawn(*form);
    EXPECT_EQ(form->ComboBoxFlameColor.ItemIndex, 1);
    form->ComboBoxFlameColor.ItemIndex = 2;
    form->FlameColorChanged();
    EXPECT_EQ(form->FlameColorIndex, 2);
    // Scheme 5 (yellow) is in force: its palette is that of a flame set to it.
    TFlame2D yellow;
    // A reference flame with alpha on and scheme 5 supplies the expected palette; one entry is
    // compared.
    yellow.SetAlphaEnabled(true);
    yellow.SetColorScheme(5);
    EXPECT_EQ(form->Flame()->Palette()[600], yellow.Palette()[600]);
    // Cancel closes the form and terminates the application without writing the file.
    form->ButtonClick(TFormButton::fbCancel);
    EXPECT_TRUE(form->Closed());
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(ReadText(SettingsFile()), "FlameColorIndex=1\n");
}

// Two starts: the first changes every control and presses OK, the second reads the file back into
// a fresh form.
TEST_F(FormTest, OkStoresTheFlameAndTheNextStartShowsIt) {
    {
        auto form = MakeForm();
        form->Show();
        RunUntilDrawn(*form);
        form->TrackBarFlameWidth.SetPosition(75);
        form->FlameWidthChanged();
        form->TrackBarFlameDecay.SetPosition(4);
        form->FlameDecayChanged();
        form->TrackBarBurningRate.SetPosition(8);
        form->BurningRateChanged();
        form->ComboBoxFlameColor.ItemIndex = 1;
        form->FlameColorChanged();
        form->ButtonClick(TFormButton::fbOk);
        EXPECT_TRUE(form->Closed());
        // boxes collects the message boxes shown; empty means OK raised no error.
        EXPECT_TRUE(boxes.empty());
    }
    std::string stored = ReadText(SettingsFile());
    for (const char* line : {"FlameWidth=170\n", "FlameDecay=4\n", "BurningRate=8\n", "FlameColorIndex=1\n"})
        EXPECT_NE(stored.find(line), std::string::npos) << line << " in\n" << stored;
    // EnableSwapPalBytes is read at start but OK does not write it back.
    EXPECT_EQ(stored.find("EnableSwapPalBytes"), std::string::npos) << "read, never written";

    // The first form's end left a quit message for its loop; the next loop starts afresh.
    for (Message stale; PeekMessage(stale);) {
    }
    // The first form's end terminated app, so the second start needs its own TApplication once the
    // leftover messages are drained.
    TApplication next;
    auto form = MakeForm(next);
    form->Show();
    RunUntilDrawn(next, *form);
    // 170 cells maps back through the mapping to position 75 and label 75 %.
    EXPECT_EQ(form->Flame()->FlameWidth(), 170);
    EXPECT_EQ(form->TrackBarFlameWidth.Position(), 75);
    EXPECT_EQ(form->LabelFlameWidth, "75%");
    EXPECT_EQ(form->TrackBarFlameDecay.Position(), 4);
    EXPECT_EQ(form->TrackBarBurningRate.Position(), 8);
    EXPECT_EQ(form->ComboBoxFlameColor.ItemIndex, 1);
}

// Unusable stored values must fall back without a message box: text, an int32 overflow such as
// 99999999999 and a byte escape count as no number and give the defaults 254, 2, 5 and 0, while
// numbers out of range clamp to width 120 to 254, decay 1 to 5, rate 1 to 10 and colour 0 to 2.
TEST_F(FormTest, StoredValuesThatCannotBeUsedGiveTheDefaultOrTheNearestInRange) {
    struct Case {
        std::string stored;
        int32_t width, decay, rate, color;
    } cases[] = {
        // No numbers (nor scene settings that are): the flame's own values.
        {"FlameWidth=abc\nFlameDecay=99999999999\nBurningRate=\\x00\nFlameColorIndex=x\n"
         "Textures MipMap=maybe\nFLAMEA.jpg LoadFromFile=maybe\n",
         254, 2, 5, 0},
        // Beyond the controls: their nearest end.
        {"FlameWidth=2147483647\nFlameDecay=-2147483648\nBurningRate=2147483647\nFlameColorIndex=2147483647\n", 254,
         1, 10, 2},
        {"FlameWidth=-2147483648\nFlameDecay=6\nBurningRate=0\nFlameColorIndex=-1\n", 120, 5, 1, 0},
    };
    for (const Case& c : cases) {
        WriteText(SettingsFile(), c.stored);
        // Leftover messages, such as the quit left by the previous case's OK, are drained so they
        // cannot end the new loop.
        for (Message stale; PeekMessage(stale);) {
        }
        TApplication application;  // each start has a loop of its own
        auto form = MakeForm(application);
        form->Show();
        RunUntilDrawn(application, *form);
        EXPECT_TRUE(boxes.empty()) << c.stored;
        TFlame2D& flame = *form->Flame();
        EXPECT_EQ(flame.FlameWidth(), c.width) << c.stored;
        EXPECT_EQ(flame.FlameDecay, c.decay) << c.stored;
        EXPECT_EQ(flame.GetBurningRate(), c.rate) << c.stored;
        EXPECT_EQ(form->FlameColorIndex, c.color) << c.stored;
        EXPECT_EQ(form->ComboBoxFlameColor.ItemIndex, c.color) << c.stored;
        // OK stores what the form shows.
        form->ButtonClick(TFormButton::fbOk);
        // OK writes what the form shows, so the key must hold the clamped or default values, read
        // back through SettingsKey rather than the file text.
        auto key = SettingsKey::OpenForRead("Software\\Quenwick Software\\Calidor 1");
        ASSERT_TRUE(key);
        EXPECT_EQ(key->ReadString("FlameWidth"), std::to_string(c.width));
        EXPECT_EQ(key->ReadString("FlameColorIndex"), std::to_string(c.color));
    }
}

// The swap flag must be in force when the palette for colour index 0 is built; the reference flame
// sets the swap before scheme 3 and one palette entry is compared.
TEST_F(FormTest, SwapFlagIsHonouredBeforeTheColour) {
    WriteText(SettingsFile(), "EnableSwapPalBytes=-1\nFlameColorIndex=0\n");
    auto form = MakeForm();
    form->Show();
    RunUntilDrawn(*form, 1);
    EXPECT_TRUE(form->Flame()->SwapPalBytes);
    TFlame2D swapped;
    swapped.SetAlphaEnabled(true);
    swapped.SwapPalBytes = true;
    swapped.SetColorScheme(3);
    EXPECT_EQ(form->Flame()->Palette()[700], swapped.Palette()[700]) << "the palette is built with the swap";
}

// A failed store shows exactly one message box and leaves both the form and the application
// running.
TEST_F(FormTest, AStoreThatCannotBeWrittenKeepsTheFormOpen) {
    auto form = MakeForm();
    form->Show();
    RunUntilDrawn(*form, 1);
    // A folder where the settings file belongs: no write can succeed, not even as root.
    std::filesystem::create_directories(SettingsFile());
    form->ButtonClick(TFormButton::fbOk);
    EXPECT_FALSE(form->Closed());
    EXPECT_FALSE(app.Terminated());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Calidor");
    EXPECT_NE(boxes[0].text.find("Settings could not be saved"), std::string::npos) << boxes[0].text;
}

TEST_F(FormTest, ClosesOnlyThroughItsButtons) {
    auto form = MakeForm();
    form->Show();
    // Each system command, the screen-saver and monitor-power ones included, returns 0 and leaves
    // the form open.
    for (uintptr_t command : {SC_CLOSE, SC_SCREENSAVE, SC_MONITORPOWER}) {
        EXPECT_EQ(SendMessage(form->Handle(), WM_SYSCOMMAND, command), 0);
        EXPECT_FALSE(form->Closed()) << command;
    }
    // Alt+F4 becomes SC_CLOSE: ignored too.
    Message altF4;
    // Alt+F4 is dispatched as a raw key message, so the form's own turning of it into SC_CLOSE is
    // what gets tested.
    altF4.hwnd = form->Handle();
    altF4.message = WM_SYSKEYDOWN;
    altF4.wParam = VK_F4;
    DispatchMessage(altF4);
    EXPECT_FALSE(form->Closed());
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    // The window manager's close button is "Cancel".
    SendMessage(form->Handle(), WM_CLOSE);
    // WM_CLOSE is handled like Cancel: the form closes, hides and stores nothing.
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(FormTest, ReturnIsOkAndEscapeIsCancel) {
    struct Case {
        uint32_t key;
        bool stored;
    };
    // Escape must close without storing and Return must close and store; each case has its own
    // application because the form's end terminates its loop.
    for (Case c : {Case{VK_ESCAPE, false}, Case{VK_RETURN, true}}) {
        for (Message stale; PeekMessage(stale);) {
        }
        TApplication application;
        auto form = MakeForm(application);
        form->Show();
        RunUntilDrawn(application, *form, 1);
        // The close may come through posted messages, so the loop below runs until the form is
        // closed or 5 s have passed.
        SendMessage(form->Handle(), WM_KEYDOWN, c.key);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!form->Closed() && std::chrono::steady_clock::now() < end) application.HandleMessage();
        EXPECT_TRUE(form->Closed()) << c.key;
        EXPECT_EQ(std::filesystem::exists(SettingsFile()), c.stored) << c.key;
    }
}

TEST_F(FormTest, DefaultScreensaverWithoutXScreenSaverSaysHowAndCloses) {
    // PATH points to a folder with no programs, so no XScreenSaver tool can be found, and HOME
    // points into the sandbox.
    ScopedEnv path("PATH", sandbox.Dir() / "no-programs");
    ScopedEnv home("HOME", sandbox.Dir().Path().string());
    auto form = MakeForm();
    // The button puts the host into install mode, shows the missing-tool text in one box and
    // closes the form.
    form->ButtonClick(TFormButton::fbDefaultScreensaver);
    EXPECT_EQ(form->GLScreenSaver().SaverMode(), TSaverMode::ssInstall);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kXScreenSaverMissingText);
    EXPECT_TRUE(form->Closed());
}

TEST_F(FormTest, TheFormIsCentredAndSized) {
    auto form = MakeForm();
    form->Show();
    TRect bounds = form->Bounds();
    EXPECT_EQ(bounds.Width, TFormSettings::ClientWidth);
    EXPECT_EQ(bounds.Height, TFormSettings::ClientHeight);
    WindowBounds screen = ScreenBounds();
    // The expected position is the centring offset for the screen size added to the screen's
    // origin, so a screen not at 0,0 is covered too.
    TPoint at = CenterFormPosition(screen.width, screen.height, bounds.Width, bounds.Height);
    EXPECT_EQ(bounds.Left, screen.left + at.X);
    EXPECT_EQ(bounds.Top, screen.top + at.Y);
}

// The top-level X windows of this process (tests running beside it share
// the X server).
int OwnWindows() {
    Display* display = XOpenDisplay(nullptr);
    // Returns -1 when no X display can be opened.
    if (display == nullptr) return -1;
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int found = 0;
    // Only direct children of the root window are checked, each for a _NET_WM_PID equal to this
    // process's id.
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Asks for one 32-bit item; Xlib returns format-32 data as an array of long, hence the
        // unsigned long read below.
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr) {
            // Windows without the property return no data and are not counted; the data is freed
            // for each window that has it.
            found += items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(getpid());
            XFree(data);
        }
    }
    if (children) XFree(children);
    XCloseDisplay(display);
    return found;
}

TEST_F(FormTest, ACommandLineTheHostRefusesLeavesNoWindowBehind) {
    int before = OwnWindows();
    // Both command lines make the constructor throw; the window count and MainForm then show that
    // the failed constructions left no window and no main form behind.
    EXPECT_THROW(MakeForm({"/p"}), Error);      // no window to draw into
    EXPECT_THROW(MakeForm({"/p", "12x"}), Error);  // a window number that is no number
    EXPECT_EQ(OwnWindows(), before) << "a form window outlived its form";
    EXPECT_EQ(app.MainForm, nullptr);
}

TEST_F(FormTest, HiddenInAFullScreenRun) {
    // /s runs full screen: the host is in run mode, and the main form is neither shown nor
    // enabled, its window staying hidden.
    auto form = MakeForm({"/s"});
    EXPECT_EQ(form->GLScreenSaver().SaverMode(), TSaverMode::ssRun);
    EXPECT_FALSE(app.ShowMainForm);
    EXPECT_FALSE(form->Enabled());
    EXPECT_TRUE(form->GLDisplay().FullScreen());
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

namespace {

// Tallies of fire-coloured and near-black pixels in an RGB picture.
struct PictureCounts {
    int fire = 0, black = 0;
};

PictureCounts Count(const std::vector<uint8_t>& picture) {
    PictureCounts counts;
    // Steps over whole RGB triples; a trailing partial triple is skipped.
    for (size_t i = 0; i + 2 < picture.size(); i += 3) {
        uint8_t r = picture[i], g = picture[i + 1], b = picture[i + 2];
        // Fire means strongly red: red above 128 and more than 80 over blue; b + 80 is computed as
        // int, so it cannot wrap.
        if (r > 128 && r > b + 80) ++counts.fire;
        // Black means every channel below 8.
        if (r < 8 && g < 8 && b < 8) ++counts.black;
    }
    return counts;
}

// Counts pixels that differ in any channel, over the length of the shorter picture.
int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int differing = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differing;
    return differing;
}

}  // namespace

// The preview must show a moving flame: the flame texture is 256 x 256 BGRA held as RGBA8, the GL
// window 638 x 358, and captured frames must contain fire and differ.
TEST_F(FormTest, PreviewDrawsTheSceneWithTheBurningFlame) {
    auto form = MakeForm();
    form->Show();
    RunUntilDrawn(*form, 30);
    ASSERT_NE(form->Scene(), nullptr) << "the scene is loaded at the start";
    EXPECT_NE(form->Scene()->FindObject("Meshes/Flame.3dm"), nullptr);
    ASSERT_NE(form->Textures(), nullptr);
    TSceneTexture* flame = form->FlameTexture();
    ASSERT_NE(flame, nullptr);
    TGLTexture* texture = flame->GLTexture();
    ASSERT_NE(texture, nullptr) << "made on its first use";
    EXPECT_EQ(texture->Width(), 256);
    EXPECT_EQ(texture->Height(), 256);
    EXPECT_EQ(texture->Format(), GLenum(GL_BGRA_EXT));
    EXPECT_EQ(texture->InternalFormat(), GLenum(GL_RGBA8)) << "the flame is rewritten every frame";
    TGLWindow& window = form->GLWindow();
    EXPECT_EQ(window.Width(), 638);
    EXPECT_EQ(window.Height(), 358);

    std::vector<uint8_t> first, second;
    auto draw = form->GLScreenSaver().OnRender;
    // The wrapper captures the back buffer after each render: the first frame goes to first and
    // every later one overwrites second, so second ends as the last frame of the 500 ms run.
    form->GLScreenSaver().OnRender = [&](float delta, bool select) {
        draw(delta, select);
        (first.empty() ? first : second) = calidor::test::BackBufferPicture(638, 358);
    };
    RunUntilDrawn(*form, 1);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) app.HandleMessage();
    // The original renderer is put back before the captures are checked, since the wrapper refers
    // to the local vectors.
    form->GLScreenSaver().OnRender = draw;
    // 638 x 358 pixels at three bytes each.
    ASSERT_EQ(first.size(), size_t(638 * 358 * 3));
    ASSERT_EQ(second.size(), first.size());
    PictureCounts counts = Count(first);
    // More than 1000 fire pixels are required, and more than 1000 pixels must change between the
    // first and last capture.
    EXPECT_GT(counts.fire, 1000) << "no fire in the preview";
    EXPECT_GT(Differing(first, second), 1000) << "the flame stands still";
}

TEST_F(FormTest, TheFlameIsDitheredIntoSixteenBitTextures) {
    // 16-bit colour makes the flame copy dither.
    WriteText(SettingsFile(), "Textures ColorBit=16bit\n");
    auto form = MakeForm();
    form->Show();
    RunUntilDrawn(*form, 5);
    ASSERT_NE(form->Textures(), nullptr);
    EXPECT_EQ(form->Textures()->ColorBit(), cbBit16);
    TGLTexture* texture = form->FlameTexture()->GLTexture();
    ASSERT_NE(texture, nullptr);
    // The texture holds the present field copied with the dither.
    std::vector<uint8_t> dithered(size_t(texture->ImageSize())), plain(dithered.size());
    // The present field is copied twice in the texture's layout, once dithered and once plain,
    // into separate buffers; the texture's own data must match the dithered copy only.
    FlamePixels pixels = TFlame2D::TexturePixels(*texture);
    const std::vector<uint8_t> held(texture->Data(), texture->Data() + texture->ImageSize());
    pixels.rows = dithered.data();
    form->Flame()->CopyToPixels(pixels, true);
    pixels.rows = plain.data();
    form->Flame()->CopyToPixels(pixels, false);
    EXPECT_EQ(held, dithered);
    // Differing from the plain copy shows that the dither really changes pixels.
    EXPECT_NE(held, plain);
}

TEST_F(FormTest, TheScenesSettingsAreStoredWithTheForms) {
    WriteText(SettingsFile(), "Textures Quality=Low\n");
    auto form = MakeForm();
    form->Show();
    RunUntilDrawn(*form);
    EXPECT_EQ(form->Textures()->Quality(), tqLow);
    form->ButtonClick(TFormButton::fbOk);
    std::string stored = ReadText(SettingsFile());
    EXPECT_NE(stored.find("Textures Quality=Low"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Textures ColorBit=32bit"), std::string::npos) << stored;
    EXPECT_NE(stored.find("FLAMEA.jpg LoadFromFile=0"), std::string::npos) << stored;
}

// UpdateFlame copies the field into the texture only when something changed; each case marks the
// buffer, calls UpdateFlame and checks whether the mark was overwritten.
TEST_F(FormTest, AFlameThatDidNotChangeIsNeitherCopiedNorSent) {
    auto form = MakeForm();
    form->Show();
    RunUntilDrawn(*form);
    TFlame2D& flame = *form->Flame();
    ASSERT_NE(form->FlameTexture()->GLTexture(), nullptr);
    TGLTexture& texture = *form->FlameTexture()->GLTexture();
    // Marks the texture's pixel buffer; a copy (and only a copy, before each
    // upload) overwrites the mark.
    auto mark = [&] { std::fill_n(texture.Data(), texture.ImageSize(), uint8_t(0xAB)); };
    // True when any byte lost the 0xAB mark, meaning a copy happened.
    auto copied = [&] {
        return !std::all_of(texture.Data(), texture.Data() + texture.ImageSize(), [](uint8_t b) { return b == 0xAB; });
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        float delta;
        bool copies;
    };
    const Case cases[] = {
        {"a frame without a step", [] {}, 0.0f, false},
        {"a frame with steps", [] {}, 0.05f, true},
        {"the decay alone (it acts at the next step)", [&] { flame.FlameDecay = 4; }, 0.0f, false},
        {"a new colour", [&] { form->SetFlameColor(2); }, 0.0f, true},
        {"a new width", [&] { flame.SetFlameWidth(200); }, 0.0f, true},
        {"then nothing again", [] {}, 0.0f, false},
        // Pixels written by another hand (a new buffer) are replaced once.
        {"a new buffer", [&] { texture.AllocateData(); }, 0.0f, true},
        {"and then nothing", [] {}, 0.0f, false},
    };
    // Cases run in order and share state: delta 0 runs no step and 0.05 runs steps; a decay change
    // alone copies nothing as it acts only at the next step, while a colour, a width or a fresh
    // buffer each force one copy, after which an idle frame copies nothing again.
    for (const Case& c : cases) {
        c.change();
        mark();
        form->UpdateFlame(c.delta);
        EXPECT_EQ(copied(), c.copies) << c.what;
    }
}
