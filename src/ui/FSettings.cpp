// TFormSettings (see FSettings.h).
#include "ui/FSettings.h"

#include <imgui.h>

#include <algorithm>
#include <map>
#include <utility>

#include "assets/ResourceFile.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "fire/FlameClasses.h"
#include "gl/CustomOpenGL.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "scene/MainScene.h"
#include "scene/SceneHost.h"
#include "scene/SceneTextures.h"
#include "sound/SoundClasses.h"
#include "ui/FAdvancedSettings.h"

namespace calidor {

using namespace platform;

namespace {

// The first colour scheme of the list.
constexpr int32_t kFirstFlameScheme = 3;

// The scene, read from the archive linked into the program.
constexpr const char* kScenePath = ".\\Scenes\\";
constexpr const char* kArchiveName = "data.rfa";
constexpr const char* kTexturesPath = "Textures";
constexpr const char* kFlameTexturePath = "Textures/FLAMEA.jpg";


// System commands the form does not act on: it closes only through its
// buttons, and the system neither starts a screen saver nor switches the
// monitor off over it.
constexpr uintptr_t kIgnoredCommands[] = {SC_CLOSE, SC_SCREENSAVE, SC_MONITORPOWER};

// --- Layout (client pixels; controls inside a group are placed relative to it) ---
constexpr TBounds kGroupDecay{650, 7, 295, 78};
constexpr TBounds kTrackDecay{8, 38, 278, 21};
constexpr TBounds kGroupRate{650, 92, 295, 81};
constexpr TBounds kTrackRate{8, 38, 278, 21};
constexpr TBounds kGroupColor{650, 180, 295, 101};
constexpr TBounds kComboColor{8, 31, 278, 22};
constexpr TBounds kGroupAdvanced{652, 292, 293, 169};
constexpr TBounds kAdvancedText{40, 31, 221, 54};
constexpr TBounds kButtonAdvanced{192, 130, 84, 25};
constexpr TBounds kGroupWidth{6, 372, 639, 89};
constexpr TBounds kTrackWidth{8, 34, 621, 21};
constexpr TBounds kButtonPreview{8, 472, 80, 25};
constexpr TBounds kButtonDefault{425, 472, 126, 25};
constexpr TBounds kButtonOk{768, 472, 80, 25};
constexpr TBounds kButtonCancel{854, 472, 80, 25};

// Where each control the keyboard works lies, in TFormControl's order.
constexpr TBounds kKeyboardControls[] = {kTrackDecay.Offset(kGroupDecay), kTrackRate.Offset(kGroupRate),
                                         kComboColor.Offset(kGroupColor), kTrackWidth.Offset(kGroupWidth)};

// Labels of a track bar: the two ends and the value above its middle.
void TrackBarLabels(const TBounds& track, const TBounds& group, const std::string& low, const std::string& high,
                    const std::string& value) {
    TBounds at = track.Offset(group);
    int y = at.Top - 18;
    Label(low, at.Left + 2, y);
    Label(value, at.Left + at.Width / 2, y, 1);
    Label(high, at.Left + at.Width - 2, y, 2);
}

}  // namespace

// The host as the scene sees it: its context, viewport and settings store,
// whose stored texts that are no numbers read as the defaults (the log says
// so), so that no scene setting stops a start. The store can take a scene's
// settings into memory (Carry): read back first, they go with the scene that
// replaces it, and reach the store when the user accepts the settings.
class TFormSceneHost : public ISceneHost {
public:
    explicit TFormSceneHost(TGLScreenSaver& host) : host_(host) {}
    TCustomOpenGL* Context() const override { return &host_.OpenGL(); }
    TDefViewport* DefaultViewport() const override { return &host_.Viewport(); }
    std::string ReadOptionString(const std::string& name, const std::string& defaultValue) override {
        auto carried = carried_.find(name);
        return carried != carried_.end() ? carried->second : host_.ReadOptionString(name, defaultValue);
    }
    bool ReadOptionBool(const std::string& name, bool defaultValue) override {
        auto carried = carried_.find(name);
        return carried != carried_.end() ? StrToBool(carried->second) : host_.LoadOptionBool(name, defaultValue);
    }
    int32_t ReadOptionInteger(const std::string& name, int32_t defaultValue) override {
        auto carried = carried_.find(name);
        return carried != carried_.end() ? StrToInt(carried->second) : host_.LoadOptionInteger(name, defaultValue);
    }
    void WriteOptionString(const std::string& name, const std::string& value) override {
        if (carrying_) carried_[name] = value;
        else host_.WriteOptionString(name, value);
    }
    void WriteOptionBool(const std::string& name, bool value) override {
        if (carrying_) carried_[name] = value ? "-1" : "0";
        else host_.WriteOptionBool(name, value);
    }
    void WriteOptionInteger(const std::string& name, int32_t value) override {
        if (carrying_) carried_[name] = IntToStr(value);
        else host_.WriteOptionInteger(name, value);
    }

    void LogIgnoredOption(const std::string& name, const std::string& stored, const std::string& used) override {
        host_.LogIgnoredOption(name, stored, used);
    }

    void Carry(TMainScene& scene) {
        carrying_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{carrying_};
        scene.SaveSettings();
    }
    void StoreCarried() {
        for (const auto& [name, value] : carried_) host_.WriteOptionString(name, value);
        carried_.clear();
    }

private:
    TGLScreenSaver& host_;
    std::map<std::string, std::string> carried_;
    bool carrying_ = false;
};

int32_t FlameWidthOfPosition(int32_t position) { return (position - 50) * 100 / 50 + 120; }

int32_t PositionOfFlameWidth(int32_t width) { return (width - 120) * 50 / 100 + 50; }

// --- Life ---

TFormSettings::TFormSettings(TApplication& application, TSaverStart start, platform::TimeSource& clock,
                             TSaverServices services)
    : FApplication(application) {
    // The scene names classes of the libraries beside the scene's own.
    RegisterSoundClasses();
    WindowOptions options;
    options.title = "Calidor";
    options.bounds = {0, 0, ClientWidth, ClientHeight};
    options.centered = true;
    options.visible = false;
    options.resizable = false;
    FHandle = CreateTopLevelWindow(options);
    FCaption = options.title;
    SetWindowProc(FHandle, [this](const platform::Message& msg) { return WndProc(msg); });
    try {
        CreateComponents(std::move(start), clock, std::move(services));
    } catch (...) {
        // A start that fails (a command line the host refuses) leaves no
        // window whose procedure would call this form after it is gone.
        Release();
        throw;
    }
}

void TFormSettings::CreateComponents(TSaverStart start, platform::TimeSource& clock, TSaverServices services) {
    TApplication& application = FApplication;
    FApplication.MainForm = this;

    FFlame = std::make_unique<TFlame2D>();
    FFlame->SetAlphaEnabled(true);

    FDisplay = std::make_unique<TGLDisplay>(SystemVideoModes());
    FDisplay->SetDesktopOnly(false);
    FDisplay->SetFullScreenMode(TScreenMode(640, 480, 16));

    FWindow = std::make_unique<TGLWindow>();
    FWindow->SetParent(FHandle);
    FWindow->SetBounds(PreviewWindow.Left, PreviewWindow.Top, PreviewWindow.Width, PreviewWindow.Height);

    FHost = std::make_unique<TGLScreenSaver>(application, this, std::move(start), clock, std::move(services));
    TGLScreenSaver& host = *FHost;
    FSceneHost = std::make_unique<TFormSceneHost>(host);
    host.Title = "Calidor";
    host.Company = "Quenwick Software";
    host.MajorVersion = "1";
    host.MinorVersion = "0";
    host.SetLogFile(false);
    host.Debug = false;
    host.SetDisplay(FDisplay.get());
    host.SetWindow(FWindow.get());
    host.Active = true;
    host.SetSuspendEnabled(false);
    host.SetNeedDisplay(false);
    host.SetNeedSystem(false);
    host.MouseMoveExit = false;
    host.RunAsProgram = false;
    TDefViewport& viewport = host.Viewport();
    viewport.ClearMode = cmColor | cmDepth;
    viewport.Camera.Position.SetVector({0, 105, 240});
    viewport.Camera.Direction.SetVector({0, 0, -1});
    viewport.Camera.Up.SetVector({0, 1, 0});
    viewport.FOV = 39;
    viewport.NearDepth = 100;
    viewport.FarDepth = 10000;
    viewport.Perspective = true;
    viewport.Enabled = true;
    viewport.Cleared = true;
    viewport.Stretch = true;
    viewport.WideScreen = false;

    WireHandlers();
    // The components have loaded: the display lists its modes, then the host
    // sets the run mode up.
    FDisplay->Loaded();
    host.Setup();
}

TFormSettings::~TFormSettings() { Release(); }

void TFormSettings::Release() {
    FAdvanced.reset();  // it edits the host and the scene
    if (FHost) FHost->Stop();
    FreeScene();  // before the rendering context's lists go with the host
    FHost.reset();
    FWindow.reset();
    FDisplay.reset();
    FPainter.Release();
    if (FApplication.MainForm == this) FApplication.MainForm = nullptr;
    if (FHandle != 0) DestroyWindow(FHandle);
}

void TFormSettings::WireHandlers() {
    TGLScreenSaver& host = *FHost;
    host.OnStart = [this] { LoadScene(); };
    host.OnStop = [this] {
        FAdvanced.reset();
        FFlame.reset();
        FreeScene();
    };
    host.OnLoadOptions = [this] { LoadFormOptions(); };
    host.OnSaveOptions = [this] { SaveFormOptions(); };
    host.OnStartOpenGL = [this] { StartOpenGL(); };
    host.OnUpdate = [this](float deltaTime) { UpdateFlame(deltaTime); };
    host.OnRender = [this](float deltaTime, bool) { RenderScene(deltaTime); };
    host.OnIdle = [this](bool&) { PaintControls(); };
    host.OnFPSChanged = [this] {
        if (FScene) FScene->SetFPS(FHost->FPS());
    };
}

// --- IMainForm ---

void TFormSettings::Close() {
    if (FClosed) return;
    FClosed = true;
    Hide();
    FApplication.Terminate();  // closing the main form ends the program
}

void TFormSettings::Show() {
    if (FEventsCleared || FHandle == 0) return;
    TSaverMode mode = FHost->SaverMode();
    if (mode == TSaverMode::ssProgram || mode == TSaverMode::ssConfigure) FHost->CenterMainForm();
    FLook = SkinLook();
    ShowWindow(FHandle, true);
    Invalidate();
}

void TFormSettings::Hide() {
    if (FHandle != 0) ShowWindow(FHandle, false);
}

bool TFormSettings::Enabled() const { return FHandle != 0 && IsWindowEnabled(FHandle); }

void TFormSettings::SetEnabled(bool enabled) {
    if (FHandle != 0) EnableWindow(FHandle, enabled);
    Invalidate();
}

TRect TFormSettings::Bounds() const {
    WindowBounds b = GetWindowBounds(FHandle);
    return {b.left, b.top, b.width, b.height};
}

void TFormSettings::SetBounds(const TRect& r) { SetWindowBounds(FHandle, {r.Left, r.Top, r.Width, r.Height}); }

void TFormSettings::ClearEvents() { FEventsCleared = true; }

bool TFormSettings::Visible() const { return FHandle != 0 && IsWindowVisible(FHandle); }

void TFormSettings::SetCaption(const std::string& caption) {
    FCaption = caption;
    if (FHandle != 0) SetWindowTitle(FHandle, caption);
}

// --- Settings ---

void TFormSettings::SetFlameColor(int32_t index) {
    if (FFlame) FFlame->SetColorScheme(uint32_t(index + kFirstFlameScheme));
    FlameColorIndex = index;
}

void TFormSettings::LoadScene() {
    WaitCursor busy;
    std::string userFile;
    {
        // The form's own values, by their plain names, before the host's loading.
        TGLScreenSaver& host = *FHost;
        const bool encoded = std::exchange(host.EncodedNames, false);
        FSceneIndex = host.LoadOptionInteger(kSceneName, 0, 0, BuiltInSceneCount - 1);
        userFile = Trim(host.ReadOptionString(kSceneFileName, ""));
        host.EncodedNames = encoded;
    }
    FreeScene();
    if (!userFile.empty()) {
        try {
            BuildScene(userFile);
        } catch (const std::exception& e) {
            FreeScene();
            FUserSceneFile = userFile;
            FallBackFromUserScene(e.what());
        }
    }
    if (!FScene) BuildScene("");
    FHost->LoadOptions();
}

void TFormSettings::BuildScene(const std::string& userFile) {
    FreeScene();
    TResourceFileReader& reader = ResourceFileReader();
    auto scene = std::make_unique<TMainScene>();
    scene->Application = FSceneHost.get();
    scene->SourceMode = smReader;
    if (userFile.empty()) {
        reader.SetPath(kScenePath);
        reader.SourceKind = skArchiveResource;
        reader.ArchiveName = kArchiveName;
        // In the scene files' own spelling, whose file-name part the archive finds.
        scene->Path = SceneFileName(FHost->AppPath);
        scene->SourceName = BuiltInScenes[FSceneIndex].FileName;
    } else {
        // The folder holds the scene file and every file it names.
        const std::string file = SceneFileName(userFile);
        reader.SetPath(ExtractFilePath(file));
        reader.SourceKind = skSceneFolder;
        reader.ClearMisses();
        if (!reader.CreateStream(file)) throw calidor::Error("there is no such file");
        reader.CloseStream();
        scene->Path = ExtractFilePath(file);
        scene->SourceName = ExtractFileName(file);
    }
    scene->LoadFromSource();
    if (!userFile.empty() && !reader.Misses().empty()) throw calidor::Error("its folder lacks " + reader.Misses().front());
    FScene = std::move(scene);
    FUserSceneFile = userFile;
    FUserSceneChecked = userFile.empty();
    FTextures = dynamic_cast<TSceneTextureList*>(FScene->FindObject(kTexturesPath));
    FFlameTexture = dynamic_cast<TSceneTexture*>(FScene->FindObject(kFlameTexturePath));
}

void TFormSettings::FallBackFromUserScene(const std::string& reason) {
    ShowMessageBox(FHost->Title,
                   "The scene file \"" + FUserSceneFile + "\" cannot be shown: " + reason + ".\nThe built-in " +
                       LowerCase(BuiltInScenes[FSceneIndex].Caption) + " is shown instead.",
                   MessageBoxIcon::Warning);
    BuildScene("");
}

void TFormSettings::SetSceneIndex(int32_t index) {
    index = std::clamp(index, 0, BuiltInSceneCount - 1);
    if (index == FSceneIndex || !FUserSceneFile.empty() || !FScene) {
        FSceneIndex = index;
        return;
    }
    FSceneHost->Carry(*FScene);
    FSceneIndex = index;
    BuildScene("");
    LoadSceneSettings();
}

void TFormSettings::LoadSceneSettings() {
    TGLScreenSaver& host = *FHost;
    host.EncodedNames = false;
    host.SetRetryOptions(false);
    if (FScene) FScene->LoadSettings();
}

void TFormSettings::FreeScene() {
    FTextures = nullptr;
    FFlameTexture = nullptr;
    FScene.reset();
}

void TFormSettings::LoadFormOptions() {
    TGLScreenSaver& host = *FHost;
    LoadSceneSettings();
    if (!FFlame) return;
    // Each value within its control's range; the width may also reach the
    // widest the flame burns (its first width, stored by an OK while the
    // width bar was never moved).
    FFlame->SetFlameWidth(host.LoadOptionInteger(kFlameWidthName, FFlame->FlameWidth(),
                                                 FlameWidthOfPosition(TrackBarFlameWidth.Min), FFlame->Width() - 2));
    FFlame->FlameDecay = host.LoadOptionInteger(kFlameDecayName, FFlame->FlameDecay, TrackBarFlameDecay.Min,
                                                TrackBarFlameDecay.Max);
    FFlame->SetBurningRate(host.LoadOptionInteger(kBurningRateName, FFlame->GetBurningRate(),
                                                  TrackBarBurningRate.Min, TrackBarBurningRate.Max));
    FFlame->SwapPalBytes = host.LoadOptionBool(kSwapPalBytesName, FFlame->SwapPalBytes);
    // Last, so that the palette is built with the swap in force.
    SetFlameColor(host.LoadOptionInteger(kFlameColorIndexName, FlameColorIndex, 0, int32_t(FlameColors.size()) - 1));
}

void TFormSettings::SaveFormOptions() {
    TGLScreenSaver& host = *FHost;
    host.EncodedNames = false;
    host.SetRetryOptions(false);
    // What the user left in scenes shown before this one, then this scene's.
    FSceneHost->StoreCarried();
    if (FScene) FScene->SaveSettings();
    host.WriteOptionInteger(kSceneName, FSceneIndex);
    if (!FFlame) return;
    host.WriteOptionInteger(kFlameWidthName, FFlame->FlameWidth());
    host.WriteOptionInteger(kFlameDecayName, FFlame->FlameDecay);
    host.WriteOptionInteger(kBurningRateName, FFlame->GetBurningRate());
    host.WriteOptionInteger(kFlameColorIndexName, FlameColorIndex);
}

// --- Controls ---

void TFormSettings::InitControls() {
    FControlsReady = false;
    SetEnabled(false);
    struct Ready {  // the controls work again however this ends
        TFormSettings& form;
        ~Ready() {
            form.FControlsReady = true;
            form.SetEnabled(true);
        }
    } ready{*this};
    SetCaption(FHost->Title + " v" + FHost->VersionText());
    ComboBoxFlameColor.Items.assign(FlameColors.begin(), FlameColors.end());
    ComboBoxFlameColor.ItemIndex = FlameColorIndex >= 0 && FlameColorIndex < int(FlameColors.size()) ? FlameColorIndex
                                                                                                     : -1;
    if (FFlame) {
        TrackBarFlameWidth.SetPosition(PositionOfFlameWidth(FFlame->FlameWidth()));
        TrackBarFlameDecay.SetPosition(FFlame->FlameDecay);
        TrackBarBurningRate.SetPosition(FFlame->GetBurningRate());
    }
    LabelFlameWidth = IntToStr(TrackBarFlameWidth.Position()) + "%";
    LabelFlameDecay = IntToStr(TrackBarFlameDecay.Position());
    LabelBurningRate = IntToStr(TrackBarBurningRate.Position());
}

void TFormSettings::FlameColorChanged() {
    if (!FControlsReady) return;
    SetFlameColor(ComboBoxFlameColor.ItemIndex);
}

void TFormSettings::FlameWidthChanged() {
    if (!FControlsReady) return;
    int32_t position = TrackBarFlameWidth.Position();
    // Setting the width clears the field: the fire grows again from its base.
    if (FFlame) FFlame->SetFlameWidth(FlameWidthOfPosition(position));
    LabelFlameWidth = IntToStr(position) + "%";
}

void TFormSettings::FlameDecayChanged() {
    if (!FControlsReady) return;
    if (FFlame) FFlame->FlameDecay = TrackBarFlameDecay.Position();
    LabelFlameDecay = IntToStr(TrackBarFlameDecay.Position());
}

void TFormSettings::BurningRateChanged() {
    if (!FControlsReady) return;
    if (FFlame) FFlame->SetBurningRate(TrackBarBurningRate.Position());
    LabelBurningRate = IntToStr(TrackBarBurningRate.Position());
}

bool TFormSettings::KeyDown(uint32_t key) {
    if (!FControlsReady || !Enabled() || FListOpen) return false;
    constexpr int count = int(std::size(kKeyboardControls));
    if (key == VK_TAB) {
        const int step = IsKeyDown(VK_SHIFT) ? count - 1 : 1;
        FFocus = TFormControl((int(FFocus) + step) % count);
        FFocusShown = true;
        return true;
    }
    // Each control, in TFormControl's order, and its change handler.
    TTrackBar* const bars[] = {&TrackBarFlameDecay, &TrackBarBurningRate, nullptr, &TrackBarFlameWidth};
    static constexpr void (TFormSettings::*kChanged[])() = {&TFormSettings::FlameDecayChanged,
                                                            &TFormSettings::BurningRateChanged,
                                                            &TFormSettings::FlameColorChanged,
                                                            &TFormSettings::FlameWidthChanged};
    const size_t at = size_t(FFocus);
    const bool moved = bars[at] ? bars[at]->HandleKey(key) : ComboBoxFlameColor.HandleKey(key);
    if (moved) (this->*kChanged[at])();
    FFocusShown |= moved;
    return moved;
}

void TFormSettings::ButtonClick(TFormButton button) {
    switch (button) {
    case TFormButton::fbPreview:
        FDisplay->SetFullScreen(true);
        break;
    case TFormButton::fbOk:
        try {
            FHost->SaveOptions();
        } catch (const std::exception& e) {
            // Nothing is lost: the form stays open with the user's choices.
            ShowMessageBox(FHost->Title, e.what(), MessageBoxIcon::Error);
            return;
        }
        Close();
        break;
    case TFormButton::fbCancel:
        Close();
        break;
    case TFormButton::fbDefaultScreensaver:
        try {
            FHost->InstallAsDefault();
        } catch (const std::exception& e) {
            ShowMessageBox(FHost->Title, e.what(), MessageBoxIcon::Error);
            return;
        }
        Close();
        break;
    case TFormButton::fbAdvanced:
        OpenAdvancedSettings();
        break;
    }
}

void TFormSettings::OpenAdvancedSettings() {
    if (FAdvanced) return;
    FAdvanced = std::make_unique<TFormAdvancedSettings>(*FHost, FScene.get(), FSceneIndex);
    SetEnabled(false);
    try {
        FAdvanced->Show(FHandle, Bounds(), FLook);
    } catch (...) {
        FAdvanced.reset();
        SetEnabled(true);
        throw;
    }
}

void TFormSettings::CloseAdvancedSettings() {
    std::unique_ptr<TFormAdvancedSettings> dialog = std::move(FAdvanced);
    struct Enable {  // the form works again however this ends
        TFormSettings& form;
        ~Enable() { form.SetEnabled(true); }
    } enable{*this};
    if (dialog->ModalResult() != TModalResult::mrOk) return;
    dialog->Apply();
    SetSceneIndex(dialog->ComboBoxScene.ItemIndex);
}

// --- OpenGL ---

void TFormSettings::StartOpenGL() {
    TSaverMode mode = FHost->SaverMode();
    if (!FHost->FullScreen() && (mode == TSaverMode::ssProgram || mode == TSaverMode::ssConfigure)) InitControls();
}

void TFormSettings::UpdateFlame(float deltaTime) {
    if (!FFlame) return;
    FFlame->Advance(deltaTime);
    // Nothing is copied before the scene made the texture (its first frame),
    // and a picture the texture holds already is neither copied nor sent again.
    TGLTexture* texture = FFlameTexture ? FFlameTexture->GLTexture() : nullptr;
    if (!texture) return;
    const bool dithered = FTextures && FTextures->ColorBit() == cbBit16;
    const uint64_t picture = FFlame->Revision() * 2 + (dithered ? 1 : 0);
    if (texture->ContentTag == picture) return;
    FFlame->CopyToTexture(texture, dithered);
    texture->ContentTag = picture;
}

void TFormSettings::RenderScene(float deltaTime) {
    TCustomOpenGL& gl = FHost->OpenGL();
    gl.SetCullFace(true);
    gl.SetLighting(true);
    gl.SetDepthTest(true);
    if (!FScene) return;
    if (FUserSceneChecked) {
        FScene->Frame(deltaTime);
        return;
    }
    // The user's scene reads most of its files when it first draws them.
    try {
        FScene->Frame(deltaTime);
        FUserSceneChecked = true;
        if (!ResourceFileReader().Misses().empty())
            throw calidor::Error("its folder lacks " + ResourceFileReader().Misses().front());
    } catch (const std::exception& e) {
        FallBackFromUserScene(e.what());
        LoadSceneSettings();
    }
}

// --- The window ---

intptr_t TFormSettings::WndProc(const platform::Message& msg) {
    switch (msg.message) {
    case WM_SYSCOMMAND:
        for (uintptr_t command : kIgnoredCommands)
            if ((msg.wParam & 0xFFF0) == command) return 0;
        return DefWindowProc(msg);
    case WM_CLOSE:
        // The window manager's close button: as "Cancel", unless the
        // advanced dialog is open over the form.
        if (!FAdvanced) ButtonClick(TFormButton::fbCancel);
        return 0;
    case WM_DESTROY:
        FHandle = 0;
        return 0;
    case WM_KEYDOWN:
        // "OK" is the default button and "Cancel" the cancel button.
        if (msg.wParam == VK_RETURN) FPendingKey = TFormButton::fbOk;
        if (msg.wParam == VK_ESCAPE) FPendingKey = TFormButton::fbCancel;
        if (FPendingKey || KeyDown(uint32_t(msg.wParam))) Invalidate();
        break;
    default:
        break;
    }
    if (FPainter.HandleMessage(msg)) return 0;
    return DefWindowProc(msg);
}

void TFormSettings::PaintControls() {
    if (FEventsCleared) return;
    if (FAdvanced) {
        FAdvanced->PaintControls();
        if (FAdvanced->ModalResult() != TModalResult::mrNone) CloseAdvancedSettings();
    }
    if (!Visible() || FHost->FullScreen()) return;
    if (!FPainter.BeginFrame(FHandle, SkinLook())) return;
    DrawControls();
    FPainter.EndFrame();
    // Buttons act after the frame: they may switch the display or close the form.
    if (std::optional<TFormButton> click = std::exchange(FPendingClick, std::nullopt)) ButtonClick(*click);
}

void TFormSettings::DrawControls() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(float(ClientWidth), float(ClientHeight)));
    ImGui::Begin("##FormSettings", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
    // Tab is the dialog's own: ImGui's would turn a track bar into a text box.
    ImGui::PushAllowKeyboardFocus(false);
    Panel(PanelPreview);

    GroupBox("Flame Decay", kGroupDecay);
    TrackBarLabels(kTrackDecay, kGroupDecay, "1", "5", LabelFlameDecay);
    if (TrackBar("##FlameDecay", kTrackDecay.Offset(kGroupDecay), TrackBarFlameDecay)) FlameDecayChanged();
    if (ControlTaken()) FFocus = TFormControl::fcFlameDecay;

    GroupBox("Burning Rate", kGroupRate);
    TrackBarLabels(kTrackRate, kGroupRate, "1", "10", LabelBurningRate);
    if (TrackBar("##BurningRate", kTrackRate.Offset(kGroupRate), TrackBarBurningRate)) BurningRateChanged();
    if (ControlTaken()) FFocus = TFormControl::fcBurningRate;

    GroupBox("Flame Color", kGroupColor);
    if (ComboBox("##FlameColor", kComboColor.Offset(kGroupColor), ComboBoxFlameColor)) FlameColorChanged();
    if (ControlTaken()) FFocus = TFormControl::fcFlameColor;

    GroupBox("Advanced Options", kGroupAdvanced);
    WrappedText(AdvancedText, kAdvancedText.Offset(kGroupAdvanced));
    if (Button("Advanced...", kButtonAdvanced.Offset(kGroupAdvanced)))
        FPendingClick = TFormButton::fbAdvanced;

    GroupBox("Flame Width", kGroupWidth);
    TrackBarLabels(kTrackWidth, kGroupWidth, "50%", "100%", LabelFlameWidth);
    if (TrackBar("##FlameWidth", kTrackWidth.Offset(kGroupWidth), TrackBarFlameWidth)) FlameWidthChanged();
    if (ControlTaken()) FFocus = TFormControl::fcFlameWidth;
    if (Enabled() && FFocusShown) FocusFrame(kKeyboardControls[size_t(FFocus)]);

    if (Button("Preview", kButtonPreview)) FPendingClick = TFormButton::fbPreview;
    if (Button("Default Screensaver", kButtonDefault, DefaultScreensaverHint))
        FPendingClick = TFormButton::fbDefaultScreensaver;
    if (Button("OK", kButtonOk)) FPendingClick = TFormButton::fbOk;
    if (Button("Cancel", kButtonCancel)) FPendingClick = TFormButton::fbCancel;

    // Return and Escape, unless a drop-down list takes them.
    FListOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    if (FPendingKey && !FListOpen) FPendingClick = FPendingKey;
    FPendingKey.reset();
    ImGui::PopAllowKeyboardFocus();
    ImGui::End();
}

}  // namespace calidor
