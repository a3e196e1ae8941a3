// The OpenGL application (see GLApp.h): frames, the rendering context's life
// around the output window, display switches, captures and settings.
#include "app/GLApp.h"

#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/ImageFiles.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "gl/GLApi.h"
#include "gl/GLScreenShot.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/VideoModes.h"
#include "platform/Window.h"

namespace calidor {

namespace {

// The plain names of the stored values; the store gets them encoded.
constexpr const char* kMonitorName = "Monitor";
constexpr const char* kDesktopOnlyName = "DesktopOnly";
constexpr const char* kFullScreenModeName = "FullScreenMode";
constexpr const char* kWaitSyncName = "WaitSync";
constexpr const char* kAlternativeRendererName = "AlternativeRenderer";
constexpr const char* kAlternativeLibraryName = "AlternativeRendererLibrary";
constexpr const char* kFilmNameName = "FilmName";
constexpr const char* kFilmTimeName = "FilmTime";
constexpr const char* kFilmFPSName = "FilmFPS";
constexpr const char* kScreenShotsName = "ScreenShots";
constexpr const char* kScreenShotQualityName = "ScreenShotQuality";
constexpr const char* kWideScreenName = "WideScreen";

constexpr const char* kDefaultFilmName = "Film.jpg";

// Floating-point exceptions stay masked around the scene's drawing and the
// driver's calls: a driver that unmasks them must not trap the program.
void MaskFloatingPointExceptions() {
    std::fenv_t environment;
    std::feholdexcept(&environment);
}

enum class TImageKind { ikNone, ikBmp, ikJpeg };

struct TImageExtension {
    const char* extension;
    TImageKind kind;
};
constexpr TImageExtension kImageExtensions[] = {
    {".bmp", TImageKind::ikBmp},
    {".jpg", TImageKind::ikJpeg},
    {".jpeg", TImageKind::ikJpeg},
};

// Where the file part of a name starts (after the last folder separator).
size_t FilePartStart(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The extension of the file part, with its dot; "" when it has none.
std::string ExtensionOf(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < FilePartStart(name)) return {};
    return name.substr(dot);
}

TImageKind ImageKindOf(const std::string& name) {
    std::string extension = LowerCase(ExtensionOf(name));
    for (const TImageExtension& e : kImageExtensions)
        if (extension == e.extension) return e.kind;
    return TImageKind::ikNone;
}

// The capture as the 24-bit bitmap: bitmap row (height - 1 - y) is capture
// row y (OpenGL reads bottom up), and each pixel's bytes are reversed
// (red, green, blue becomes blue, green, red).
TBitmap24 BitmapOf(const TGLScreenShot& shot) {
    TBitmap24 bitmap(shot.Width(), shot.Height());
    for (int32_t y = 0; y < shot.Height(); ++y) {
        const uint8_t* source = shot.GetRow(y);
        uint8_t* target = bitmap.ScanLine(shot.Height() - 1 - y);
        for (int32_t x = 0; x < shot.Width(); ++x, source += 3, target += 3) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
        }
    }
    return bitmap;
}

int32_t PositiveNumber(const std::string& text, const char* what) {
    int32_t value = StrToInt(text);
    if (value < 1) throw Error(std::string(kRecordFilmOption) + ": " + what + " must be at least 1, not " + text);
    return value;
}

// Resets a flag when the scope ends, also by an exception.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~FlagScope() { FFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& FFlag;
};

}  // namespace

bool AcceptDisplayMode(const TVideoMode& mode) { return mode.BitsPerPixel >= 16 && mode.Height >= 480; }

std::string NumberedFileName(const std::string& name, int32_t count) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.5d", int(count));
    size_t extension = name.size() - ExtensionOf(name).size();
    return name.substr(0, extension) + digits + name.substr(extension);
}

std::optional<TFilmRequest> TakeFilmRequest(std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != kRecordFilmOption) continue;
        if (i + 3 >= arguments.size() || arguments[i + 3].empty())
            throw Error(std::string(kRecordFilmOption) + " needs <frames> <fps> <file>");
        TFilmRequest request;
        request.Frames = PositiveNumber(arguments[i + 1], "the number of frames");
        request.FPS = PositiveNumber(arguments[i + 2], "the frame rate");
        request.FileName = arguments[i + 3];
        arguments.erase(arguments.begin() + std::ptrdiff_t(i), arguments.begin() + std::ptrdiff_t(i + 4));
        return request;
    }
    return std::nullopt;
}

TCustomGLApplication::TCustomGLApplication(TApplication& application, IMainForm* owner,
                                           platform::TimeSource& clock)
    : TCustomGraphicApplicationPro(application, owner, clock),
      FClock(clock),
      FViewport(std::make_unique<TDefViewport>(this)),
      FOpenGL(std::make_unique<TCustomAppOpenGL>(this, clock)) {}

TCustomGLApplication::~TCustomGLApplication() {
    FIdleGuard = true;
    LeaveFullScreen();
    // The window and the display outlive this object in their owner: they
    // must not call back into it. The context goes before its window.
    if (FOpenGL->Active()) FOpenGL->Deactivate();
    SetWindow(nullptr);
    SetDisplay(nullptr);
}

// --- Components ---

void TCustomGLApplication::SetDisplay(TGLDisplay* display) {
    if (FDisplay == display) return;
    if (FDisplay) {
        FDisplay->OnBeforeSwitch = nullptr;
        FDisplay->OnAfterSwitch = nullptr;
        FDisplay->OnFilterMode = nullptr;
        FDisplay->OnFreeNotify = nullptr;
    }
    FDisplay = display;
    if (!display) return;
    display->OnBeforeSwitch = [this] { DisplayChanging(); };
    display->OnAfterSwitch = [this] { DisplayChanged(); };
    display->OnFilterMode = &AcceptDisplayMode;
    if (!display->OnShowCursor) display->OnShowCursor = [](bool visible) { platform::ShowCursor(visible); };
    display->OnFreeNotify = [this] { FDisplay = nullptr; };
}

void TCustomGLApplication::SetWindow(TCustomGLWindow* window) {
    if (FWindow == window) return;
    if (FWindow) {
        FWindow->ClearCallbacks();
        FWindow->OnFreeNotify = nullptr;
    }
    FWindow = window;
    FDC = window ? window->DC() : nullptr;
    if (!window) return;
    window->IsFullScreen = [this] { return FullScreen(); };
    window->IsContextActive = [this] { return FOpenGL->Active(); };
    window->RenderFrame = [this](platform::DeviceContext dc) { Render(dc); };
    window->DeviceContextCreated = [this](platform::DeviceContext dc) { FDC = dc; };
    window->WindowClosing = [this] {
        bool swallow = false;
        WindowClosing(swallow);
        return swallow;
    };
    window->WindowDestroyed = [this] {
        StopOpenGL();
        FDC = nullptr;
    };
    window->Resized = [this](int32_t width, int32_t height) { ResizeViewport(width, height); };
    window->OnFreeNotify = [this] {
        FWindow = nullptr;
        FDC = nullptr;
    };
}

bool TCustomGLApplication::FullScreen() const { return FDisplay != nullptr && FDisplay->FullScreen(); }

// --- The frame ---

long double TCustomGLApplication::Now() {
    uint32_t milliseconds = FClock.TimeGetTime();
    if (!FClockStarted) {
        FClockStarted = true;
        FClockSeconds = milliseconds / 1000.0L;
    } else {
        // The difference as unsigned 32 bits carries on across the clock's wrap.
        FClockSeconds += uint32_t(milliseconds - FLastClock) / 1000.0L;
    }
    FLastClock = milliseconds;
    return FClockSeconds;
}

bool TCustomGLApplication::SwapDue() {
    if (!Active || !FWindow || !FOpenGL->Active()) return true;
    const uint32_t delay = FOpenGL->SwapDelay();
    return delay == 0 || !platform::WaitMessageTimeout(delay);
}

void TCustomGLApplication::Idle(bool& done) {
    if (FIdleGuard || FPoweredOff) return;
    FlagScope guard(FIdleGuard);
    if (!SwapDue()) {
        done = false;  // the message first, then this pass again
        return;
    }
    TCustomGraphicApplicationPro::Idle(done);
    // A request to end that came while the application started (SIGTERM)
    // makes neither a window nor a context, whose driver starts threads.
    if ((FDC == nullptr || !FOpenGLStarted) && platform::QuitRequested()) return;
    if (Active && FWindow && !Application().Terminated() && FDC == nullptr) {
        // X fixes a window's visual when it is made: make it in the one the
        // context will choose.
        FWindow->VisualId = FOpenGL->PreferredVisualId();
        FWindow->Show();
    }
    if (Active && !FOpenGLStarted && FDC != nullptr) {
        StartOpenGL(FDC);
        if (FWindow) ResizeViewport(FWindow->Width(), FWindow->Height());
    }
    if (Active && FWindow && FOpenGL->Active()) {
        FWindow->FollowParent();
        Render(FDC);
    }
    RunPendingFilm();
}

void TCustomGLApplication::StartOpenGL(platform::DeviceContext dc) {
    if (FOpenGL->Active()) return;
    FOpenGLStarted = false;
    FOpenGL->Activate(dc);
    // A failed activation is silent; the next idle step tries again.
    if (!FOpenGL->Active()) return;
    glEnable(GL_DITHER);
    glAlphaFunc(GL_GREATER, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    if (OnStartOpenGL) OnStartOpenGL();
    FOpenGLStarted = true;
}

void TCustomGLApplication::StopOpenGL() {
    if (!FOpenGL->Active()) return;
    if (OnStopOpenGL) OnStopOpenGL();
    FOpenGL->Deactivate();
    FOpenGLStarted = FOpenGL->Active();
}

bool TCustomGLApplication::DrawFrame(float deltaTime, const std::function<void()>& beforeSwap) {
    if (!OnRender || !FOpenGL->Active()) return false;
    {
        FlagScope drawing(FDrawingFrame);
        FViewport->Apply();
        OnRender(deltaTime, false);
        MaskFloatingPointExceptions();
        if (beforeSwap) beforeSwap();
    }
    FOpenGL->SwapBuffers(FDC);
    return true;
}

void TCustomGLApplication::Render(platform::DeviceContext /*dc*/) {
    if (!OnRender || !FOpenGL->Active()) return;
    long double now = Now();
    if (!FHaveLastFrame) {
        FLastFrame = now;
        FHaveLastFrame = true;
    }
    float delta = float(now - FLastFrame);
    FLastFrame = now;
    MaskFloatingPointExceptions();
    if (OnUpdate) OnUpdate(delta);
    DrawFrame(delta);
}

void TCustomGLApplication::ResizeViewport(int32_t width, int32_t height) {
    if (OnResizeViewport) OnResizeViewport(width, height);
}

void TCustomGLApplication::SwapPending() {
    if (FOpenGL->Active() && FWindow && FWindow->HandleAllocated() && FDC) FOpenGL->SwapIfPending(FDC);
}

void TCustomGLApplication::HideOutputWindow() {
    if (!FWindow) return;
    FWindow->Withdraw();
}

// --- Start, stop, errors, power ---

void TCustomGLApplication::Start() {
    if (FDisplay) {
        FDisplay->ReadDesktopMode();
        if (FDisplay->Depths().Count() == 0) {
            platform::ShowMessageBox(Application().Title, kNoAccelerationWarning, platform::MessageBoxIcon::Error);
            Application().Terminate();
            EndProcess(1);
        }
    }
    TCustomGraphicApplicationPro::Start();
}

void TCustomGLApplication::EndProcess(int exitCode) { std::_Exit(exitCode); }

void TCustomGLApplication::Stop() {
    StopOpenGL();
    TCustomGraphicApplicationPro::Stop();
}

void TCustomGLApplication::LeaveFullScreen() {
    try {
        if (FullScreen()) FDisplay->SetFullScreen(false);
    } catch (...) {
        // Leaving full screen on the way out must not hide the real error.
    }
}

void TCustomGLApplication::Exception(const std::exception& e) {
    if (FullScreen()) {
        try {
            SwapPending();
            CloseEndsApplication = true;
        } catch (...) {
        }
        LeaveFullScreen();
    }
    TCustomGraphicApplicationPro::Exception(e);
}

void TCustomGLApplication::PowerOff() {
    TCustomGraphicApplicationPro::PowerOff();
    FPoweredOff = true;  // no more frames
    StopOpenGL();
}

void TCustomGLApplication::PowerOn() {
    TCustomGraphicApplicationPro::PowerOn();
    CloseRequest();
}

void TCustomGLApplication::WindowClosing(bool& swallow) {
    swallow = FullScreen();
    if (swallow) FDisplay->SetFullScreen(false);
    if (CloseEndsApplication) Application().Terminate();
}

// --- Display switches ---

void TCustomGLApplication::ReadDisplaySettings() {
    SetRetryOptions(true);
    EncodedNames = true;
    FDisplay->SetDesktopOnly(LoadOptionBool(EncodeName(kDesktopOnlyName), true));
    FDisplay->ReadDesktopMode();
    std::string defaultText = FDisplay->DefaultMode().ModeText();
    std::string text = ReadOptionString(EncodeName(kFullScreenModeName), defaultText);
    TScreenMode mode;
    try {
        mode.SetModeText(text);
    } catch (const ConvertError&) {
        LogIgnoredOption(EncodeName(kFullScreenModeName), text, defaultText);
        mode.SetModeText(defaultText);
    }
    // While DesktopOnly the mode lands on the desktop's own and is forgotten.
    if (!FDisplay->DesktopOnly()) FDisplay->SetFullScreenMode(mode);
}

void TCustomGLApplication::DisplayChanging() {
    if (FDisplaySettingsLoaded || !FDisplay) return;
    ReadDisplaySettings();
    FDisplaySettingsLoaded = true;
}

void TCustomGLApplication::DisplayChanged() {
    if (FullScreen()) {
        // The next idle step makes the window anew, full screen.
        if (FWindow && FWindow->HandleAllocated()) {
            FWindow->Withdraw();
        }
        platform::ShowCursor(false);
        return;
    }
    if (IMainForm* form = Application().MainForm) form->SetEnabled(true);
    if (FWindow) {
        FWindow->Withdraw();
    }
    platform::ShowCursor(true);
}

// --- Input ---

void TCustomGLApplication::Message(platform::Message& msg, bool& handled) {
    if (msg.message == platform::WM_KEYUP && msg.wParam == platform::VK_SNAPSHOT) {
        handled = true;
        try {
            if (platform::IsKeyDown(platform::VK_CONTROL)) {
                if (OnSnapShot)
                    OnSnapShot();
                else
                    SaveScreenShot(AppName + ".jpg");
            } else if (platform::IsKeyDown(platform::VK_SHIFT)) {
                RecordFilm(FilmTime, FilmFPS, FilmName);
            }
        } catch (const std::exception& e) {
            CaptureFailed(e);
        }
        return;
    }
    if (msg.message == platform::WM_KEYDOWN) FFilmRecording = false;  // any key stops a film
    TCustomGraphicApplicationPro::Message(msg, handled);
}

// --- Capture ---

std::string TCustomGLApplication::SaveScreenShot(const std::string& name) {
    if (!ScreenShots || !FOpenGL->Active() || FDC == nullptr) return {};
    // The capture reads the back buffer. Inside a frame it holds that frame;
    // between frames its contents are undefined after the swap (and the
    // front buffer cannot be read back everywhere), so the picture the
    // window shows is drawn again first, with no time passing.
    if (!FDrawingFrame && OnRender) {
        FViewport->Apply();
        OnRender(0.0f, false);
        MaskFloatingPointExceptions();
    }
    TGLScreenShot& shot = FOpenGL->ScreenShot();
    shot.Capture(FDC);
    std::string fileName = NumberedFileName(name, shot.CaptureCount());
    TImageKind kind = ImageKindOf(fileName);
    if (kind == TImageKind::ikNone) return {};
    TBitmap24 bitmap = BitmapOf(shot);
    if (kind == TImageKind::ikBmp)
        bitmap.SaveToBmp(fileName);
    else
        bitmap.SaveToJpeg(fileName, ScreenShotQuality & 0xFF);
    return fileName;
}

void TCustomGLApplication::CaptureFailed(const std::exception& e) {
    // As with the password dialog: the last frame shows, the pointer can
    // reach the box, and afterwards the run is as it was.
    bool fullScreen = FullScreen();
    if (fullScreen) {
        SwapPending();
        platform::ShowCursor(true);
    }
    platform::ShowMessageBox(Application().Title, e.what(), platform::MessageBoxIcon::Error);
    if (fullScreen) platform::ShowCursor(false);
}

void TCustomGLApplication::RecordFilm(int32_t seconds, int32_t fps, const std::string& name) {
    int64_t frames = int64_t(seconds) * int64_t(fps);
    RecordFilmFrames(int32_t(std::clamp<int64_t>(frames, 0, INT32_MAX)), fps, name);
}

int32_t TCustomGLApplication::RecordFilmFrames(int32_t frames, int32_t fps, const std::string& name) {
    if (!ScreenShots || !Active || !FWindow || !FOpenGL->Active() || !OnRender || fps <= 0) return 0;
    FOpenGL->ScreenShot().SetCaptureCount(0);
    FlagScope recording(FFilmRecording);  // also when a frame cannot be written
    const float delta = 1.0f / float(fps);
    int32_t written = 0;
    for (int32_t i = 0; i < frames; ++i) {
        if (OnUpdate) OnUpdate(delta);
        // Each frame is captured as drawn, just before it is presented.
        bool drawn = DrawFrame(delta, [&] {
            if (!SaveScreenShot(name).empty()) ++written;
        });
        if (!drawn) break;
        Application().ProcessMessages();
        if (!FFilmRecording || !FOpenGL->Active()) break;
    }
    FFilmFramesWritten = written;
    return written;
}

void TCustomGLApplication::RecordFilmWhenReady(const TFilmRequest& request) { FPendingFilm = request; }

void TCustomGLApplication::RunPendingFilm() {
    // Once a frame has been shown the scene is loaded and drawing.
    if (!FPendingFilm || !FHaveLastFrame || !Active || !FWindow || !FOpenGL->Active()) return;
    TFilmRequest request = *FPendingFilm;
    FPendingFilm.reset();
    bool screenShots = ScreenShots;
    ScreenShots = true;
    try {
        RecordFilmFrames(request.Frames, request.FPS, request.FileName);
    } catch (...) {
        ScreenShots = screenShots;
        throw;
    }
    ScreenShots = screenShots;
    CloseRequest();
}

// --- Settings ---

void TCustomGLApplication::LoadOptions() {
    SetRetryOptions(true);
    EncodedNames = true;
    if (FWindow) {
        // The monitor list offers -1 (the primary monitor) to the monitor count + 1.
        int32_t monitors = platform::MonitorCount();
        FWindow->Monitor =
            monitors > 1 ? LoadOptionInteger(EncodeName(kMonitorName), FWindow->Monitor, -1, monitors + 1) : -1;
        // Rebuilt with the new placement at the next idle step.
        FWindow->Withdraw();
    }
    if (FDisplay) ReadDisplaySettings();
    FDisplaySettingsLoaded = true;
    FOpenGL->SetWaitSync(LoadOptionBool(EncodeName(kWaitSyncName), FOpenGL->WaitSync()));
    std::string library = Trim(ReadOptionString(EncodeName(kAlternativeLibraryName), FOpenGL->AlternativeLibrary()));
    if (!library.empty()) FOpenGL->SetAlternativeLibrary(library);
    if (LoadOptionBool(EncodeName(kAlternativeRendererName), true)) FOpenGL->SetRenderMode(rmDirectX);
    FilmName = ReadOptionString(EncodeName(kFilmNameName), kDefaultFilmName);
    FilmTime = LoadOptionInteger(EncodeName(kFilmTimeName), 1);
    FilmFPS = LoadOptionInteger(EncodeName(kFilmFPSName), 25);
    ScreenShots = LoadOptionBool(EncodeName(kScreenShotsName), false);
    ScreenShotQuality = LoadOptionInteger(EncodeName(kScreenShotQualityName), DefaultJpegQuality());
    FViewport->WideScreen = LoadOptionBool(EncodeName(kWideScreenName), FViewport->WideScreen);
    TCustomGraphicApplicationPro::LoadOptions();
}

void TCustomGLApplication::SaveOptions() {
    SetRetryOptions(true);
    EncodedNames = true;
    if (FDisplay) {
        WriteOptionBool(EncodeName(kDesktopOnlyName), FDisplay->DesktopOnly());
        WriteOptionString(EncodeName(kFullScreenModeName), FDisplay->FullScreenMode().ModeText());
    }
    if (FWindow) WriteOptionInteger(EncodeName(kMonitorName), FWindow->Monitor);
    WriteOptionBool(EncodeName(kWaitSyncName), FOpenGL->WaitSync());
    WriteOptionBool(EncodeName(kAlternativeRendererName), FOpenGL->RenderMode() == rmDirectX);
    WriteOptionString(EncodeName(kAlternativeLibraryName), FOpenGL->AlternativeLibrary());
    WriteOptionString(EncodeName(kFilmNameName), FilmName);
    WriteOptionInteger(EncodeName(kFilmTimeName), FilmTime);
    WriteOptionInteger(EncodeName(kFilmFPSName), FilmFPS);
    WriteOptionInteger(EncodeName(kScreenShotQualityName), ScreenShotQuality);
    TCustomGraphicApplicationPro::SaveOptions();
}

// --- What the viewport asks ---

int32_t TCustomGLApplication::WindowWidth() const { return FWindow ? FWindow->Width() : 0; }
int32_t TCustomGLApplication::WindowHeight() const { return FWindow ? FWindow->Height() : 0; }
uint32_t TCustomGLApplication::WindowColor() const { return FWindow ? FWindow->Color : 0; }
int32_t TCustomGLApplication::WindowMonitor() const { return FWindow ? FWindow->Monitor : -1; }
int32_t TCustomGLApplication::ScreenWidth() const { return platform::ScreenBounds().width; }
int32_t TCustomGLApplication::ScreenHeight() const { return platform::ScreenBounds().height; }
int32_t TCustomGLApplication::MonitorCount() const { return platform::MonitorCount(); }
int32_t TCustomGLApplication::MonitorWidth(int32_t index) const { return platform::MonitorBounds(index).width; }
int32_t TCustomGLApplication::MonitorHeight(int32_t index) const { return platform::MonitorBounds(index).height; }
int32_t TCustomGLApplication::DesktopWidth() const { return platform::VirtualDesktopBounds().width; }
int32_t TCustomGLApplication::DesktopHeight() const { return platform::VirtualDesktopBounds().height; }

}  // namespace calidor
