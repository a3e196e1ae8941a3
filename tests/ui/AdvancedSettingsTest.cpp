// The advanced settings dialog: the values it opens with, what "OK" applies
// and "Cancel" leaves alone, the lists' index mappings, the sound list, the
// keyboard, and the dialog opened by the form's "Advanced..." button (real
// windows on Xvfb, the shipped scene on Mesa).
#include "ui/FAdvancedSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DisplayControl.h"
#include "app/GLWindow.h"
#include "app/SaverMode.h"
#include "clock/GLClock.h"
#include "scene/MainScene.h"
#include "scene/ResourceLoader.h"
#include "scene/SceneTextures.h"
#include "sound/SoundClasses.h"
#include "ui/FormTest.h"

using namespace calidor;
using namespace calidor::platform;
using calidor::test::WriteText;

namespace {

// Each test builds one settings form through Form(), so Form() must run before Dialog(), Clock(),
// Textures() or Sounds(); those look the objects up in the form's current scene on every call, so
// after a scene change they reach the new scene's objects.
class AdvancedTest : public calidor::test::FormTest {
protected:
    // The form with its scene drawn, its settings read from `settings`.
    TFormSettings& Form(const std::string& settings = "") {
        // The file is written before MakeForm so that the new form reads it; an empty `settings`
        // leaves the file untouched.
        if (!settings.empty()) WriteText(SettingsFile(), settings);
        form = MakeForm();
        form->Show();
        // Waiting for a drawn frame means every test starts from a scene that has been drawn at
        // least once.
        RunUntilDrawn(*form);
        return *form;
    }
    std::unique_ptr<TFormAdvancedSettings> Dialog() {
        // Every call makes a new dialog from the form's current host, scene and scene index;
        // dropping it without calling Apply is how these tests stand in for "Cancel".
        return std::make_unique<TFormAdvancedSettings>(form->GLScreenSaver(), form->Scene(), form->SceneIndex());
    }
    TGLClock& Clock() { return *dynamic_cast<TGLClock*>(form->Scene()->FindObject("GLClock")); }
    TSceneTextureList& Textures() { return *form->Textures(); }
    TSceneSoundList& Sounds() { return *dynamic_cast<TSceneSoundList*>(form->Scene()->FindObject("Sounds")); }

    std::unique_ptr<TFormSettings> form;
};

}  // namespace

TEST_F(AdvancedTest, OpensWithTheValuesOfTheHostAndTheScene) {
    // Each line maps to one control: "Clock Mode=2" gives clock index 2, "FPS=-1" ticks the FPS
    // box, low quality and 16-bit colour both give index 2 (the index-to-value tables in
    // OkAppliesEachListByItsIndex), and "Snap SoundPlayed=0" with volume 40 leaves the first sound
    // unticked at 40.
    Form("Clock Mode=2\nClock Color=" + TResourceLoader::PackedColorToStr(0x80123456) +
         "\nBlinking Dots=0\nFPS=-1\nTextures Quality=" + QualityText(tqLow) + "\nTextures ColorBit=" +
         ColorBitText(cbBit16) + "\nSnap SoundPlayed=0\nSnap SoundVolume=40\n");
    TGLScreenSaver& host = form->GLScreenSaver();
    // Index 15 is the last power list entry, "5 hour", which is checked below.
    host.SetPowerOffIndex(15);
    host.SetMonitorOffIndex(3);
    host.MouseMoveExit = true;
    host.RunAsProgram = true;
    host.FixedFPS = true;
    host.OpenGL().SetWaitSync(false);
    // Monitor -1 is the first monitor entry, "Primary Monitor", so index 0 is expected.
    form->GLWindow().Monitor = -1;
    auto dialog = Dialog();

    EXPECT_TRUE(dialog->HasClock() && dialog->HasTextures() && dialog->HasSounds());
    EXPECT_EQ(dialog->ComboBoxClockMode.Items, (std::vector<std::string>{"None", "24-Hour", "12-Hour"}));
    EXPECT_EQ(dialog->ComboBoxClockMode.ItemIndex, 2);
    // 0x80123456 has alpha 0x80; the swatch keeps only 0x123456.
    EXPECT_EQ(dialog->ShapeColor, 0x123456u) << "the colour without its alpha";
    EXPECT_FALSE(dialog->CheckBoxBlinkingDots);
    EXPECT_TRUE(dialog->CheckBoxFPS);
    EXPECT_EQ(dialog->ComboBoxTextures.ItemIndex, 2);
    EXPECT_EQ(dialog->ComboBoxQuality.ItemIndex, 2);
    EXPECT_FALSE(dialog->CheckBoxWaitSync);
    EXPECT_EQ(dialog->ComboBoxPowerOff.ItemIndex, 15);
    EXPECT_EQ(dialog->ComboBoxPowerOff.Items.back(), "5 hour");
    EXPECT_EQ(dialog->ComboBoxMonitorOff.ItemIndex, 3);
    EXPECT_EQ(dialog->ComboBoxMonitorOff.Items, dialog->ComboBoxPowerOff.Items);
    EXPECT_TRUE(dialog->CheckBoxMouseMove);
    EXPECT_TRUE(dialog->CheckBoxRunAsProg);
    EXPECT_TRUE(dialog->CheckBoxFixedFPS);
    // The display: desktop mode by default, its depths and sizes listed.
    TGLDisplay& display = form->GLDisplay();
    // Compared with the display's own lists rather than fixed values, because the depths and sizes
    // depend on what the X server offers.
    EXPECT_EQ(dialog->CheckBoxDesktop, display.DesktopOnly());
    EXPECT_EQ(dialog->ComboBoxDepth.Items, display.DepthNames());
    EXPECT_EQ(dialog->ComboBoxDepth.ItemIndex, display.DepthIndex());
    EXPECT_EQ(dialog->ComboBoxResolution.Items, display.SizeNames());
    EXPECT_EQ(dialog->ComboBoxResolution.ItemIndex, display.SizeIndex());
    // One monitor under Xvfb.
    EXPECT_EQ(dialog->ComboBoxMultiMonitors.Items,
              (std::vector<std::string>{"Primary Monitor", "1 - Monitor", "Dual View", "Virtual Desktop"}));
    EXPECT_EQ(dialog->ComboBoxMultiMonitors.ItemIndex, 0);
    EXPECT_EQ(dialog->ComboBoxRenderer.Items, (std::vector<std::string>{"OpenGL", "DirectX"}));
    // The sounds in list order, the first selected, its volume shown.
    EXPECT_EQ(dialog->CheckListBoxSounds.Items, (std::vector<std::string>{"Snap Sound", "Crackle Sound"}));
    EXPECT_EQ(dialog->CheckListBoxSounds.Checked, (std::vector<bool>{false, true}));
    EXPECT_EQ(dialog->CheckListBoxSounds.ItemIndex, 0);
    EXPECT_EQ(dialog->TrackBarSoundVolume.Position(), 40);
    EXPECT_EQ(dialog->LabelSoundVolume, "40");
    EXPECT_EQ(dialog->LabelVolume, "Snap Sound Volume");
    EXPECT_EQ(dialog->ComboBoxScene.Items, (std::vector<std::string>{"Fireplace", "Campfire"}));
    EXPECT_EQ(dialog->ComboBoxScene.ItemIndex, 0);
}

TEST_F(AdvancedTest, ValuesOutsideTheListsOpenAtTheNearestItem) {
    Form();
    struct Case {
        const char* label;
        std::function<void()> set;
        std::function<int(const TFormAdvancedSettings&)> index;
        int expected;
    };
    // Out-of-range values clamp to the nearest end: clock mode 7 gives the last index 2 and -3
    // gives 0, monitor 9 gives the last entry 3 and -5 gives 0, and volume 250 puts the bar at its
    // maximum of 100.
    const Case cases[] = {
        {"clock mode 7", [&] { Clock().SetMode(7); }, [](auto& d) { return d.ComboBoxClockMode.ItemIndex; }, 2},
        {"clock mode -3", [&] { Clock().SetMode(-3); }, [](auto& d) { return d.ComboBoxClockMode.ItemIndex; }, 0},
        {"monitor 9", [&] { form->GLWindow().Monitor = 9; },
         [](auto& d) { return d.ComboBoxMultiMonitors.ItemIndex; }, 3},
        {"monitor -5", [&] { form->GLWindow().Monitor = -5; },
         [](auto& d) { return d.ComboBoxMultiMonitors.ItemIndex; }, 0},
        {"volume 250", [&] { Sounds().Sound(0)->SetBaseVolume(250); },
         [](auto& d) { return d.TrackBarSoundVolume.Position(); }, 100},
    };
    for (const Case& c : cases) {
        // The change goes into the scene or host before the dialog is made, and it stays for the
        // cases that follow.
        c.set();
        EXPECT_EQ(c.index(*Dialog()), c.expected) << c.label;
    }
}

TEST_F(AdvancedTest, OkAppliesEachListByItsIndex) {
    Form();
    TGLScreenSaver& host = form->GLScreenSaver();
    struct Case {
        const char* label;
        std::function<void(TFormAdvancedSettings&)> choose;
        std::function<bool()> applied;
    };
    std::vector<Case> cases;
    // Combo index to value: 0 is compressed and high, 1 is 32-bit and medium, 2 is 16-bit and low.
    const TTextureColorBit colorBits[] = {cbCompressed, cbBit32, cbBit16};
    const TTextureQuality qualities[] = {tqHigh, tqMedium, tqLow};
    // The lambdas capture `i` by value because they run after this loop ends; the order 2, 1, 0
    // leaves each list at index 0.
    for (int i : {2, 1, 0}) {
        cases.push_back({"textures", [i](auto& d) { d.ComboBoxTextures.ItemIndex = i; },
                         [&, i] { return Textures().ColorBit() == colorBits[i]; }});
        cases.push_back({"quality", [i](auto& d) { d.ComboBoxQuality.ItemIndex = i; },
                         [&, i] { return Textures().Quality() == qualities[i]; }});
        cases.push_back({"clock mode", [i](auto& d) { d.ComboBoxClockMode.ItemIndex = i; },
                         [&, i] { return Clock().Mode() == i && Clock().Visible() == (i != 0); }});
    }
    for (int i : {1, 15, 0, 9}) {
        cases.push_back({"power off", [i](auto& d) { d.ComboBoxPowerOff.ItemIndex = i; }, [&, i] {
                             // Index i sets the time to PowerTimeTable[i]; index 0 also turns
                             // suspend off.
                             return host.PowerOffIndex() == i && host.PowerOffTime() == PowerTimeTable[size_t(i)] &&
                                    host.SuspendEnabled() == (i != 0);
                         }});
        cases.push_back({"monitor off", [i](auto& d) { d.ComboBoxMonitorOff.ItemIndex = i; }, [&, i] {
                             return host.MonitorOffIndex() == i && host.MonitorOffTime() == PowerTimeTable[size_t(i)];
                         }});
    }
    // Monitor entries: the first is -1, monitor k is k - 1, then the two past the monitors.
    for (int i : {1, 2, 3, 0})
        cases.push_back({"monitor", [i](auto& d) { d.ComboBoxMultiMonitors.ItemIndex = i; },
                         [&, i] { return form->GLWindow().Monitor == i - 1; }});
    for (const Case& c : cases) {
        // A fresh dialog per case opens with whatever the previous case applied, so each case
        // checks its own change.
        auto dialog = Dialog();
        c.choose(*dialog);
        dialog->Apply();
        EXPECT_TRUE(c.applied()) << c.label;
    }
    // "5 hour" arms the suspend 18000 s after the frame timer started.
    EXPECT_EQ(PowerTimeTable[15], 18000.0f);
}

TEST_F(AdvancedTest, TheRendererIsTheChosenOneOnlyWithTheFirstMonitorEntry) {
    Form();
    struct Case {
        int monitor, renderer;
        std::optional<TRenderMode> mode;
    };
    // Only monitor entry 0 follows the renderer list, and with nothing chosen (-1) it gives no
    // mode; every other monitor entry gives OpenGL whatever the renderer index.
    const Case cases[] = {{0, 0, rmOpenGL}, {0, 1, rmDirectX}, {0, -1, std::nullopt},
                          {1, 1, rmOpenGL}, {2, 1, rmOpenGL},  {3, -1, rmOpenGL}};
    for (const Case& c : cases) {
        auto dialog = Dialog();
        dialog->ComboBoxMultiMonitors.ItemIndex = c.monitor;
        dialog->ComboBoxRenderer.ItemIndex = c.renderer;
        EXPECT_EQ(dialog->ChosenRenderMode(), c.mode) << c.monitor << " " << c.renderer;
    }
}

TEST_F(AdvancedTest, OkAppliesTheCheckBoxesAndTheClockColourCancelNothing) {
    Form();
    TGLScreenSaver& host = form->GLScreenSaver();
    const int clockMode = Clock().Mode();
    const TPackedColor clockColor = Clock().Color;
    // One change to each control that waits for "OK", so the first block can show that none of
    // them moved.
    auto change = [](TFormAdvancedSettings& d) {
        d.ComboBoxClockMode.ItemIndex = 2;
        d.ColorChosen(0xAA123456);
        d.CheckBoxBlinkingDots = !d.CheckBoxBlinkingDots;
        d.CheckBoxWaitSync = !d.CheckBoxWaitSync;
        d.CheckBoxFPS = !d.CheckBoxFPS;
        d.CheckBoxMouseMove = !d.CheckBoxMouseMove;
        d.CheckBoxRunAsProg = !d.CheckBoxRunAsProg;
        d.CheckBoxFixedFPS = !d.CheckBoxFixedFPS;
        d.ComboBoxQuality.ItemIndex = 1;
        d.ComboBoxPowerOff.ItemIndex = 4;
    };
    // The original values are taken before any dialog exists, for comparison after Cancel and
    // after OK.
    const bool dots = Clock().BlinkingDots, sync = host.OpenGL().WaitSync(), fps = form->Scene()->ShowFPS();
    const bool mouse = host.MouseMoveExit, runAs = host.RunAsProgram, fixed = host.FixedFPS;
    const TTextureQuality quality = Textures().Quality();

    // Cancel: the dialog goes without applying anything.
    {
        // The dialog is destroyed at the end of this block without Apply.
        auto dialog = Dialog();
        change(*dialog);
    }
    EXPECT_EQ(Clock().Mode(), clockMode);
    EXPECT_EQ(Clock().Color, clockColor);
    EXPECT_EQ(Clock().BlinkingDots, dots);
    EXPECT_EQ(host.OpenGL().WaitSync(), sync);
    EXPECT_EQ(form->Scene()->ShowFPS(), fps);
    EXPECT_EQ(host.MouseMoveExit, mouse);
    EXPECT_EQ(host.RunAsProgram, runAs);
    EXPECT_EQ(host.FixedFPS, fixed);
    EXPECT_EQ(Textures().Quality(), quality);
    // A form opened without settings starts at power-off index 0.
    EXPECT_EQ(host.PowerOffIndex(), 0);

    auto dialog = Dialog();
    change(*dialog);
    dialog->Apply();
    EXPECT_EQ(Clock().Mode(), 2);
    // The chooser's alpha 0xAA is dropped and the applied colour is opaque.
    EXPECT_EQ(Clock().Color, 0xFF123456u) << "red, green and blue kept, alpha 255";
    EXPECT_EQ(Clock().BlinkingDots, !dots);
    EXPECT_EQ(host.OpenGL().WaitSync(), !sync);
    EXPECT_EQ(form->Scene()->ShowFPS(), !fps);
    EXPECT_EQ(host.MouseMoveExit, !mouse);
    EXPECT_EQ(host.RunAsProgram, !runAs);
    EXPECT_EQ(host.FixedFPS, !fixed);
    EXPECT_EQ(Textures().Quality(), tqMedium);
    EXPECT_EQ(host.PowerOffIndex(), 4);
    // Another quality rebuilds the textures from their files: the preview draws on.
    RunUntilDrawn(*form);
}

TEST_F(AdvancedTest, SoundTicksAndVolumeTakeEffectAtOnceAndStayAfterCancel) {
    Form();
    TSceneSoundList& sounds = Sounds();
    auto dialog = Dialog();
    ASSERT_EQ(dialog->CheckListBoxSounds.Items.size(), 2u);
    // The volume bar sets the selected sound's volume at once.
    dialog->TrackBarSoundVolume.SetPosition(35);
    dialog->SoundVolumeChanged();
    EXPECT_EQ(sounds.Sound(0)->BaseVolume(), 35);
    EXPECT_EQ(dialog->LabelSoundVolume, "35");
    // Another line selected: the bar and labels show its sound.
    sounds.Sound(1)->SetBaseVolume(80);
    // The first Tab must be handled; the loop then moves on until the sound list has the focus.
    ASSERT_EQ(dialog->KeyDown(VK_TAB), true);
    while (dialog->FocusedControl() != TAdvancedControl::acSounds) dialog->KeyDown(VK_TAB);
    EXPECT_TRUE(dialog->KeyDown(VK_DOWN));
    EXPECT_EQ(dialog->CheckListBoxSounds.ItemIndex, 1);
    EXPECT_EQ(dialog->TrackBarSoundVolume.Position(), 80);
    EXPECT_EQ(dialog->LabelVolume, "Crackle Sound Volume");
    EXPECT_EQ(dialog->LabelSoundVolume, "80");
    // Space ticks or clears the selected line: its sound stops or plays.
    ASSERT_TRUE(sounds.Sound(1)->Visible());
    // Crackle's line was ticked, so Space clears it and hides that sound only.
    EXPECT_TRUE(dialog->KeyDown(VK_SPACE));
    EXPECT_FALSE(sounds.Sound(1)->Visible());
    EXPECT_TRUE(sounds.Sound(0)->Visible());
    dialog->KeyDown(VK_TAB);  // the volume bar
    // End moves the bar to its maximum, and the selected sound takes 100 at once.
    EXPECT_TRUE(dialog->KeyDown(VK_END));
    EXPECT_EQ(sounds.Sound(1)->BaseVolume(), 100);
    EXPECT_TRUE(dialog->KeyDown(VK_ESCAPE));
    EXPECT_EQ(dialog->ModalResult(), TModalResult::mrCancel);
    dialog.reset();
    // Changes to the volume and the ticks were made straight on the sounds, so closing with Escape
    // does not undo them.
    EXPECT_EQ(sounds.Sound(0)->BaseVolume(), 35) << "Cancel keeps what took effect";
    EXPECT_FALSE(sounds.Sound(1)->Visible());

    // After "OK" the ticks no longer reach the sounds.
    dialog = Dialog();
    // After Apply, setting the ticks and calling SoundsChecked leaves the sounds as they were,
    // with sound 0 playing and sound 1 stopped.
    dialog->Apply();
    dialog->CheckListBoxSounds.Checked = {false, true};
    dialog->SoundsChecked();
    EXPECT_TRUE(sounds.Sound(0)->Visible());
    EXPECT_FALSE(sounds.Sound(1)->Visible());
}

TEST_F(AdvancedTest, DesktopResolutionActsAtOnceAndGreysTheModeLists) {
    Form();
    TGLDisplay& display = form->GLDisplay();
    // Desktop mode is turned off first so that the depth and resolution lists start enabled.
    display.SetDesktopOnly(false);
    auto dialog = Dialog();
    EXPECT_TRUE(dialog->ModeListsEnabled());
    ASSERT_FALSE(dialog->ComboBoxResolution.Items.empty());
    dialog->ComboBoxResolution.ItemIndex = int(dialog->ComboBoxResolution.Items.size()) - 1;
    // ResolutionChanged applies the chosen size to the display's full-screen mode at once.
    dialog->ResolutionChanged();
    EXPECT_EQ(display.FullScreenMode().SizeText(), dialog->ComboBoxResolution.Items.back());
    dialog->CheckBoxDesktop = true;
    dialog->DesktopClicked();
    EXPECT_TRUE(display.DesktopOnly()) << "at once";
    EXPECT_FALSE(dialog->ModeListsEnabled());
    dialog.reset();  // Cancel
    EXPECT_TRUE(display.DesktopOnly()) << "Cancel does not restore it";
}

TEST_F(AdvancedTest, WithoutClockTexturesAndSoundsTheirControlsAreDisabled) {
    Form();
    // With a null scene there is no clock, textures or sounds, so those lists stay empty or
    // unselected (-1).
    TFormAdvancedSettings dialog(form->GLScreenSaver(), nullptr, 0);
    EXPECT_FALSE(dialog.HasClock() || dialog.HasTextures() || dialog.HasSounds());
    EXPECT_TRUE(dialog.CheckListBoxSounds.Items.empty());
    EXPECT_EQ(dialog.ComboBoxClockMode.ItemIndex, -1);
    EXPECT_EQ(dialog.ComboBoxTextures.ItemIndex, -1);
    // Tab passes the controls that do not work.
    form->GLDisplay().SetDesktopOnly(true);
    TFormAdvancedSettings desktop(form->GLScreenSaver(), nullptr, 0);
    std::vector<TAdvancedControl> visited{desktop.FocusedControl()};
    // The 13 tabs pass the 12 other controls in the focus order and come back to the desktop box,
    // skipping every control for the clock, textures, sounds and display modes.
    for (int i = 0; i < 13; ++i) {
        desktop.KeyDown(VK_TAB);
        visited.push_back(desktop.FocusedControl());
    }
    using C = TAdvancedControl;
    EXPECT_EQ(visited, (std::vector<C>{C::acDesktop, C::acMonitors, C::acRenderer, C::acWaitSync, C::acFPS,
                                       C::acMouseMove, C::acRunAsProg, C::acMonitorOff, C::acPowerOff, C::acFixedFPS,
                                       C::acScene, C::acOk, C::acCancel, C::acDesktop}));
    const int mode = Clock().Mode();
    // The dialog was given no scene, so its Apply cannot reach the form's clock.
    dialog.Apply();
    EXPECT_EQ(Clock().Mode(), mode) << "the scene's clock is not the dialog's";
}

TEST_F(AdvancedTest, TheKeyboardWorksTheControlsReturnIsOkEscapeIsCancel) {
    Form();
    auto dialog = Dialog();
    while (dialog->FocusedControl() != TAdvancedControl::acClockMode) dialog->KeyDown(VK_TAB);
    const int mode = dialog->ComboBoxClockMode.ItemIndex;
    // Home selects index 0 in the dialog only; the clock keeps its mode until OK.
    EXPECT_TRUE(dialog->KeyDown(VK_HOME));
    EXPECT_EQ(dialog->ComboBoxClockMode.ItemIndex, 0);
    EXPECT_EQ(Clock().Mode(), mode) << "nothing applies before OK";
    dialog->KeyDown(VK_TAB);  // the colour swatch: Space opens the chooser
    EXPECT_TRUE(dialog->KeyDown(VK_SPACE));
    EXPECT_TRUE(dialog->ColorChooserOpen());
    // While the chooser is open, KeyDown reports Return as not handled.
    EXPECT_FALSE(dialog->KeyDown(VK_RETURN)) << "the chooser has the keys";
    EXPECT_TRUE(dialog->KeyDown(VK_ESCAPE));
    EXPECT_FALSE(dialog->ColorChooserOpen());
    // Escape closed only the chooser, so the dialog is still open with no result.
    EXPECT_EQ(dialog->ModalResult(), TModalResult::mrNone) << "Escape closed only the chooser";
    // A second dialog on the same scene, used to check Space on a check box and Return as OK.
    TFormAdvancedSettings other(form->GLScreenSaver(), form->Scene(), 0);
    while (other.FocusedControl() != TAdvancedControl::acBlinkingDots) other.KeyDown(VK_TAB);
    const bool dots = other.CheckBoxBlinkingDots;
    EXPECT_TRUE(other.KeyDown(VK_SPACE));
    EXPECT_EQ(other.CheckBoxBlinkingDots, !dots);
    EXPECT_TRUE(other.KeyDown(VK_RETURN));
    EXPECT_EQ(other.ModalResult(), TModalResult::mrOk);
}

TEST_F(AdvancedTest, AdvancedOpensTheDialogOverTheFormAndOkAppliesTheScene) {
    Form();
    // The button opens the dialog modally, so the form stays disabled until the dialog closes.
    form->ButtonClick(TFormButton::fbAdvanced);
    TFormAdvancedSettings* dialog = form->AdvancedSettings();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(form->Enabled()) << "modal: the form waits";
    ASSERT_NE(dialog->Handle(), 0u);
    // The window is mapped later, so the test polls until it is visible.
    ASSERT_TRUE(RunUntil([&] { return IsWindowVisible(dialog->Handle()); }));
    WindowBounds bounds = GetWindowBounds(dialog->Handle());
    TRect owner = form->Bounds();
    EXPECT_EQ(bounds.width, TFormAdvancedSettings::ClientWidth);
    EXPECT_EQ(bounds.height, TFormAdvancedSettings::ClientHeight);
    // A tolerance of 1 allows for the halving of odd widths and heights.
    EXPECT_NEAR(bounds.left + bounds.width / 2, owner.Left + owner.Width / 2, 1) << "centred on the form";
    EXPECT_NEAR(bounds.top + bounds.height / 2, owner.Top + owner.Height / 2, 1);

    // Escape: nothing applied, the form works again.
    dialog->ComboBoxClockMode.ItemIndex = 0;
    dialog->KeyDown(VK_ESCAPE);
    // The dialog closes later, so the test polls until the form no longer holds it.
    ASSERT_TRUE(RunUntil([&] { return form->AdvancedSettings() == nullptr; }));
    EXPECT_TRUE(form->Enabled());
    EXPECT_NE(Clock().Mode(), 0);

    // OK with the campfire and the clock hidden: the campfire shows, without its clock.
    form->ButtonClick(TFormButton::fbAdvanced);
    dialog = form->AdvancedSettings();
    ASSERT_NE(dialog, nullptr);
    dialog->ComboBoxClockMode.ItemIndex = 0;
    // Index 1 is "Campfire", which loads campfire.gsc when OK applies it.
    dialog->ComboBoxScene.ItemIndex = 1;
    dialog->KeyDown(VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return form->AdvancedSettings() == nullptr; }));
    EXPECT_TRUE(form->Enabled());
    EXPECT_EQ(form->SceneIndex(), 1);
    EXPECT_EQ(form->Scene()->SourceName, "campfire.gsc");
    // Clock() now finds the campfire scene's clock, which has taken the hidden mode.
    EXPECT_EQ(Clock().Mode(), 0) << "the clock's settings go with the scene";
    RunUntilDrawn(*form);
    EXPECT_TRUE(boxes.empty());
}
