// TFormSettings, the program's main form: it owns the screen-saver host, the
// display controller, the output window, the scene and the flame; it loads
// the scene at the start, feeds the flame into the scene's flame texture and
// draws the scene every frame; and when it shows (as a program or as the
// settings dialog) it is the live preview with the flame controls.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Application.h"
#include "app/DisplayControl.h"
#include "app/GLScreenSaver.h"
#include "app/GLWindow.h"
#include "ui/SkinControls.h"

namespace calidor {

class TFlame2D;
class TFormAdvancedSettings;
class TFormSceneHost;
class TMainScene;
class TSceneTexture;
class TSceneTextureList;

// The form's stored values (plain names).
inline constexpr const char* kFlameWidthName = "FlameWidth";
inline constexpr const char* kFlameDecayName = "FlameDecay";
inline constexpr const char* kBurningRateName = "BurningRate";
inline constexpr const char* kSwapPalBytesName = "EnableSwapPalBytes";
inline constexpr const char* kFlameColorIndexName = "FlameColorIndex";
// The built-in scene shown (an index of BuiltInScenes), and a scene file of
// the user's own shown instead ("" for none).
inline constexpr const char* kSceneName = "Scene";
inline constexpr const char* kSceneFileName = "SceneFile";

// The scenes the program carries, in the order the advanced dialog lists them.
struct TBuiltInScene {
    const char* Caption;
    const char* FileName;
};
inline constexpr TBuiltInScene BuiltInScenes[] = {{"Fireplace", "firedemo.gsc"}, {"Campfire", "campfire.gsc"}};
inline constexpr int32_t BuiltInSceneCount = int32_t(std::size(BuiltInScenes));

// The flame width in cells for a position of the width track bar (50..100 %),
// and the position that shows a width (kept within the bar by the bar).
int32_t FlameWidthOfPosition(int32_t position);
int32_t PositionOfFlameWidth(int32_t width);

// The form's buttons; one click handler acts by the button.
enum class TFormButton { fbPreview, fbOk, fbCancel, fbDefaultScreensaver, fbAdvanced };

// The controls the keyboard works, in the order Tab visits them.
enum class TFormControl { fcFlameDecay, fcBurningRate, fcFlameColor, fcFlameWidth };

class TFormSettings : public IMainForm {
public:
    // Control places (client pixels), as the form lays them out.
    static constexpr int ClientWidth = 950, ClientHeight = 504;
    static constexpr TBounds PanelPreview{4, 4, 640, 360};
    static constexpr TBounds PreviewWindow{5, 5, 638, 358};  // the panel's inside
    static constexpr const char* AdvancedText =
        "Click on the Advanced Button to adjust the full screen mode, multi-monitors, graphics, sound, power "
        "management and clock...";
    static constexpr const char* DefaultScreensaverHint =
        "Click here to set the screensaver as your default screensaver and open the properties dialog";
    // The flame colours in list order; item i is the flame's scheme i + 3.
    static constexpr std::array<const char*, 3> FlameColors = {"Red Color", "Orange Color", "Yellow Color"};

    // Makes the form's window (hidden), the flame, the display controller,
    // the output window and the host, and runs the host's set-up for the run
    // mode. Becomes the application's main form.
    TFormSettings(TApplication& application, TSaverStart start,
                  platform::TimeSource& clock = platform::SystemTimeSource(),
                  TSaverServices services = TSaverServices::System());
    ~TFormSettings() override;

    // --- IMainForm ---
    void Close() override;
    void Show() override;
    void Hide() override;
    platform::WindowHandle Handle() const override { return FHandle; }
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;
    TRect Bounds() const override;
    void SetBounds(const TRect& bounds) override;
    bool HasParent() const override { return false; }
    void ClearEvents() override;

    // --- Components ---
    TGLScreenSaver& GLScreenSaver() { return *FHost; }
    TGLDisplay& GLDisplay() { return *FDisplay; }
    TGLWindow& GLWindow() { return *FWindow; }
    // The flame and the scene; nullptr once the application has stopped
    // (the scene also before it started).
    TFlame2D* Flame() { return FFlame.get(); }
    TMainScene* Scene() { return FScene.get(); }
    // The scene's "Textures" and "Textures/FLAMEA.jpg", when it has them.
    TSceneTextureList* Textures() { return FTextures; }
    TSceneTexture* FlameTexture() { return FFlameTexture; }

    // --- State ---
    int32_t FlameColorIndex = 0;
    // The built-in scene chosen (shown unless a scene file of the user's own is).
    int32_t SceneIndex() const { return FSceneIndex; }
    // The user's scene file being shown, "" while a built-in scene is.
    const std::string& UserSceneFile() const { return FUserSceneFile; }
    bool ControlsReady() const { return FControlsReady; }
    // The control that has the keyboard, and whether its frame shows: as on
    // Windows, only once the keyboard has been used.
    TFormControl FocusedControl() const { return FFocus; }
    bool FocusShown() const { return FFocusShown; }
    // The advanced dialog while it is open (the form is disabled meanwhile).
    TFormAdvancedSettings* AdvancedSettings() { return FAdvanced.get(); }
    // The look the advanced dialog takes over, recorded when the form shows.
    const TDialogLook& Look() const { return FLook; }
    const std::string& Caption() const { return FCaption; }
    bool Closed() const { return FClosed; }

    // --- Controls ---
    TTrackBar TrackBarFlameDecay{1, 5, 3};
    TTrackBar TrackBarBurningRate{1, 10, 1};
    TTrackBar TrackBarFlameWidth{50, 100, 75, 5};
    TComboBox ComboBoxFlameColor;
    std::string LabelFlameDecay, LabelBurningRate, LabelFlameWidth;

    // --- Operations ---
    void SetFlameColor(int32_t index);
    // The scene the settings name: the user's scene file when one is set and
    // can be shown (else a message says why not), or the chosen built-in one;
    // then every setting.
    void LoadScene();
    // Shows another built-in scene (when the user's own is not shown). The
    // scene's settings as they stand (not yet stored) go with the new scene.
    void SetSceneIndex(int32_t index);
    void LoadFormOptions();
    void SaveFormOptions();
    void InitControls();
    void UpdateFlame(float deltaTime);
    void RenderScene(float deltaTime);
    // The change handlers of the controls (they act only while ControlsReady).
    void FlameColorChanged();
    void FlameWidthChanged();
    void FlameDecayChanged();
    void BurningRateChanged();
    void ButtonClick(TFormButton button);
    // A key pressed in the form: Tab (with Shift, backwards) moves the
    // keyboard on; the focused track bar or colour list takes the others.
    // True when the key was used.
    bool KeyDown(uint32_t key);

    // The form's window procedure.
    intptr_t WndProc(const platform::Message& msg);
    // Paints the controls when something changed (called once per idle pass).
    void PaintControls();

private:
    // The flame, the display controller, the output window and the host,
    // whose set-up starts the run mode.
    void CreateComponents(TSaverStart start, platform::TimeSource& clock, TSaverServices services);
    // Frees the components and the window (the destructor's work).
    void Release();
    void SetCaption(const std::string& caption);
    void WireHandlers();
    void StartOpenGL();
    void FreeScene();
    // Builds the scene from the user's scene file, or the chosen built-in
    // one when `userFile` is empty. A user's scene that cannot be read, or
    // names files its folder lacks, raises calidor::Error.
    void BuildScene(const std::string& userFile);
    // The user's scene cannot be shown: says why and shows the built-in one.
    void FallBackFromUserScene(const std::string& reason);
    // The scene's settings from the store (plain names).
    void LoadSceneSettings();
    // "Advanced...": the advanced dialog opens over the disabled form.
    void OpenAdvancedSettings();
    // The dialog was closed: its values apply on "OK"; the form works again.
    void CloseAdvancedSettings();
    void DrawControls();
    bool Visible() const;
    void Invalidate(int frames = 6) { FPainter.Invalidate(frames); }

    TApplication& FApplication;
    platform::WindowHandle FHandle = 0;
    std::string FCaption;
    std::unique_ptr<TFlame2D> FFlame;
    std::unique_ptr<TGLDisplay> FDisplay;
    std::unique_ptr<TGLWindow> FWindow;
    std::unique_ptr<TGLScreenSaver> FHost;
    std::unique_ptr<TFormSceneHost> FSceneHost;
    std::unique_ptr<TMainScene> FScene;
    TSceneTextureList* FTextures = nullptr;
    TSceneTexture* FFlameTexture = nullptr;
    TDialogPainter FPainter;
    std::unique_ptr<TFormAdvancedSettings> FAdvanced;
    int32_t FSceneIndex = 0;
    std::string FUserSceneFile;
    bool FUserSceneChecked = false;  // its first frame has asked for its files
    bool FControlsReady = false;
    bool FClosed = false;
    bool FEventsCleared = false;
    std::optional<TFormButton> FPendingClick;  // clicked during the frame being drawn
    std::optional<TFormButton> FPendingKey;    // Return or Escape, acted on in the next frame
    TFormControl FFocus = TFormControl::fcFlameDecay;
    bool FFocusShown = false;
    bool FListOpen = false;  // a drop-down list is open: it has the keys
    TDialogLook FLook;
};

}  // namespace calidor
