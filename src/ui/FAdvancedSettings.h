// TFormAdvancedSettings, the advanced settings dialog: made for each opening
// with the host and the scene, it shows the display, renderer, texture,
// system, power, clock and sound options (and the built-in scene), lets the
// user change them, and applies them on "OK". It writes nothing to the
// settings store: the main form's "OK" stores what it applied. The display's
// "Desktop Resolution", the sound ticks and the sound volume take effect at
// once, also when the dialog is cancelled afterwards.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "gl/CustomOpenGL.h"
#include "platform/Messages.h"
#include "ui/SkinControls.h"

namespace calidor {

class TGLClock;
class TGLScreenSaver;
class TMainScene;
class TSceneSoundList;
class TSceneTextureList;

// How a modal dialog ended.
enum class TModalResult { mrNone, mrOk, mrCancel };

// The controls the keyboard works, in the order Tab visits them.
enum class TAdvancedControl {
    acDepth, acResolution, acDesktop, acMonitors, acRenderer, acTextures, acQuality, acWaitSync, acFPS,
    acMouseMove, acRunAsProg, acMonitorOff, acPowerOff, acFixedFPS,
    acClockMode, acColor, acBlinkingDots,
    acSounds, acVolume, acScene, acOk, acCancel
};

class TFormAdvancedSettings {
public:
    static constexpr int ClientWidth = 437, ClientHeight = 409;
    static constexpr const char* Caption = "Advanced Settings";
    // The item lists; an item's index is the value it stands for.
    static constexpr std::array<const char*, 2> RendererItems = {"OpenGL", "DirectX"};
    static constexpr std::array<const char*, 3> TextureItems = {"Compressed", "True Color (32 bit)",
                                                                "High Color (16 bit)"};
    static constexpr std::array<const char*, 3> QualityItems = {"High", "Normal", "Low"};
    static constexpr std::array<const char*, 16> PowerTimeItems = {
        "None",    "1 min.",  "2 min.",  "3 min.",  "5 min.", "10 min.", "15 min.", "20 min.",
        "25 min.", "30 min.", "45 min.", "1 hour", "2 hour", "3 hour",  "4 hour",  "5 hour"};
    static constexpr std::array<const char*, 3> ClockModeItems = {"None", "24-Hour", "12-Hour"};
    // The scene objects the clock, texture and sound controls edit.
    static constexpr const char* ClockPath = "GLClock";
    static constexpr const char* TexturesPath = "Textures";
    static constexpr const char* SoundsPath = "Sounds";

    // Fills the controls from the host (its display, window, context and
    // settings) and the scene (null: none), with `sceneIndex` the built-in
    // scene chosen. Values outside a list select its nearest item.
    TFormAdvancedSettings(TGLScreenSaver& host, TMainScene* scene, int32_t sceneIndex);
    ~TFormAdvancedSettings();
    TFormAdvancedSettings(const TFormAdvancedSettings&) = delete;
    TFormAdvancedSettings& operator=(const TFormAdvancedSettings&) = delete;

    // --- Controls ---
    TComboBox ComboBoxDepth, ComboBoxResolution, ComboBoxMultiMonitors, ComboBoxRenderer, ComboBoxTextures,
        ComboBoxQuality, ComboBoxMonitorOff, ComboBoxPowerOff, ComboBoxClockMode, ComboBoxScene;
    bool CheckBoxDesktop = false, CheckBoxWaitSync = false, CheckBoxFPS = false, CheckBoxMouseMove = false,
         CheckBoxRunAsProg = false, CheckBoxFixedFPS = false, CheckBoxBlinkingDots = false;
    unsigned ShapeColor = 0;  // the clock colour's swatch: its colour without alpha (red in the low byte)
    TCheckListBox CheckListBoxSounds;
    TTrackBar TrackBarSoundVolume{0, 100, 0, 5, 5};
    std::string LabelSoundVolume, LabelVolume;

    // Whether the scene has what the clock, texture and sound controls edit
    // (they are disabled otherwise).
    bool HasClock() const { return FClock != nullptr; }
    bool HasTextures() const { return FTextures != nullptr; }
    bool HasSounds() const { return FSounds != nullptr; }
    // The depth and size lists work only without "Desktop Resolution".
    bool ModeListsEnabled() const { return !CheckBoxDesktop; }

    // --- Change handlers ---
    void DepthChanged();
    void ResolutionChanged();
    void DesktopClicked();
    // The swatch was clicked: the colour chooser opens with its colour.
    void OpenColorChooser();
    // The colour chooser was accepted with this colour (red in the low byte).
    void ColorChosen(unsigned color);
    void SoundVolumeChanged();
    void SoundsChecked();
    void SoundSelected();

    // The renderer "OK" sets: the chosen one with "Primary Monitor", OpenGL
    // with any other monitor entry; none when the list shows no renderer.
    std::optional<TRenderMode> ChosenRenderMode() const;
    // Applies every value to the host and the scene ("OK"). The built-in
    // scene chosen is the caller's to apply (ComboBoxScene).
    void Apply();

    // --- The window ---
    // Shows the dialog's window on top of everything, centred on the
    // owner's bounds, in the owner's look.
    void Show(platform::WindowHandle owner, const TRect& ownerBounds, const TDialogLook& look);
    // Paints the window when something changed; acts on its buttons.
    void PaintControls();
    // "OK" or "Cancel" closed it (mrNone while it is open).
    TModalResult ModalResult() const { return FModalResult; }
    platform::WindowHandle Handle() const { return FHandle; }
    // A key pressed in the dialog: Tab (with Shift, backwards) moves the
    // keyboard on; the focused control takes the others; Return is "OK" and
    // Escape "Cancel". While the colour chooser is open it has the keys, and
    // Escape closes it. True when the key was used.
    bool KeyDown(uint32_t key);
    TAdvancedControl FocusedControl() const { return FFocus; }
    bool ColorChooserOpen() const { return FChooserOpen; }
    intptr_t WndProc(const platform::Message& msg);

private:
    void FillSoundLabels();
    bool ControlEnabled(TAdvancedControl control) const;
    void DrawControls();
    void DrawColorChooser();
    void Invalidate(int frames = 6) { FPainter.Invalidate(frames); }

    TGLScreenSaver& FHost;
    TGLClock* FClock = nullptr;
    TSceneTextureList* FTextures = nullptr;
    TSceneSoundList* FSounds = nullptr;  // null once "OK" detached it
    TMainScene* FScene = nullptr;
    int32_t FMonitorCount = 1;

    platform::WindowHandle FHandle = 0;
    TDialogPainter FPainter;
    TDialogLook FLook;
    TModalResult FModalResult = TModalResult::mrNone;
    TAdvancedControl FFocus = TAdvancedControl::acDepth;
    bool FFocusShown = false;
    bool FChooserOpen = false;
    unsigned FChooserRGB = 0;  // the colour being chosen (0xRRGGBB)
    bool FListOpen = false;    // a drop-down list is open: it has the keys
};

}  // namespace calidor
