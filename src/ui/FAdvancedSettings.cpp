// TFormAdvancedSettings (see FAdvancedSettings.h).
#include "ui/FAdvancedSettings.h"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "app/DisplayControl.h"
#include "app/GLScreenSaver.h"
#include "app/GLWindow.h"
#include "clock/GLClock.h"
#include "core/Convert.h"
#include "gl/CustomOpenGL.h"
#include "platform/Window.h"
#include "scene/MainScene.h"
#include "scene/SceneTextures.h"
#include "sound/SoundClasses.h"
#include "ui/FSettings.h"

namespace calidor {

using namespace platform;

namespace {

using TControl = TAdvancedControl;

// --- Layout (client pixels; controls inside a group are placed relative to it) ---
constexpr TBounds kGroupGraphic{10, 6, 227, 263};
// The right-hand column of groups starts at x 242, just past the graphic group's right edge (10 +
// 227 = 237), and the groups stack down with gaps of a few pixels.
constexpr TBounds kGroupSystem{242, 6, 171, 59};
constexpr TBounds kGroupPower{242, 70, 171, 96};
constexpr TBounds kGroupClock{242, 172, 171, 97};
constexpr TBounds kGroupSound{10, 272, 403, 93};
// The two buttons sit side by side: "Cancel" starts 6 pixels past the right edge of "OK" (260 + 72
// + 6 = 338).
constexpr TBounds kButtonOk{260, 370, 72, 25};
constexpr TBounds kButtonCancel{338, 370, 72, 25};

// Labels stand at the left of their group.
constexpr int kLabelX = 8;
// Graphic options: a label column and a list column.
constexpr TBounds kComboDepth{88, 20, 131, 22};
// The graphic group's rows lie 26 pixels apart (20, 46, 72, ...), and each list starts at x 88 to
// leave room for its label.
constexpr TBounds kComboResolution{88, 46, 131, 22};
// Check boxes span both columns (8 to 219), so their caption needs no separate label.
constexpr TBounds kCheckDesktop{8, 72, 211, 20};
constexpr TBounds kComboMonitors{88, 98, 131, 22};
constexpr TBounds kComboRenderer{88, 124, 131, 22};
constexpr TBounds kComboTextures{88, 150, 131, 22};
constexpr TBounds kComboQuality{88, 176, 131, 22};
constexpr TBounds kCheckWaitSync{8, 204, 211, 20};
constexpr TBounds kCheckFPS{8, 228, 211, 20};
// System options.
constexpr TBounds kCheckMouseMove{8, 16, 155, 18};
constexpr TBounds kCheckRunAsProg{8, 36, 155, 18};
// Power management and clock: labels left, lists right.
constexpr TBounds kComboMonitorOff{76, 20, 87, 22};
constexpr TBounds kComboPowerOff{76, 46, 87, 22};
constexpr TBounds kCheckFixedFPS{8, 72, 155, 20};
constexpr TBounds kComboClockMode{76, 20, 87, 22};
// The colour swatch is shorter than the lists (16 against 22), so LabelTop centres the "Color"
// label on it differently.
constexpr TBounds kShapeColor{76, 48, 87, 16};
constexpr TBounds kCheckBlinkingDots{8, 72, 155, 20};
// Sound options: the check list left, the selected sound's volume right.
constexpr TBounds kCheckListSounds{8, 34, 180, 52};
// The track bar sits lower in its group than the check list; DrawControls puts the "0" and "100"
// labels 18 pixels above its top.
constexpr TBounds kTrackVolume{200, 56, 195, 21};
// Beside the buttons: the built-in scene.
constexpr TBounds kComboScene{56, 371, 150, 22};

// Where each control the keyboard works lies, in TAdvancedControl's order.
constexpr TBounds kControlBounds[] = {
    kComboDepth.Offset(kGroupGraphic),      kComboResolution.Offset(kGroupGraphic),
    kCheckDesktop.Offset(kGroupGraphic),    kComboMonitors.Offset(kGroupGraphic),
    kComboRenderer.Offset(kGroupGraphic),   kComboTextures.Offset(kGroupGraphic),
    kComboQuality.Offset(kGroupGraphic),    kCheckWaitSync.Offset(kGroupGraphic),
    kCheckFPS.Offset(kGroupGraphic),        kCheckMouseMove.Offset(kGroupSystem),
    kCheckRunAsProg.Offset(kGroupSystem),   kComboMonitorOff.Offset(kGroupPower),
    kComboPowerOff.Offset(kGroupPower),     kCheckFixedFPS.Offset(kGroupPower),
    kComboClockMode.Offset(kGroupClock),    kShapeColor.Offset(kGroupClock),
    kCheckBlinkingDots.Offset(kGroupClock), kCheckListSounds.Offset(kGroupSound),
    kTrackVolume.Offset(kGroupSound),       kComboScene,
    kButtonOk,                              kButtonCancel};
// Each TAdvancedControl indexes this table by its value, so adding a control without adding its
// bounds here fails to compile.
static_assert(std::size(kControlBounds) == size_t(TControl::acCancel) + 1);

// Fills a list and selects the item nearest to `index` (nothing in an empty list).
template <typename Items>
void Fill(TComboBox& box, const Items& items, int index) {
    // The items are copied whatever their element type, as long as each converts to the list's
    // item type.
    box.Items.assign(std::begin(items), std::end(items));
    // An index outside the list picks the nearest end: with 3 items, 5 selects item 2 and -1
    // selects item 0. Callers that want no selection set ItemIndex to -1 afterwards.
    box.ItemIndex = box.Items.empty() ? -1 : std::clamp(index, 0, int(box.Items.size()) - 1);
}

// The text of the selected item, or a reference to a static empty string when nothing valid is
// selected.
const std::string& Selected(const TComboBox& box) {
    static const std::string none;
    // The static string lets the reference stay valid after the call returns.
    return box.ItemIndex >= 0 && box.ItemIndex < int(box.Items.size()) ? box.Items[size_t(box.ItemIndex)] : none;
}

// The swatch keeps the clock colour's red in its low byte; the skin draws 0xRRGGBB.
unsigned SwatchToRGB(unsigned color) {
    // Swaps the low and high colour bytes and keeps the middle one, dropping any top byte:
    // 0x0000FF becomes 0xFF0000 and 0x123456 becomes 0x563412.
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
// Swapping the two bytes twice restores them, so the same swap converts both ways.
unsigned RGBToSwatch(unsigned rgb) { return SwatchToRGB(rgb); }

// A label's top for a list at `list` (the text sits on the list's middle).
int LabelTop(const TBounds& list) { return list.Top + (list.Height - 15) / 2; }

using TDialog = TFormAdvancedSettings;

// The drop-down lists and check boxes, each with its change handler.
struct TListControl {
    // The control this entry handles; it also indexes kControlBounds for its place on screen.
    TControl control;
    const char* id;
    // The dialog member that holds the list, reached through this member pointer for both keys and
    // drawing.
    TComboBox TDialog::*box;
    // Called after the selection changed; null when the list has no handler and is only read by
    // Apply.
    void (TDialog::*changed)();
};
// The order here is the drawing order; the keyboard order comes from TAdvancedControl instead.
constexpr TListControl kLists[] = {
    {TControl::acDepth, "##Depth", &TDialog::ComboBoxDepth, &TDialog::DepthChanged},
    {TControl::acResolution, "##Resolution", &TDialog::ComboBoxResolution, &TDialog::ResolutionChanged},
    {TControl::acMonitors, "##Monitors", &TDialog::ComboBoxMultiMonitors, nullptr},
    {TControl::acRenderer, "##Renderer", &TDialog::ComboBoxRenderer, nullptr},
    {TControl::acTextures, "##Textures", &TDialog::ComboBoxTextures, nullptr},
    {TControl::acQuality, "##Quality", &TDialog::ComboBoxQuality, nullptr},
    {TControl::acMonitorOff, "##MonitorOff", &TDialog::ComboBoxMonitorOff, nullptr},
    {TControl::acPowerOff, "##PowerOff", &TDialog::ComboBoxPowerOff, nullptr},
    {TControl::acClockMode, "##ClockMode", &TDialog::ComboBoxClockMode, nullptr},
    {TControl::acScene, "##Scene", &TDialog::ComboBoxScene, nullptr}};
// As TListControl, for the check boxes; the caption is also the control's ImGui label.
struct TCheckControl {
    TControl control;
    const char* caption;
    bool TDialog::*box;
    void (TDialog::*clicked)();
};
// Only "Desktop Resolution" reacts at once, since it changes what the depth and size lists offer.
constexpr TCheckControl kChecks[] = {
    {TControl::acDesktop, "Desktop Resolution", &TDialog::CheckBoxDesktop, &TDialog::DesktopClicked},
    {TControl::acWaitSync, "Wait Sync", &TDialog::CheckBoxWaitSync, nullptr},
    {TControl::acFPS, "Display FPS", &TDialog::CheckBoxFPS, nullptr},
    {TControl::acMouseMove, "Exit on Mouse Move", &TDialog::CheckBoxMouseMove, nullptr},
    {TControl::acRunAsProg, "Run As Program", &TDialog::CheckBoxRunAsProg, nullptr},
    {TControl::acFixedFPS, "Low CPU Usage", &TDialog::CheckBoxFixedFPS, nullptr},
    {TControl::acBlinkingDots, "Blinking Dots", &TDialog::CheckBoxBlinkingDots, nullptr}};

// The labels beside the lists: text, group and the list it names.
struct TListLabel {
    // The label is placed at its group's left plus kLabelX, at a height taken from the list it
    // names.
    const char* text;
    TBounds group, list;
};
// "Color" names the swatch rather than a list; LabelTop works on its bounds just the same.
constexpr TListLabel kListLabels[] = {
    {"Color Depth", kGroupGraphic, kComboDepth},     {"Screen Size", kGroupGraphic, kComboResolution},
    {"Multi-Monitor", kGroupGraphic, kComboMonitors}, {"Renderer", kGroupGraphic, kComboRenderer},
    {"Textures", kGroupGraphic, kComboTextures},     {"Quality", kGroupGraphic, kComboQuality},
    {"MonitorOff", kGroupPower, kComboMonitorOff},   {"Power Off", kGroupPower, kComboPowerOff},
    {"Mode", kGroupClock, kComboClockMode},          {"Color", kGroupClock, kShapeColor}};

}  // namespace

// --- Opening ---

TFormAdvancedSettings::TFormAdvancedSettings(TGLScreenSaver& host, TMainScene* scene, int32_t sceneIndex)
    : FHost(host), FScene(scene) {
    // Without a scene the three pointers stay null, which disables the clock, texture and sound
    // controls.
    if (scene) {
        FClock = dynamic_cast<TGLClock*>(scene->FindObject(ClockPath));
        FTextures = dynamic_cast<TSceneTextureList*>(scene->FindObject(TexturesPath));
        FSounds = dynamic_cast<TSceneSoundList*>(scene->FindObject(SoundsPath));
    }
    // Without a display the depth and size lists keep their default contents and selection.
    if (TGLDisplay* display = host.Display()) {
        Fill(ComboBoxDepth, display->DepthNames(), display->DepthIndex());
        Fill(ComboBoxResolution, display->SizeNames(), display->SizeIndex());
        CheckBoxDesktop = display->DesktopOnly();
    }

    TCustomOpenGL& gl = host.OpenGL();
    const TRenderMode mode = gl.RenderMode();
    // Fill clamps the mode into the two renderer items, so the generic renderer would otherwise
    // show as one of them.
    Fill(ComboBoxRenderer, RendererItems, int(mode));
    // With no renderer shown, ChosenRenderMode returns nothing and "OK" leaves the current mode
    // alone.
    if (mode != rmOpenGL && mode != rmDirectX) ComboBoxRenderer.ItemIndex = -1;  // the generic renderer
    CheckBoxWaitSync = gl.WaitSync();
    if (FTextures) {
        Fill(ComboBoxTextures, TextureItems, int(FTextures->ColorBit()));
        Fill(ComboBoxQuality, QualityItems, int(FTextures->Quality()));
    } else {
        // Fill with -1 would select item 0, so the selection is cleared explicitly on the next
        // line.
        Fill(ComboBoxTextures, TextureItems, -1);
        Fill(ComboBoxQuality, QualityItems, -1);
        ComboBoxTextures.ItemIndex = ComboBoxQuality.ItemIndex = -1;
    }

    Fill(ComboBoxPowerOff, PowerTimeItems, host.PowerOffIndex());
    Fill(ComboBoxMonitorOff, PowerTimeItems, host.MonitorOffIndex());
    CheckBoxMouseMove = host.MouseMoveExit;
    CheckBoxRunAsProg = host.RunAsProgram;
    CheckBoxFixedFPS = host.FixedFPS;

    // Without a clock, Fill selects "None" first, and the line below then clears the selection.
    Fill(ComboBoxClockMode, ClockModeItems, FClock ? FClock->Mode() : 0);
    if (FClock) {
        CheckBoxBlinkingDots = FClock->BlinkingDots;
        // Only the colour bytes go to the swatch; Apply sets the alpha byte back to opaque.
        ShapeColor = FClock->Color & 0xFFFFFF;
    } else {
        ComboBoxClockMode.ItemIndex = -1;
    }
    // Stays unchecked without a scene.
    CheckBoxFPS = scene && scene->ShowFPS();

    // Primary Monitor, 1 - Monitor ... n - Monitor, Dual View, Virtual Desktop.
    FMonitorCount = std::max(host.MonitorCount(), 1);
    // The list's index 0 is "Primary Monitor", indices 1 to n are the monitors, then "Dual View"
    // and "Virtual Desktop". With two monitors that makes five items.
    std::vector<std::string> monitors{"Primary Monitor"};
    for (int k = 1; k <= FMonitorCount; ++k) monitors.push_back(IntToStr(k) + " - Monitor");
    monitors.push_back("Dual View");
    monitors.push_back("Virtual Desktop");
    // The window's Monitor value is shifted by one to become the list index, so -1 selects
    // "Primary Monitor"; larger values clamp to "Virtual Desktop". Without a window the first
    // entry is selected.
    Fill(ComboBoxMultiMonitors, monitors, host.Window() ? host.Window()->Monitor + 1 : 0);

    if (FSounds) {
        for (int i = 0; i < FSounds->Count(); ++i) {
            CheckListBoxSounds.Items.push_back(FSounds->Item(i)->Name);
            // Checked is filled in step with Items, one tick per sound, so the two stay the same
            // length.
            CheckListBoxSounds.Checked.push_back(FSounds->Item(i)->Visible());
        }
        if (!CheckListBoxSounds.Items.empty()) CheckListBoxSounds.ItemIndex = 0;
    }
    // Runs even without sounds, so the volume labels are never left empty.
    FillSoundLabels();

    std::vector<std::string> scenes;
    for (const TBuiltInScene& builtIn : BuiltInScenes) scenes.push_back(builtIn.Caption);
    // Fill clamps the index, so an index outside the built-in scenes selects the first or last
    // one.
    Fill(ComboBoxScene, scenes, sceneIndex);
    // The keyboard starts at the first control that works.
    while (!ControlEnabled(FFocus)) FFocus = TControl(int(FFocus) + 1);
}

TFormAdvancedSettings::~TFormAdvancedSettings() {
    // The painter is released while the window may still exist; the window goes last.
    FPainter.Release();
    // FHandle is zeroed by WM_DESTROY, so a window the user already closed is not destroyed twice.
    if (FHandle != 0) DestroyWindow(FHandle);
}

void TFormAdvancedSettings::FillSoundLabels() {
    // The selected line of the check list is taken as an index into the sound list.
    const int at = CheckListBoxSounds.ItemIndex;
    TSceneSound* sound = FSounds && at >= 0 && at < FSounds->Count() ? FSounds->Sound(at) : nullptr;
    if (sound) {
        // The track bar shows the selected sound's base volume; with no sound it keeps its last
        // position.
        TrackBarSoundVolume.SetPosition(sound->BaseVolume());
        LabelVolume = sound->Name + " Volume";
    } else {
        LabelVolume = "Volume";
    }
    // The number label always repeats the track bar's position, whichever branch ran.
    LabelSoundVolume = IntToStr(TrackBarSoundVolume.Position());
}

// --- Change handlers ---

void TFormAdvancedSettings::DepthChanged() {
    TGLDisplay* display = FHost.Display();
    // With "Desktop Resolution" on, no depth selected, or no display, the depth choice is ignored.
    if (!display || display->DesktopOnly() || ComboBoxDepth.ItemIndex < 0) return;
    const TScreenMode& current = display->FullScreenMode();
    // The new mode starts as a copy of the current size and depth, so only the depth changes.
    TScreenMode mode(current.Width(), current.Height(), current.ColorDepth());
    mode.SetDepthName(Selected(ComboBoxDepth));
    display->SetFullScreenMode(mode);  // keeps a size this depth offers
    // The sizes offered depend on the depth, so the size list is rebuilt and its selection follows
    // the display's size index.
    Fill(ComboBoxResolution, display->SizeNames(), display->SizeIndex());
}

void TFormAdvancedSettings::ResolutionChanged() {
    TGLDisplay* display = FHost.Display();
    // Ignored under the same conditions as a depth change.
    if (!display || display->DesktopOnly() || ComboBoxResolution.ItemIndex < 0) return;
    const TScreenMode& current = display->FullScreenMode();
    TScreenMode mode(current.Width(), current.Height(), current.ColorDepth());
    // Only the size changes; the depth is kept from the current mode.
    mode.SetSizeText(Selected(ComboBoxResolution));
    display->SetFullScreenMode(mode);
}

void TFormAdvancedSettings::DesktopClicked() {
    TGLDisplay* display = FHost.Display();
    if (!display) return;
    // Applied at once, so cancelling the dialog afterwards does not undo it.
    display->SetDesktopOnly(CheckBoxDesktop);
    // Both lists are refilled from the display, since what they offer changes with this flag.
    Fill(ComboBoxDepth, display->DepthNames(), display->DepthIndex());
    Fill(ComboBoxResolution, display->SizeNames(), display->SizeIndex());
}

void TFormAdvancedSettings::OpenColorChooser() {
    // The chooser works in 0xRRGGBB, whereas the swatch keeps red in the low byte.
    FChooserRGB = SwatchToRGB(ShapeColor);
    FChooserOpen = true;
    Invalidate();
}

// Any alpha byte from the chooser is dropped; Apply sets it back to opaque.
void TFormAdvancedSettings::ColorChosen(unsigned color) { ShapeColor = color & 0xFFFFFF; }

// The label is updated even when no sound is selected.
void TFormAdvancedSettings::SoundVolumeChanged() {
    LabelSoundVolume = IntToStr(TrackBarSoundVolume.Position());
    const int at = CheckListBoxSounds.ItemIndex;
    if (FSounds && at >= 0 && at < FSounds->Count())
        if (TSceneSound* sound = FSounds->Sound(at)) sound->SetBaseVolume(TrackBarSoundVolume.Position());
}

// Does nothing once Apply has detached the sound list.
void TFormAdvancedSettings::SoundsChecked() {
    if (!FSounds) return;
    // The loop stops at the shorter of the sound list and the ticks, so a length mismatch cannot
    // read past either.
    for (int i = 0; i < FSounds->Count() && i < int(CheckListBoxSounds.Checked.size()); ++i)
        FSounds->Item(i)->SetVisible(CheckListBoxSounds.Checked[size_t(i)]);
}

// Another sound was selected: the track bar and its labels show that sound's volume.
void TFormAdvancedSettings::SoundSelected() { FillSoundLabels(); }

// --- "OK" ---

std::optional<TRenderMode> TFormAdvancedSettings::ChosenRenderMode() const {
    // The alternative renderer only with the first monitor entry; a list
    // that shows no renderer (the generic one runs) leaves it as it is.
    if (ComboBoxMultiMonitors.ItemIndex - 1 >= 0) return rmOpenGL;
    // Reached only with "Primary Monitor" (index 0) or no monitor selected (-1).
    if (ComboBoxRenderer.ItemIndex < 0) return std::nullopt;
    // The item's index is the mode itself: 0 OpenGL, 1 DirectX.
    return TRenderMode(ComboBoxRenderer.ItemIndex);
}

// Apply runs once, on "OK"; clearing FSounds makes any later volume or tick change inert.
void TFormAdvancedSettings::Apply() {
    // Later changes of the ticks no longer reach the sounds.
    FSounds = nullptr;

    // The display mode is written before the desktop flag, so the mode is stored under the flag
    // the display had while the dialog was open.
    if (TGLDisplay* display = FHost.Display()) {
        // While "Desktop Resolution" holds, the mode read is the desktop's own:
        // nothing to keep.
        if (!display->DesktopOnly()) {
            const TScreenMode& current = display->FullScreenMode();
            TScreenMode mode(current.Width(), current.Height(), current.ColorDepth());
            mode.SetDepthName(Selected(ComboBoxDepth));
            // Depth and size are both set from the lists; with nothing selected, each setter
            // receives an empty string.
            mode.SetSizeText(Selected(ComboBoxResolution));
            display->SetFullScreenMode(mode);
        }
        display->SetDesktopOnly(CheckBoxDesktop);
    }

    // "Primary Monitor" -1, monitor k k - 1, "Dual View" and "Virtual Desktop"
    // past the monitors: all but a single monitor's entry span the desktop.
    const int32_t monitor = ComboBoxMultiMonitors.ItemIndex - 1;
    // Example with two monitors: "Primary Monitor" gives -1, "2 - Monitor" gives 1, "Dual View" 2
    // and "Virtual Desktop" 3.
    if (FHost.Window()) FHost.Window()->Monitor = monitor;
    TCustomOpenGL& gl = FHost.OpenGL();
    // Nothing is set when ChosenRenderMode returns nothing.
    if (std::optional<TRenderMode> mode = ChosenRenderMode()) gl.SetRenderMode(*mode);

    // An empty selection stores index 0, "None".
    FHost.SetPowerOffIndex(std::max(ComboBoxPowerOff.ItemIndex, 0));
    FHost.SetMonitorOffIndex(std::max(ComboBoxMonitorOff.ItemIndex, 0));

    if (FClock) {
        FClock->BlinkingDots = CheckBoxBlinkingDots;
        // An empty selection stores mode 0, the first clock mode item.
        FClock->SetMode(std::max(ComboBoxClockMode.ItemIndex, 0));
        // The clock always ends up fully opaque.
        FClock->Color = (ShapeColor & 0xFFFFFF) | 0xFF000000u;
    }

    gl.SetWaitSync(CheckBoxWaitSync);

    // Texture settings change only when both lists have a selection.
    if (FTextures && ComboBoxTextures.ItemIndex >= 0 && ComboBoxQuality.ItemIndex >= 0) {
        const auto colorBit = TTextureColorBit(ComboBoxTextures.ItemIndex);
        const auto quality = TTextureQuality(ComboBoxQuality.ItemIndex);
        // The changes are found before the setters overwrite the old values.
        const bool qualityChanged = quality != FTextures->Quality();
        const bool colorBitChanged = colorBit != FTextures->ColorBit();
        FTextures->SetColorBit(colorBit);
        FTextures->SetQuality(quality);
        // Another quality rebuilds every texture from its file when next used.
        if (qualityChanged) FTextures->ReleaseTextures();
        else if (colorBitChanged) FTextures->ApplyTextureSettings();
    }

    FHost.RunAsProgram = CheckBoxRunAsProg;
    FHost.MouseMoveExit = CheckBoxMouseMove;
    // The frame counter is written only when there is a scene.
    if (FScene) FScene->SetShowFPS(CheckBoxFPS);
    FHost.FixedFPS = CheckBoxFixedFPS;
}

// --- Keyboard ---

bool TFormAdvancedSettings::ControlEnabled(TControl control) const {
    // The keyboard skips whatever this returns false for, and drawing uses the same answer to
    // disable controls.
    switch (control) {
    case TControl::acDepth:
    case TControl::acResolution: return ModeListsEnabled();
    case TControl::acTextures:
    case TControl::acQuality: return HasTextures();
    case TControl::acClockMode:
    case TControl::acColor:
    case TControl::acBlinkingDots: return HasClock();
    case TControl::acSounds:
    // Sound controls also need at least one sound to work on.
    case TControl::acVolume: return HasSounds() && !CheckListBoxSounds.Items.empty();
    // "OK", "Cancel" and the other controls are always enabled, which keeps the Tab loop and the
    // constructor's search from running past the end.
    default: return true;
    }
}

bool TFormAdvancedSettings::KeyDown(uint32_t key) {
    // Once the dialog has ended, or while a drop-down list is open, the key is left unused.
    if (FModalResult != TModalResult::mrNone || FListOpen) return false;
    if (FChooserOpen) {
        // The chooser has the keys; Escape cancels it.
        if (key != VK_ESCAPE) return false;
        FChooserOpen = false;
        Invalidate();
        return true;
    }
    // One slot per control: 22 in all.
    constexpr int count = int(std::size(kControlBounds));
    if (key == VK_TAB) {
        // Stepping by count - 1 is stepping back by one modulo count: from acDepth (0), Shift+Tab
        // goes to acCancel (21).
        const int step = IsKeyDown(VK_SHIFT) ? count - 1 : 1;
        int at = int(FFocus);
        // Disabled controls are skipped; "OK" and "Cancel" are always enabled, so this loop ends.
        do at = (at + step) % count;
        while (!ControlEnabled(TControl(at)));
        FFocus = TControl(at);
        FFocusShown = true;
        Invalidate();
        return true;
    }
    // Escape cancels whichever control has the keyboard.
    if (key == VK_ESCAPE) {
        FModalResult = TModalResult::mrCancel;
        return true;
    }
    if (key == VK_RETURN) {
        // Return means "OK" on every control except "Cancel".
        FModalResult = FFocus == TControl::acCancel ? TModalResult::mrCancel : TModalResult::mrOk;
        return true;
    }
    // A disabled control takes no keys.
    if (!ControlEnabled(FFocus)) return false;
    bool used = false;
    for (const TListControl& list : kLists)
        if (list.control == FFocus && (this->*list.box).HandleKey(key)) {
            if (list.changed) (this->*list.changed)();
            used = true;
        }
    for (const TCheckControl& check : kChecks)
        if (check.control == FFocus && key == VK_SPACE) {
            // Space toggles the focused check box and then runs its click handler, if it has one.
            this->*check.box = !(this->*check.box);
            if (check.clicked) (this->*check.clicked)();
            used = true;
        }
    switch (FFocus) {
    case TControl::acColor:
        if (key == VK_SPACE) {
            OpenColorChooser();
            used = true;
        }
        break;
    case TControl::acSounds:
        // The check list reports whether the key ticked an item or moved the selection, and the
        // matching handler runs.
        switch (CheckListBoxSounds.HandleKey(key)) {
        case TCheckListBox::TChange::lcCheck: SoundsChecked(); used = true; break;
        case TCheckListBox::TChange::lcSelection: SoundSelected(); used = true; break;
        case TCheckListBox::TChange::lcNone: break;
        }
        break;
    case TControl::acVolume:
        // Arrow-type keys move the track bar; the new volume is applied at once through
        // SoundVolumeChanged.
        if (TrackBarSoundVolume.HandleKey(key)) {
            SoundVolumeChanged();
            used = true;
        }
        break;
    case TControl::acOk:
    case TControl::acCancel:
        if (key == VK_SPACE) {
            // Space presses the focused button.
            FModalResult = FFocus == TControl::acOk ? TModalResult::mrOk : TModalResult::mrCancel;
            used = true;
        }
        break;
    default: break;
    }
    // The focus frame appears from the first key a control used, and stays visible after that.
    FFocusShown |= used;
    if (used) Invalidate();
    return used;
}

// --- The window ---

void TFormAdvancedSettings::Show(WindowHandle owner, const TRect& ownerBounds, const TDialogLook& look) {
    // The look is kept for each frame that PaintControls begins.
    FLook = look;
    WindowOptions options;
    options.title = Caption;
    // The client area is centred on the owner: an owner 800 pixels wide at x 0 gives x (800 - 437)
    // / 2 = 181.
    options.bounds = {ownerBounds.Left + (ownerBounds.Width - ClientWidth) / 2,
                      ownerBounds.Top + (ownerBounds.Height - ClientHeight) / 2, ClientWidth, ClientHeight};
    // Centring is done by hand above, so the window's own centring is turned off.
    options.centered = false;
    options.visible = true;
    options.resizable = false;
    options.taskbarButton = false;
    options.topMost = true;
    options.owner = owner;
    FHandle = CreateTopLevelWindow(options);
    // Every message of the new window goes to this dialog's WndProc.
    SetWindowProc(FHandle, [this](const Message& msg) { return WndProc(msg); });
    Invalidate();
}

intptr_t TFormAdvancedSettings::WndProc(const Message& msg) {
    switch (msg.message) {
    // Returning without DefWindowProc keeps the window open; the caller reads ModalResult and ends
    // the dialog.
    case WM_CLOSE:
        // The window manager's close button: as "Cancel".
        FModalResult = TModalResult::mrCancel;
        return 0;
    case WM_DESTROY:
        // The window is gone; the destructor then has nothing to destroy.
        FHandle = 0;
        return 0;
    case WM_KEYDOWN:
        // After a key, the message still goes on to the painter and the default handling below.
        KeyDown(uint32_t(msg.wParam));
        break;
    default:
        break;
    }
    // Messages the painter takes are not passed to the default handling.
    if (FPainter.HandleMessage(msg)) return 0;
    return DefWindowProc(msg);
}

void TFormAdvancedSettings::PaintControls() {
    // Nothing is drawn once the dialog has ended, or when the painter does not start a frame.
    if (FHandle == 0 || FModalResult != TModalResult::mrNone || !FPainter.BeginFrame(FHandle, FLook)) return;
    DrawControls();
    FPainter.EndFrame();
}

void TFormAdvancedSettings::DrawControls() {
    // One borderless ImGui window covers the whole client area.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(float(ClientWidth), float(ClientHeight)));
    ImGui::Begin("##AdvancedSettings", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
    // Tab is the dialog's own: ImGui's would turn a track bar into a text box.
    ImGui::PushAllowKeyboardFocus(false);
    // Drawing a control: where it lies, and whether the mouse took it (it
    // gets the keyboard then).
    auto at = [](TControl control) { return kControlBounds[size_t(control)]; };
    // Clicking a control with the mouse also gives it the keyboard focus.
    auto took = [this](TControl control) {
        if (ControlTaken()) FFocus = control;
    };
    GroupBox("Graphic options", kGroupGraphic);
    GroupBox("System options", kGroupSystem);
    GroupBox("Power Management options", kGroupPower);
    GroupBox("Clock Options", kGroupClock);
    GroupBox("Sound options", kGroupSound);
    for (const TListLabel& label : kListLabels)
        Label(label.text, label.group.Left + kLabelX, label.group.Top + LabelTop(label.list));
    // The scene list lies outside any group, so its label uses client pixels directly.
    Label("Scene", 12, LabelTop(kComboScene));

    for (const TListControl& list : kLists) {
        // Drawing returns true when the user changed the selection; the handler runs in the same
        // frame.
        if (ComboBox(list.id, at(list.control), this->*list.box, ControlEnabled(list.control)) && list.changed)
            (this->*list.changed)();
        took(list.control);
    }
    for (const TCheckControl& check : kChecks) {
        if (CheckBox(check.caption, at(check.control), this->*check.box, ControlEnabled(check.control)) &&
            check.clicked)
            (this->*check.clicked)();
        took(check.control);
    }
    // The swatch is drawn in 0xRRGGBB; clicking it opens the chooser.
    if (ColorSwatch("##ShapeColor", at(TControl::acColor), SwatchToRGB(ShapeColor), ControlEnabled(TControl::acColor)))
        OpenColorChooser();
    took(TControl::acColor);

    // The track bar is enabled exactly when the sound list is.
    const bool sounds = ControlEnabled(TControl::acSounds);
    Label("Sounds", kGroupSound.Left + kCheckListSounds.Left, kGroupSound.Top + 16);
    switch (CheckListBox("##Sounds", at(TControl::acSounds), CheckListBoxSounds, sounds)) {
    case TCheckListBox::TChange::lcCheck: SoundsChecked(); break;
    case TCheckListBox::TChange::lcSelection: SoundSelected(); break;
    case TCheckListBox::TChange::lcNone: break;
    }
    took(TControl::acSounds);
    const TBounds volume = at(TControl::acVolume);
    Label(LabelVolume, volume.Left, kGroupSound.Top + 16);
    Label(LabelSoundVolume, volume.Left + volume.Width - 2, kGroupSound.Top + 16, 2);
    Label("0", volume.Left + 2, volume.Top - 18);
    Label("100", volume.Left + volume.Width - 2, volume.Top - 18, 2);
    if (TrackBar("##Volume", volume, TrackBarSoundVolume, sounds)) SoundVolumeChanged();
    took(TControl::acVolume);

    if (Button("OK", kButtonOk)) FModalResult = TModalResult::mrOk;
    took(TControl::acOk);
    if (Button("Cancel", kButtonCancel)) FModalResult = TModalResult::mrCancel;
    took(TControl::acCancel);
    // The frame shows only after keyboard use, and never around a disabled control.
    if (FFocusShown && ControlEnabled(FFocus)) FocusFrame(at(FFocus));

    // Only an accepted colour is taken, converted back to swatch order; a cancelled chooser
    // changes nothing.
    if (ColorChooser("Color", FChooserOpen, FChooserRGB) == TChooserResult::crOk) ColorChosen(RGBToSwatch(FChooserRGB));
    // Any open popup except the colour chooser counts as an open drop-down, so KeyDown leaves the
    // next keys to it.
    FListOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) && !FChooserOpen;
    // Popped before End, in the reverse order of the pushes.
    ImGui::PopAllowKeyboardFocus();
    ImGui::End();
}

}  // namespace calidor
