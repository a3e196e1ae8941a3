// TOpenGLCamera and TDefViewport: the per-frame viewport set-up with the 4:3
// or 16:9 picture, the wide-screen latch, clearing and projection.
#include "gl/DefViewport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gl/CustomOpenGL.h"
#include "gl/GLApi.h"

namespace calidor {

namespace {
constexpr float kAspect4x3 = 1.3333334f;    // single precision, as the frustum uses it
constexpr float kAspect16x9 = 1.7777778f;
// A ratio above this picks 16:9. 1920×1080 gives 1.78 and is wide; 1680×1050 gives exactly 1.6 and
// stays 4:3.
constexpr double kWideScreenLimit = 1.6;
}  // namespace

TOpenGLCamera::TOpenGLCamera() { SetView({0, 0, 200}, {0, 0, 0}, {0, 1, 0}); }

void TOpenGLCamera::SetView(const TVector& position, const TVector& target, const TVector& up) {
    Position.SetVector(position);
    Direction.SetVector(VectorNormalize(VectorSubtract(target, position)));
    Up.SetVector(VectorNormalize(up));
}

void TOpenGLCamera::Assign(const TOpenGLCamera& other) {
    Position.Assign(other.Position);
    Direction.Assign(other.Direction);
    Up.Assign(other.Up);
}

// Replaces only the position from the camera constructor, so Direction stays (0, 0, -1) and Up
// stays (0, 1, 0).
TDefViewport::TDefViewport(IViewportHost* host) : host_(host) { Camera.Position.SetVector({0, 0, -0.00005f}); }

void TDefViewport::Assign(const TDefViewport& other) {
    Camera.Assign(other.Camera);
    FOV = other.FOV;
    NearDepth = other.NearDepth;
    FarDepth = other.FarDepth;
    Perspective = other.Perspective;
    Enabled = other.Enabled;
    Cleared = other.Cleared;
}

int32_t TDefViewport::WindowWidth() const { return host_ ? host_->WindowWidth() : 0; }
int32_t TDefViewport::WindowHeight() const { return host_ ? host_->WindowHeight() : 0; }

TGLBox TDefViewport::GetFrustum() {
    // With Stretch this is always 4:3. At the defaults FOV 75 and near 100, top = tan(37.5°)·100 ≈
    // 76.7 and right ≈ 102.3.
    const double aspect = (!Stretch && WideScreen) ? kAspect16x9 : kAspect4x3;
    const double top = std::tan(FOV / 2 * std::numbers::pi / 180.0) * NearDepth;
    const double right = top * aspect;
    frustum_ = {-right, right, -top, top, NearDepth, FarDepth};
    return frustum_;
}

TDefViewport::Bounds TDefViewport::MeasureBounds() const {
    // Expects a host; Apply returns before calling this when there is none.
    const IViewportHost& h = *host_;
    if (!h.FullScreen()) return {h.WindowWidth(), h.WindowHeight()};
    const int32_t monitor = h.WindowMonitor(), monitors = h.MonitorCount();
    // No monitor choice or a single monitor uses the screen size. Past this point at least two
    // monitors exist, so indices 0 and 1 are valid.
    if (monitor < 0 || monitors <= 1) return {h.ScreenWidth(), h.ScreenHeight()};
    if (monitor < monitors) return {h.MonitorWidth(monitor), h.MonitorHeight(monitor)};
    // Choice MonitorCount + 1 means the whole desktop; MonitorCount itself and anything larger
    // fall through to the two-monitor span.
    if (monitor == monitors + 1) return {h.DesktopWidth(), h.DesktopHeight()};
    // Any other choice: the first two monitors side by side.
    return {h.MonitorWidth(0) + h.MonitorWidth(1), std::max(h.MonitorHeight(0), h.MonitorHeight(1))};
}

namespace {
// A zero height gives 0, which never passes the wide-screen limit.
double Ratio(int32_t width, int32_t height) { return height != 0 ? static_cast<double>(width) / height : 0.0; }
}  // namespace

void TDefViewport::Clear() const {
    const TColor colour = RGBToColor(host_->WindowColor() & 0xFFFFFF);
    glClearColor(colour.r, colour.g, colour.b, 1.0f);
    glViewport(0, 0, host_->WindowWidth(), host_->WindowHeight());
    // glClear leaves the depth buffer alone while depth writes are masked, so they are turned on
    // first.
    glDepthMask(GL_TRUE);
    static constexpr struct {
        TClearModeFlag flag;
        GLbitfield bit;
    } kBuffers[] = {{cmColor, GL_COLOR_BUFFER_BIT},
                    {cmDepth, GL_DEPTH_BUFFER_BIT},
                    {cmStencil, GL_STENCIL_BUFFER_BIT},
                    {cmAccum, GL_ACCUM_BUFFER_BIT}};
    GLbitfield mask = 0;
    // The default cmColor | cmDepth yields GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT; an empty
    // ClearMode clears nothing.
    for (const auto& buffer : kBuffers)
        if (ClearMode & buffer.flag) mask |= buffer.bit;
    glClear(mask);
}

void TDefViewport::Apply() {
    if (!Enabled || !host_ || !host_->HasOutput()) return;
    TCustomOpenGL* openGL = host_->OpenGL();
    if (!openGL) return;
    // Made once, in the context's viewport list, which owns it.
    if (!glViewport_) glViewport_ = openGL->Viewports().Add();

    const Bounds bounds = MeasureBounds();
    double measured = Ratio(bounds.width, bounds.height);
    // Stretch fixes the ratio at 4:3, so the projection ignores the output's shape.
    if (Stretch) measured = kAspect4x3;

    // A latch: only a false value is re-evaluated, so once wide it stays wide. Full screen judges
    // by the desktop, not the measured bounds.
    if (!WideScreen) {
        const double ratio =
            host_->FullScreen() ? Ratio(host_->DesktopWidth(), host_->DesktopHeight()) : measured;
        WideScreen = ratio > kWideScreenLimit;
    }

    const double aspect = Stretch ? measured : (WideScreen ? 16.0 / 9.0 : 4.0 / 3.0);
    glViewport_->SetBounds(0, 0, bounds.width, bounds.height);
    glViewport_->SetPerspective(FOV, aspect, NearDepth, FarDepth);
    // The orthographic size follows the window even when the bounds are a monitor or the desktop.
    glViewport_->SetOrthoSize(WindowWidth(), WindowHeight(), NearDepth, FarDepth);
    glViewport_->Perspective = Perspective;
    glViewport_->Direction = Camera.Direction.AsVector();
    glViewport_->Up = Camera.Up.AsVector();
    glViewport_->Position = Camera.Position.AsVector();

    // Clearing comes before the viewport applies its projection and camera.
    if (Cleared) Clear();
    glViewport_->Apply();
}

}  // namespace calidor
