// TDefViewport and TGLViewport: bounds, aspect, the wide-screen latch,
// clearing and the matrices, read back from a real Mesa context.
#include <gtest/gtest.h>

#include <cmath>

#include "gl/DefViewport.h"
#include "gl/GLViewport.h"
#include "support/GLTestContext.h"

namespace calidor {
namespace {

using test::GLContextTest;
using test::ReadPixel;

// The application side of the default viewport, as plain numbers.
class FakeHost : public IViewportHost {
public:
    bool HasOutput() const override { return hasOutput; }
    TCustomOpenGL* OpenGL() const override { return openGL; }
    int32_t WindowWidth() const override { return windowWidth; }
    int32_t WindowHeight() const override { return windowHeight; }
    uint32_t WindowColor() const override { return color; }
    int32_t WindowMonitor() const override { return monitor; }
    bool FullScreen() const override { return fullScreen; }
    // ScreenWidth and ScreenHeight are fixed at 1280x1024. MonitorWidth and MonitorHeight answer
    // 1280x1024 for index 0 and 1920x1080 for every other index, and the full-screen bounds cases
    // below depend on these numbers.
    int32_t ScreenWidth() const override { return 1280; }
    int32_t ScreenHeight() const override { return 1024; }
    int32_t MonitorCount() const override { return monitorCount; }
    int32_t MonitorWidth(int32_t i) const override { return i == 0 ? 1280 : 1920; }
    int32_t MonitorHeight(int32_t i) const override { return i == 0 ? 1024 : 1080; }
    int32_t DesktopWidth() const override { return desktopWidth; }
    int32_t DesktopHeight() const override { return desktopHeight; }

    bool hasOutput = true;
    TCustomOpenGL* openGL = nullptr;
    int32_t windowWidth = 64, windowHeight = 64;
    // The low byte is red, since RGBToColor(0x0000FF).r is 1 in the vector tests, so a clear in
    // this colour reads back as 255, 0, 0, 255.
    uint32_t color = 0x0000FF;  // red
    // -1 is the "no choice" case of the full-screen table, where the bounds come from ScreenWidth
    // and ScreenHeight.
    int32_t monitor = -1;
    bool fullScreen = false;
    int32_t monitorCount = 1;
    int32_t desktopWidth = 1280, desktopHeight = 1024;
};

// Fills 16 floats in GL's column-major order, so elements 12 to 14 hold the translation and 0, 5
// and 10 the diagonal.
TMatrix GLMatrix(GLenum which) {
    TMatrix m{};
    glGetFloatv(which, m.data());
    return m;
}

// Answers x, y, width and height, in GL_VIEWPORT's order.
std::array<GLint, 4> GLViewportBounds() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

// The frustum's half-height and half-width at the near plane, from a
// glFrustum projection matrix.
double FrustumTop(const TMatrix& p, double nearZ) { return nearZ / p[5]; }
// In a symmetric glFrustum matrix, element 0 is 2n/(r-l) = n/r and element 5 is 2n/(t-b) = n/t, so
// dividing the near distance by them gives r and t.
double FrustumRight(const TMatrix& p, double nearZ) { return nearZ / p[0]; }

// Each test gets a real context, a FakeHost that points at it, and a TDefViewport bound to that
// host.
class DefViewportTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        host.openGL = &OpenGL();
        // Setting FOV to 39 makes the projection numbers match the ones in DefaultsAndFrustum.
        viewport.FOV = 39;
    }
    FakeHost host;
    // Declared after host, so host is already constructed when its address is taken here.
    TDefViewport viewport{&host};
};

TEST(DefViewport, DefaultsAndFrustum) {
    TDefViewport viewport;
    EXPECT_EQ(viewport.FOV, 75.0);
    EXPECT_EQ(viewport.ClearMode, cmColor | cmDepth);
    EXPECT_EQ(viewport.Camera.Position.Z, -0.00005f);
    EXPECT_EQ(viewport.Camera.Direction.Z, -1.0f);
    EXPECT_EQ(viewport.Camera.Up.Y, 1.0f);
    TOpenGLCamera camera;
    EXPECT_EQ(camera.Position.Z, 200.0f);

    viewport.FOV = 39;
    TGLBox f = viewport.GetFrustum();
    // At FOV 39, top = 100 * tan(19.5°) ≈ 100 * 0.3541 = 35.41, and right = top * 4/3 ≈ 47.22.
    EXPECT_NEAR(f.top, 35.41, 0.005);
    EXPECT_NEAR(f.right, 47.22, 0.005);
    EXPECT_EQ(f.bottom, -f.top);
    EXPECT_EQ(f.nearZ, 100.0);
    EXPECT_EQ(f.farZ, 10000.0);
    viewport.WideScreen = true;
    EXPECT_NEAR(viewport.GetFrustum().right / viewport.GetFrustum().top, 1.7777778, 1e-6);
    viewport.Stretch = true;  // stretched pictures are always drawn 4:3
    EXPECT_NEAR(viewport.GetFrustum().right / viewport.GetFrustum().top, 1.3333334, 1e-6);
}

// Assign copies the camera, FOV, depths, Perspective, Enabled and Cleared. b keeps its own
// ClearMode, Stretch and WideScreen, so ClearMode stays at its default too.
TEST(DefViewport, AssignCopiesTheViewButNotTheScreenFlags) {
    TDefViewport a, b;
    // The second argument is a point to look at: (1,2,0) - (1,2,3) = (0,0,-3), which normalises to
    // a direction of (0,0,-1).
    a.Camera.SetView({1, 2, 3}, {1, 2, 0}, {0, 2, 0});
    a.FOV = 39;
    a.NearDepth = 5;
    a.FarDepth = 50;
    a.Perspective = false;
    a.Enabled = false;
    a.Cleared = false;
    a.ClearMode = cmColor;
    a.Stretch = true;
    a.WideScreen = true;
    b.Assign(a);
    EXPECT_EQ(b.Camera.Position.Y, 2.0f);
    EXPECT_EQ(b.Camera.Direction.Z, -1.0f);
    EXPECT_EQ(b.Camera.Up.Y, 1.0f);  // normalised by SetView
    EXPECT_EQ(b.FOV, 39.0);
    EXPECT_EQ(b.NearDepth, 5.0);
    EXPECT_EQ(b.FarDepth, 50.0);
    EXPECT_FALSE(b.Perspective);
    EXPECT_FALSE(b.Enabled);
    EXPECT_FALSE(b.Cleared);
    EXPECT_EQ(b.ClearMode, cmColor | cmDepth);
    EXPECT_FALSE(b.Stretch);
    EXPECT_FALSE(b.WideScreen);
}

// With the camera at (0,105,240) looking along -Z, the rotation part is the identity and the
// translation is the negated position.
TEST_F(DefViewportTest, FourByThreeProjectionAndCameraReachGL) {
    viewport.Camera.Position.SetVector({0, 105, 240});
    viewport.Apply();
    const TMatrix projection = GLMatrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(FrustumTop(projection, 100), 35.41, 0.005);
    EXPECT_NEAR(FrustumRight(projection, 100), 47.22, 0.005);
    const TMatrix modelview = GLMatrix(GL_MODELVIEW_MATRIX);
    EXPECT_FLOAT_EQ(modelview[0], 1);
    EXPECT_FLOAT_EQ(modelview[13], -105);
    EXPECT_FLOAT_EQ(modelview[14], -240);
    EXPECT_EQ(GLViewportBounds(), (std::array<GLint, 4>{0, 0, 64, 64}));
    EXPECT_FALSE(viewport.WideScreen);  // a square window is not wide
    ASSERT_NE(viewport.GLViewport(), nullptr);
    // The first Apply adds one TGLViewport to the context's list; later calls reuse it.
    EXPECT_EQ(OpenGL().Viewports().Count(), 1);
    viewport.Apply();  // made once
    EXPECT_EQ(OpenGL().Viewports().Count(), 1);
    // Cleared in the window's colour.
    EXPECT_EQ(ReadPixel(5, 5), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

// 638x358 is about 1.78:1. The projection becomes 16:9, and the viewport covers the whole window.
TEST_F(DefViewportTest, WideWindowLatchesWideScreen) {
    host.windowWidth = 638;
    host.windowHeight = 358;
    viewport.Apply();
    EXPECT_TRUE(viewport.WideScreen);
    TMatrix projection = GLMatrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(FrustumRight(projection, 100) / FrustumTop(projection, 100), 16.0 / 9.0, 1e-5);
    EXPECT_EQ(GLViewportBounds(), (std::array<GLint, 4>{0, 0, 638, 358}));
    // Once wide, always wide.
    host.windowWidth = 640;
    host.windowHeight = 480;
    viewport.Apply();
    EXPECT_TRUE(viewport.WideScreen);
    projection = GLMatrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(FrustumRight(projection, 100) / FrustumTop(projection, 100), 16.0 / 9.0, 1e-5);
}

// Stretch keeps the 4:3 projection and the WideScreen flag off, while the GL viewport still covers
// the wide window, so the picture is widened to fit.
TEST_F(DefViewportTest, StretchedPictureStaysFourByThree) {
    host.windowWidth = 638;
    host.windowHeight = 358;
    viewport.Stretch = true;
    viewport.Apply();
    EXPECT_FALSE(viewport.WideScreen);
    const TMatrix projection = GLMatrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(FrustumRight(projection, 100) / FrustumTop(projection, 100), 4.0 / 3.0, 1e-5);
    EXPECT_EQ(GLViewportBounds(), (std::array<GLint, 4>{0, 0, 638, 358}));  // stretched to the window
}

// Expected bounds for each pair of chosen monitor and monitor count. The last case is 1280 + 1920
// = 3200 wide and max(1024, 1080) = 1080 high.
TEST_F(DefViewportTest, FullScreenBoundsFollowTheMonitorChoice) {
    struct Case {
        int32_t monitor, monitors;
        std::array<GLint, 4> bounds;
    } cases[] = {
        {-1, 2, {0, 0, 1280, 1024}},  // no choice: the screen
        {1, 1, {0, 0, 1280, 1024}},   // one monitor: the screen
        {1, 2, {0, 0, 1920, 1080}},   // that monitor
        {3, 2, {0, 0, 3200, 1100}},   // count + 1: the virtual desktop
        {2, 2, {0, 0, 3200, 1080}},   // anything else: the first two side by side
    };
    host.fullScreen = true;
    host.desktopWidth = 3200;
    host.desktopHeight = 1100;
    for (const Case& c : cases) {
        host.monitor = c.monitor;
        host.monitorCount = c.monitors;
        viewport.Cleared = false;  // the clear would set the window's viewport
        viewport.Apply();
        EXPECT_EQ(GLViewportBounds(), c.bounds) << c.monitor << "/" << c.monitors;
    }
}

// Full screen on the 1280x1024 screen (5:4) does not set WideScreen.
TEST_F(DefViewportTest, FullScreenOnANarrowDesktopStaysFourByThree) {
    host.fullScreen = true;
    host.windowWidth = 1280;
    host.windowHeight = 1024;
    viewport.Apply();
    EXPECT_FALSE(viewport.WideScreen);
    const TMatrix projection = GLMatrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(FrustumRight(projection, 100) / FrustumTop(projection, 100), 4.0 / 3.0, 1e-5);
}

// Variant 0 is disabled with output, and variant 1 is enabled without output. Either way Apply
// must leave the viewport, projection, clear colour and pixels set here as they were, and make no
// TGLViewport.
TEST_F(DefViewportTest, DisabledOrWithoutOutputTouchesNothing) {
    glViewport(1, 2, 3, 4);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int variant = 0; variant < 2; ++variant) {
        viewport.Enabled = variant != 0;
        host.hasOutput = variant == 0;
        viewport.Apply();
        EXPECT_EQ(ReadPixel(5, 5), (std::array<uint8_t, 4>{0, 0, 255, 255}));
        EXPECT_EQ(GLViewportBounds(), (std::array<GLint, 4>{1, 2, 3, 4}));
        EXPECT_EQ(GLMatrix(GL_PROJECTION_MATRIX), IdentityMatrix());
        std::array<float, 4> clear{};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
        EXPECT_EQ(clear, (std::array<float, 4>{0, 0, 1, 1}));
        EXPECT_EQ(viewport.GLViewport(), nullptr);
    }
}

// With no clear bits, the green picture survives. The clear colour is still set to the window's
// red, and depth writes are turned back on although nothing is cleared.
TEST_F(DefViewportTest, EmptyClearModeClearsNothingButSetsTheColour) {
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    viewport.ClearMode = 0;
    viewport.Apply();
    EXPECT_EQ(ReadPixel(5, 5), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    std::array<float, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_EQ(clear, (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(OpenGL().GetInt(GL_DEPTH_WRITEMASK), GL_TRUE);
}

// VectorNormalize of a zero vector gives zero, so every basis row and every dot product with the
// position is 0. The matrix is all zeros except w, with no NaN.
TEST_F(DefViewportTest, ZeroCameraDirectionGivesADegenerateButFiniteView) {
    viewport.Camera.Direction.SetVector({0, 0, 0});
    viewport.Camera.Position.SetVector({1, 2, 3});
    viewport.Apply();
    const TMatrix modelview = GLMatrix(GL_MODELVIEW_MATRIX);
    // Checks the first 15 elements; element 15 is checked apart.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(modelview[static_cast<size_t>(i)], 0.0f) << i;
    EXPECT_EQ(modelview[15], 1.0f);
}

// With SetOrthoSize(40, 30, 1, 10), p[0] = 2/40, and p[12] = -1 puts left at 0 and right at 40.
// With SetPerspective(90, 2, 1, 100), top = 1 * tan(45°) = 1 and right = 2, so p[5] = 2/2 = 1 and
// p[0] = 2/4 = 0.5.
TEST_F(GLContextTest, GLViewportAppliesOrthoAndFrustum) {
    TGLViewport* v = OpenGL().Viewports().Add();
    v->SetBounds(2, 3, 40, 30);
    v->SetOrthoSize(40, 30, 1, 10);
    v->Perspective = false;
    v->Apply();
    EXPECT_EQ(GLViewportBounds(), (std::array<GLint, 4>{2, 3, 40, 30}));
    TMatrix p = GLMatrix(GL_PROJECTION_MATRIX);
    EXPECT_FLOAT_EQ(p[0], 2.0f / 40);
    EXPECT_FLOAT_EQ(p[12], -1);
    v->SetPerspective(90, 2, 1, 100);
    EXPECT_DOUBLE_EQ(v->Frustum.right, 2 * v->Frustum.top);
    EXPECT_NEAR(v->Frustum.top, 1, 1e-12);
    v->Perspective = true;
    v->Position = {0, 0, 5};
    v->Apply();
    p = GLMatrix(GL_PROJECTION_MATRIX);
    EXPECT_FLOAT_EQ(p[5], 1);    // 2n / (t - b)
    EXPECT_FLOAT_EQ(p[0], 0.5f); // 2n / (r - l)
    EXPECT_FLOAT_EQ(GLMatrix(GL_MODELVIEW_MATRIX)[14], -5);
}

}  // namespace
}  // namespace calidor
