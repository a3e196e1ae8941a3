// A real OpenGL context (Mesa under Xvfb) for any test that needs one.
//
//   TEST_F(GLContextTest, Something) {   // fixture: 64 x 64 window, active context
//       glClear(GL_COLOR_BUFFER_BIT);     // calls go through the current table
//       auto pixel = ReadPixel(0, 0);     // RGBA of the back buffer
//   }
//
// Or make one yourself: calidor::test::GLTestContext gl(640, 480); then
// gl.OpenGL() is the active TCustomOpenGL and gl.Dc() its device context.
// Tests run under xvfb-run (ctest does that through scripts/test); without an
// X display the fixture fails with a message rather than skipping.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "gl/CustomOpenGL.h"
#include "gl/GLApi.h"
#include "platform/GLPlatform.h"

namespace calidor::test {

class GLTestContext {
public:
    // Creates a mapped window of the given size in the visual of the format
    // the context chooses, and activates `openGL` on it (a fresh
    // TCustomOpenGL when none is given).
    explicit GLTestContext(int width = 64, int height = 64, std::unique_ptr<TCustomOpenGL> openGL = nullptr)
        : openGL_(openGL ? std::move(openGL) : std::make_unique<TCustomOpenGL>()) {
        const unsigned long visual = openGL_->PreferredVisualId();
        if (visual == 0) {
            error_ = "no usable pixel format (is an X display running? use xvfb-run)";
            return;
        }
        window_ = platform::NativeGLWindow::Create(width, height, visual);
        if (!window_) {
            error_ = "cannot create an X window";
            return;
        }
        openGL_->Activate(window_->Dc());
        if (!openGL_->Active()) error_ = "activation failed: " + openGL_->ActivationError();
    }
    ~GLTestContext() {
        // The context goes before the window it draws into.
        if (openGL_) openGL_->Deactivate();
        openGL_.reset();
        window_.reset();
    }

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    TCustomOpenGL& OpenGL() const { return *openGL_; }
    platform::DeviceContext Dc() const { return window_ ? window_->Dc() : nullptr; }
    platform::NativeGLWindow& Window() const { return *window_; }

private:
    std::unique_ptr<TCustomOpenGL> openGL_;
    std::unique_ptr<platform::NativeGLWindow> window_;
    std::string error_;
};

// RGBA of one pixel of the current read buffer (the back buffer).
inline std::array<uint8_t, 4> ReadPixel(int x, int y) {
    std::array<uint8_t, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Fixture: a 64 x 64 window with an active context for every test.
class GLContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl_ = std::make_unique<GLTestContext>(Width(), Height());
        ASSERT_TRUE(gl_->Ok()) << gl_->Error();
    }
    void TearDown() override { gl_.reset(); }
    virtual int Width() const { return 64; }
    virtual int Height() const { return 64; }

    TCustomOpenGL& OpenGL() const { return gl_->OpenGL(); }
    platform::DeviceContext Dc() const { return gl_->Dc(); }
    GLTestContext& Context() const { return *gl_; }

private:
    std::unique_ptr<GLTestContext> gl_;
};

}  // namespace calidor::test
