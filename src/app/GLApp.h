// TCustomGLApplication: turns each pass of the frame loop into a rendered
// frame. It creates the output window's device context and the rendering
// context, runs a frame's steps in a fixed order, raises the update and
// render events, captures frames to image files (screenshots and films),
// follows display switches and keeps its share of the stored settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DisplayControl.h"
#include "app/GLWindow.h"
#include "app/GraphicApp.h"
#include "gl/AppOpenGL.h"
#include "gl/DefViewport.h"

namespace calidor {

// The warning shown (and the program ended) when no display mode passes the
// filter of at least 16 bits and 480 lines.
inline constexpr const char* kNoAccelerationWarning =
    "Warning! In this video mode, hardware 3D acceleration was not detected! \r\n"
    "You need to change Color Depth of your Windows desktop to High Color (16 bits) to run this program!";

// Whether a display mode may be used full screen: at least 16 bits and 480 lines.
bool AcceptDisplayMode(const TVideoMode& mode);

// The file name of capture number `count`: the counter with five digits
// ("%.5d") goes before the extension of the file part ("Film.jpg" ->
// "Film00001.jpg", "shot.jpeg" -> "shot00001.jpeg"); a name without an
// extension gets it at the end.
std::string NumberedFileName(const std::string& name, int32_t count);

// --- Recording a film from the command line ---
// "--record-film <frames> <fps> <file>": writes <frames> pictures of the fire
// at a fixed 1/<fps> s per picture, as <file> with 00001, 00002, ... inserted
// (".jpg", ".jpeg" or ".bmp"), then ends the program.
struct TFilmRequest {
    int32_t Frames = 0;
    int32_t FPS = 25;
    std::string FileName;
    bool operator==(const TFilmRequest&) const = default;
};
inline constexpr const char* kRecordFilmOption = "--record-film";
// Finds the option among `arguments` (the program's parameters, without the
// program name) and removes it with its three values, so that the rest reads
// as an ordinary command line. Nothing when the option is absent. Raises
// calidor::Error ("--record-film needs <frames> <fps> <file>", or a value
// that is not a positive whole number) for a malformed request.
std::optional<TFilmRequest> TakeFilmRequest(std::vector<std::string>& arguments);

class TCustomGLApplication : public TCustomGraphicApplicationPro,
                             public IOpenGLApplication,
                             public IViewportHost {
public:
    // `clock` drives the frame loop and the frames' delta times (tests pass their own).
    explicit TCustomGLApplication(TApplication& application, IMainForm* owner = nullptr,
                                  platform::TimeSource& clock = platform::SystemTimeSource());
    ~TCustomGLApplication() override;

    // --- Components ---
    TDefViewport& Viewport() { return *FViewport; }
    // Copies the given viewport's settings (TDefViewport::Assign).
    void SetViewport(const TDefViewport& viewport) { FViewport->Assign(viewport); }
    TGLDisplay* Display() const { return FDisplay; }
    // Installs the application's callbacks into the display (nullptr detaches).
    void SetDisplay(TGLDisplay* display);
    TCustomGLWindow* Window() const { return FWindow; }
    // Installs the application's callbacks into the window (nullptr detaches).
    void SetWindow(TCustomGLWindow* window);
    TCustomAppOpenGL& OpenGL() { return *FOpenGL; }

    // Render at all.
    bool Active = true;
    // Set by the screen-saver host in a full-screen run and the preview:
    // closing the output window then ends the application.
    bool CloseEndsApplication = false;
    platform::DeviceContext DC() const { return FDC; }
    bool OpenGLStarted() const { return FOpenGLStarted; }
    bool DisplaySettingsLoaded() const { return FDisplaySettingsLoaded; }
    bool FullScreen() const override;

    // --- Events ---
    std::function<void()> OnStartOpenGL, OnStopOpenGL;
    std::function<void(float deltaTime, bool select)> OnRender;
    std::function<void(float deltaTime)> OnUpdate;
    std::function<void(int32_t width, int32_t height)> OnResizeViewport;
    // Replaces the screenshot of Control+Print Screen.
    std::function<void()> OnSnapShot;

    // --- Capture settings ---
    bool ScreenShots = false;
    int32_t ScreenShotQuality = 100;  // JPEG quality; the settings' default is the encoder's (75)
    std::string FilmName = "Film.jpg";
    int32_t FilmTime = 1;   // seconds
    int32_t FilmFPS = 25;   // frames per second
    bool FilmRecording() const { return FFilmRecording; }

    // --- Virtual operations ---
    // Checks the display (the empty-mode-list warning), then starts.
    void Start() override;
    // StopOpenGL, then the inherited stop.
    void Stop() override;
    // Leaves full screen, then shows the error.
    void Exception(const std::exception& e) override;
    // Control+Print Screen and Shift+Print Screen; a key press stops a film.
    // A picture that cannot be written is told (CaptureFailed); the run or
    // the form goes on.
    void Message(platform::Message& msg, bool& handled) override;
    // One frame: the frame loop, then window, context and rendering.
    void Idle(bool& done) override;
    // The system suspends: no more frames, OpenGL stops.
    void PowerOff() override;
    // The system resumed: the application closes.
    void PowerOn() override;
    void LoadOptions() override;
    void SaveOptions() override;
    // Called by the display after and before every mode switch.
    virtual void DisplayChanged();
    virtual void DisplayChanging();
    virtual void StartOpenGL(platform::DeviceContext dc);
    virtual void StopOpenGL();
    virtual void Render(platform::DeviceContext dc);
    virtual void ResizeViewport(int32_t width, int32_t height);

    // --- Capture ---
    // Writes the window's picture to `name` with the capture counter inserted
    // (NumberedFileName): ".bmp" as a 24-bit bitmap, ".jpg"/".jpeg" as JPEG at
    // ScreenShotQuality; any other extension writes nothing. Only with
    // ScreenShots and an active context. Returns the file written ("" when
    // none); raises calidor::Error when the file cannot be written.
    std::string SaveScreenShot(const std::string& name);
    // seconds x fps frames, each advanced by exactly 1/fps s; any key press
    // stops it. Only with ScreenShots, Active, a Window and an active context.
    void RecordFilm(int32_t seconds, int32_t fps, const std::string& name);
    // The same by a frame count; returns the number of frames written.
    int32_t RecordFilmFrames(int32_t frames, int32_t fps, const std::string& name);
    // Records the film as soon as frames are being rendered (ScreenShots
    // need not be set for it), then closes through CloseRequest.
    void RecordFilmWhenReady(const TFilmRequest& request);
    // Frames the last film wrote.
    int32_t FilmFramesWritten() const { return FFilmFramesWritten; }
    // Presents a pending back buffer while a context and a window exist.
    void SwapPending();

    // --- IOpenGLApplication ---
    void HideOutputWindow() override;

    // --- IViewportHost ---
    bool HasOutput() const override { return FWindow != nullptr && FDisplay != nullptr; }
    TCustomOpenGL* OpenGL() const override { return FOpenGL.get(); }
    int32_t WindowWidth() const override;
    int32_t WindowHeight() const override;
    uint32_t WindowColor() const override;
    int32_t WindowMonitor() const override;
    int32_t ScreenWidth() const override;
    int32_t ScreenHeight() const override;
    int32_t MonitorCount() const override;
    int32_t MonitorWidth(int32_t index) const override;
    int32_t MonitorHeight(int32_t index) const override;
    int32_t DesktopWidth() const override;
    int32_t DesktopHeight() const override;

protected:
    // Ends the process at once (after the empty-mode-list warning).
    [[noreturn]] virtual void EndProcess(int exitCode);
    // Leaves full screen, swallowing any error (exception hook, destruction).
    void LeaveFullScreen();
    // Tells the user why a screenshot or film could not be written, in a
    // message box (with the pointer shown over a full-screen run).
    virtual void CaptureFailed(const std::exception& e);
    // Draws one frame with the given delta (the viewport, OnRender), runs
    // `beforeSwap` while the frame is in the back buffer, and presents it;
    // false when OnRender is missing or the context is not active.
    bool DrawFrame(float deltaTime, const std::function<void()>& beforeSwap = nullptr);

private:
    // Whether the next frame may be drawn now. When the context would hold
    // its swap (WaitSync pacing), the time until then is spent waiting for
    // messages, so that input and the end of a run are answered at once:
    // false when a message came first.
    bool SwapDue();
    void WindowClosing(bool& swallow);
    void ReadDisplaySettings();
    void RunPendingFilm();
    // Seconds on the application's clock, continuing across its wrap.
    long double Now();

    platform::TimeSource& FClock;
    std::unique_ptr<TDefViewport> FViewport;
    std::unique_ptr<TCustomAppOpenGL> FOpenGL;
    TGLDisplay* FDisplay = nullptr;
    TCustomGLWindow* FWindow = nullptr;
    platform::DeviceContext FDC = nullptr;
    bool FOpenGLStarted = false;
    bool FIdleGuard = false;
    bool FPoweredOff = false;  // the system suspended: no more frames
    bool FDisplaySettingsLoaded = false;
    bool FFilmRecording = false;
    bool FDrawingFrame = false;  // between OnRender and the swap
    bool FHaveLastFrame = false;
    long double FLastFrame = 0;
    uint32_t FLastClock = 0;
    long double FClockSeconds = 0;
    bool FClockStarted = false;
    std::optional<TFilmRequest> FPendingFilm;
    int32_t FFilmFramesWritten = 0;
};

}  // namespace calidor
