// The rendering context on a real Mesa context: activation and its failures,
// render modes, swaps, queries, extension strings and capture.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <functional>

#include "core/Error.h"
#include "gl/AppOpenGL.h"
#include "gl/CustomOpenGL.h"
#include "gl/GLScreenShot.h"
#include "gl/GLTextures.h"
#include "support/GLTestContext.h"
#include "support/Sandbox.h"

namespace calidor {
namespace {

using test::GLContextTest;
using test::GLTestContext;
using test::ReadPixel;

// Checks that the fixture's context is active on a Mesa driver and that each queried string is
// filled. The extension list must hold more than ten names, none of them still holding a blank or
// a comma, and GL_MAX_LIGHTS must be at least 8. The red clear is then read back at (3,3), which
// shows that drawing reaches the window's buffer.
TEST_F(GLContextTest, ActivatesOnARealWindowAndReportsItsStrings) {
    EXPECT_TRUE(OpenGL().Active());
    EXPECT_NE(OpenGL().Version().find("Mesa"), std::string::npos) << OpenGL().Version();
    EXPECT_FALSE(OpenGL().GetRendererName().empty());
    EXPECT_FALSE(OpenGL().GetVendorName().empty());
    EXPECT_GT(OpenGL().Extensions().size(), 10u);
    EXPECT_FALSE(OpenGL().WGLExtensions().empty());
    for (const auto& name : OpenGL().Extensions()) EXPECT_EQ(name.find_first_of(" ,"), std::string::npos);
    EXPECT_GE(OpenGL().GetInt(GL_MAX_LIGHTS), 8);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(ReadPixel(3, 3), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(GLContextTest, SoftwareRendererIsGeneric) {
    // llvmpipe draws on the CPU: every format is generic, so the mode reads
    // rmGeneric once the formats are known.
    EXPECT_TRUE(OpenGL().AcceleratedFormats().empty());
    EXPECT_FALSE(OpenGL().GenericFormats().empty());
    EXPECT_FALSE(OpenGL().HardwareAccelerated());
    // RenderMode reads rmGeneric here rather than the rmOpenGL of a context that knows no formats,
    // because activation has already enumerated them.
    EXPECT_EQ(OpenGL().RenderMode(), rmGeneric);
}

// The texture is uploaded before Deactivate so the test can see the GL name dropped while the
// pixel copy survives. FormatsEnumerated goes false while the library stays loaded, so the next
// Activate enumerates afresh without loading the library again.
TEST_F(GLContextTest, DeactivatesAndActivatesAgainOnTheSameWindow) {
    TGLTexture* texture = OpenGL().Textures().AddRGB8(2, 2);
    std::fill_n(texture->Data(), texture->ImageSize(), uint8_t{200});
    texture->UpLoad();
    ASSERT_TRUE(texture->Uploaded());

    OpenGL().Deactivate();
    EXPECT_FALSE(OpenGL().Active());
    EXPECT_FALSE(OpenGL().FormatsEnumerated());
    EXPECT_TRUE(OpenGL().LibraryLoaded());
    EXPECT_FALSE(texture->Uploaded());  // the name went with the context...
    EXPECT_TRUE(texture->HasData());    // ...the pixels stayed
    glClear(GL_COLOR_BUFFER_BIT);       // no context: calls do nothing

    // The same device context is activated again; ActivationError is streamed so that a failure
    // says why.
    OpenGL().Activate(Dc());
    ASSERT_TRUE(OpenGL().Active()) << OpenGL().ActivationError();
    // Enable alone must notice the missing name and send the kept pixels to the new context; no
    // explicit UpLoad call is made.
    texture->Enable();  // uploads again into the new context
    EXPECT_TRUE(texture->Uploaded());
    uint8_t texels[12] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    EXPECT_EQ(texels[0], 200);
    EXPECT_EQ(texels[11], 200);
}

// Uses a context that was never activated. GetInt must throw this exact message rather than query
// GL. The other getters fall back to defaults: an empty renderer name, rmOpenGL as the mode since
// no formats are known, WaitSync on and even swap parity.
TEST(GLContext, GetIntRaisesWhileInactive) {
    TCustomOpenGL openGL;
    try {
        openGL.GetInt(GL_MAX_LIGHTS);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "TCustomOpenGL.GetInt error: OpenGL is not activated!");
    }
    EXPECT_EQ(openGL.GetRendererName(), "");  // nothing queried while inactive
    EXPECT_EQ(openGL.RenderMode(), rmOpenGL);
    EXPECT_TRUE(openGL.WaitSync());
    EXPECT_TRUE(openGL.SwapParity());
}

// SwapParity is true after an even number of SwapBuffers calls and false after an odd number.
// SwapIfPending presents only when one swap is left over, which restores even parity. Trace: with
// 0 swaps, pending does nothing; after 1 swap it presents, making 2; 2 more keep the count even,
// so pending does nothing.
TEST_F(GLContextTest, SwapIfPendingPresentsOnlyAfterAnOddNumberOfSwaps) {
    EXPECT_TRUE(OpenGL().SwapParity());
    OpenGL().SwapIfPending(Dc());  // none yet: nothing
    EXPECT_TRUE(OpenGL().SwapParity());
    OpenGL().SwapBuffers(Dc());
    EXPECT_FALSE(OpenGL().SwapParity());
    OpenGL().SwapIfPending(Dc());  // one pending: presents
    EXPECT_TRUE(OpenGL().SwapParity());
    OpenGL().SwapBuffers(Dc());
    OpenGL().SwapBuffers(Dc());
    OpenGL().SwapIfPending(Dc());  // even: nothing
    EXPECT_TRUE(OpenGL().SwapParity());
}

// The injected FakeClock lets the test read the paced time from clock.now and the waits from
// clock.slept. At 60 Hz, 61 swaps span 60 periods of 1000/60 ms each, 1000 ms in all; the range
// 999 to 1001 allows for rounding to whole milliseconds.
TEST(GLContext, WaitSyncHoldsSwapsToTheRefreshRateWhereTheWindowSystemDoesNot) {
    test::FakeClock clock;
    GLTestContext gl(32, 32, std::make_unique<TCustomOpenGL>(clock));
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    TCustomOpenGL& context = gl.OpenGL();
    // Xvfb offers no swap control and tells no refresh rate: 60 Hz is assumed.
    ASSERT_TRUE(context.Pacer().Pacing());
    EXPECT_EQ(context.Pacer().RefreshRate(), 60);
    EXPECT_TRUE(context.WaitSync());
    // No swap has been paced yet, so the delay is still 0; after the 61 swaps it must be positive.
    EXPECT_EQ(context.SwapDelay(), 0u);
    const uint32_t start = clock.now;
    for (int i = 0; i < 61; ++i) context.SwapBuffers(gl.Dc());
    EXPECT_GE(clock.now - start, 999u) << "61 swaps take 60 refresh periods";
    EXPECT_LE(clock.now - start, 1001u);
    EXPECT_GT(context.SwapDelay(), 0u);
    // The frame left pending by the odd count is no new frame: it goes at once.
    clock.slept.clear();
    context.SwapIfPending(gl.Dc());
    EXPECT_TRUE(clock.slept.empty());
    // Without WaitSync swaps come back to back.
    context.SetWaitSync(false);
    EXPECT_EQ(context.SwapDelay(), 0u);
    for (int i = 0; i < 10; ++i) context.SwapBuffers(gl.Dc());
    EXPECT_TRUE(clock.slept.empty());
}

// Each setter is called through a member pointer with true and then false, and glIsEnabled reads
// the state back, so each switch must reach GL in both directions. The capability is streamed to
// name the one that fails. The perspective hint maps false to GL_FASTEST and true to GL_NICEST.
TEST_F(GLContextTest, StateSwitchesIssueTheirCalls) {
    struct Switch {
        void (TCustomOpenGL::*set)(bool);
        GLenum capability;
    } switches[] = {{&TCustomOpenGL::SetBlend, GL_BLEND},
                    {&TCustomOpenGL::SetCullFace, GL_CULL_FACE},
                    {&TCustomOpenGL::SetDepthTest, GL_DEPTH_TEST},
                    {&TCustomOpenGL::SetLighting, GL_LIGHTING},
                    {&TCustomOpenGL::SetTexture2D, GL_TEXTURE_2D}};
    for (const Switch& s : switches) {
        (OpenGL().*s.set)(true);
        EXPECT_TRUE(glIsEnabled(s.capability)) << s.capability;
        (OpenGL().*s.set)(false);
        EXPECT_FALSE(glIsEnabled(s.capability)) << s.capability;
    }
    OpenGL().SetPerspectiveHint(false);
    EXPECT_EQ(OpenGL().GetInt(GL_PERSPECTIVE_CORRECTION_HINT), GL_FASTEST);
    OpenGL().SetPerspectiveHint(true);
    EXPECT_EQ(OpenGL().GetInt(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
}

// GLExtensionSupported matches any substring, not whole names. After the override, "GL_EXT_bgra"
// is found inside "GL_EXT_bgra_plus" and "GL_ARB_multitexture" inside
// "GL_ARB_multitexture_extended". Passing nullptr restores the context's own string, in which
// "GL_EXT_bgra_plus" is not found.
TEST_F(GLContextTest, ExtensionTestIsASubstringTest) {
    EXPECT_TRUE(GLExtensionSupported("GL_ARB_multitexture"));
    EXPECT_FALSE(GLExtensionSupported("GL_NO_such_extension"));
    OverrideGLExtensions("GL_EXT_bgra_plus GL_ARB_multitexture_extended");
    EXPECT_TRUE(GLExtensionSupported("GL_EXT_bgra"));
    EXPECT_TRUE(GLExtensionSupported("GL_ARB_multitexture"));
    EXPECT_FALSE(GLExtensionSupported("GL_EXT_packed_pixels"));
    OverrideGLExtensions(nullptr);
    EXPECT_FALSE(GLExtensionSupported("GL_EXT_bgra_plus"));
}

// Blanks and commas both separate names, and runs of them yield no empty names, so "A B,C  ,, D"
// gives four. An empty string and a null pointer both give an empty list.
TEST(GLContext, ExtensionStringsSplitAtBlanksAndCommas) {
    EXPECT_EQ(SplitExtensions("A B,C  ,, D"), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(SplitExtensions("").empty());
    EXPECT_TRUE(SplitExtensions(nullptr).empty());
}

// When the alternative library cannot be loaded, Activate fails and names that library in
// ActivationError. The mode falls back from rmDirectX to rmOpenGL and no library stays loaded, so
// the second Activate on the same window goes through the ordinary library.
TEST(GLContext, AlternativeRendererThatCannotLoadFallsBackToOpenGL) {
    auto openGL = std::make_unique<TCustomOpenGL>();
    openGL->SetAlternativeLibrary("libcalidor-no-such-gl.so.9");
    openGL->SetRenderMode(rmDirectX);
    // The test context activates only after finding a visual, so make the
    // window with the ordinary library's choice first.
    auto window = platform::NativeGLWindow::Create(32, 32, TCustomOpenGL().PreferredVisualId());
    ASSERT_NE(window, nullptr);
    openGL->Activate(window->Dc());
    EXPECT_FALSE(openGL->Active());
    EXPECT_NE(openGL->ActivationError().find("libcalidor-no-such-gl.so.9"), std::string::npos)
        << openGL->ActivationError();
    EXPECT_EQ(openGL->RenderMode(), rmOpenGL);
    EXPECT_FALSE(openGL->LibraryLoaded());
    // The next attempt loads the ordinary library and succeeds.
    openGL->Activate(window->Dc());
    EXPECT_TRUE(openGL->Active()) << openGL->ActivationError();
    openGL->Deactivate();
}

// With rmDirectX and no library set, the default alternative is "libGLX_mesa.so.0", and
// GLTestContext activates through it. The green clear read back shows that drawing goes through
// that library.
TEST(GLContext, AlternativeRendererDrawsThroughItsOwnLibrary) {
    auto openGL = std::make_unique<TCustomOpenGL>();
    openGL->SetRenderMode(rmDirectX);
    EXPECT_EQ(openGL->AlternativeLibrary(), "libGLX_mesa.so.0");
    GLTestContext gl(16, 16, std::move(openGL));
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(ReadPixel(2, 2), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    // Mesa's llvmpipe is software: the mode reads generic after enumeration.
    EXPECT_EQ(gl.OpenGL().RenderMode(), rmGeneric);
}

// A context whose device context offers made-up formats.
class FakeFormatsOpenGL : public TCustomOpenGL {
public:
    explicit FakeFormatsOpenGL(std::vector<platform::PixelFormatDescriptor> formats) : formats_(std::move(formats)) {}

protected:
    // Returns the stored list for any device context, so format selection sees only the formats a
    // test chose.
    std::vector<platform::PixelFormatDescriptor> DescribePixelFormats(DeviceContext) override { return formats_; }

private:
    std::vector<platform::PixelFormatDescriptor> formats_;
};

// Builds a double-buffered format that draws to a window, with 24 colour and 16 depth bits. The
// tests vary the number and the generic flag to steer which format is chosen and where activation
// fails.
platform::PixelFormatDescriptor Descriptor(int number, bool generic = true) {
    platform::PixelFormatDescriptor d;
    d.formatNumber = number;
    d.colorBits = 24;
    d.depthBits = 16;
    d.drawToWindow = true;
    d.doubleBuffer = true;
    d.generic = generic;
    return d;
}

// Each case makes activation fail at a different step, and the test expects the matching message
// with the context left inactive. An empty list leaves no index selected. A format numbered 0 is
// not set. An 8-bit 3-3-2 format needs a palette the window cannot take. The format number 1000000
// gets as far as context creation, which fails.
TEST(GLContext, CreateRCFailuresLeaveTheContextInactive) {
    auto window = platform::NativeGLWindow::Create(16, 16, TCustomOpenGL().PreferredVisualId());
    ASSERT_NE(window, nullptr);
    platform::PixelFormatDescriptor needsPalette = Descriptor(1);
    needsPalette.needPalette = true;  // on a true-colour window no colour map can be installed
    needsPalette.colorBits = 8;
    needsPalette.redBits = needsPalette.greenBits = 3;
    needsPalette.blueBits = 2;
    struct Case {
        std::vector<platform::PixelFormatDescriptor> formats;
        const char* message;
    } cases[] = {
        {{}, "Create RC failed: FormatIndex is not selected!"},
        {{Descriptor(0)}, "Create RC failed: Pixel Format is not choosed!"},
        {{needsPalette}, "Create RC failed: Palette is not created!"},
        {{Descriptor(1000000)}, "Create RC failed: Context is not created!"},
    };
    for (const Case& c : cases) {
        FakeFormatsOpenGL openGL(c.formats);
        openGL.Activate(window->Dc());
        EXPECT_FALSE(openGL.Active());
        EXPECT_EQ(openGL.ActivationError(), c.message);
    }
}

// RenderMode reports rmOpenGL until formats are enumerated, and Activate enumerates them even when
// it fails. Both contexts offer only format number 0, so activation stops before a context is
// made. With only generic formats the mode then reads rmGeneric; with one non-generic format it
// stays rmOpenGL and the formats split one and one.
TEST(GLContext, CurrentListFollowsTheAcceleratedFormats) {
    auto window = platform::NativeGLWindow::Create(16, 16, TCustomOpenGL().PreferredVisualId());
    ASSERT_NE(window, nullptr);
    {
        FakeFormatsOpenGL onlyGeneric({Descriptor(0, true)});
        EXPECT_EQ(onlyGeneric.RenderMode(), rmOpenGL);  // nothing known yet
        onlyGeneric.Activate(window->Dc());  // fails, but the formats are known now
        EXPECT_EQ(onlyGeneric.RenderMode(), rmGeneric);
        EXPECT_FALSE(onlyGeneric.HardwareAccelerated());
    }
    {
        FakeFormatsOpenGL accelerated({Descriptor(0, true), Descriptor(0, false)});
        accelerated.Activate(window->Dc());
        EXPECT_EQ(accelerated.ActivationError(), "Create RC failed: Pixel Format is not choosed!");
        EXPECT_EQ(accelerated.RenderMode(), rmOpenGL);
        EXPECT_TRUE(accelerated.HardwareAccelerated());
        EXPECT_EQ(accelerated.AcceleratedFormats().size(), 1u);
        EXPECT_EQ(accelerated.GenericFormats().size(), 1u);
    }
}

// The width makes a row 638 * 3 = 1914 bytes, and 1914 mod 4 = 2. Rows packed at an alignment of 4
// would be padded, so this size shows whether the capture packs them tightly.
class ScreenShotTest : public GLContextTest {
protected:
    int Width() const override { return 638; }
    int Height() const override { return 358; }
};

// The scissored clear paints rows 179 to 357 green over the red, with row 0 at the bottom. GetRow
// counts from the bottom, so rows 0 to 178 must be red and 179 to 357 green, and 358, one past the
// last row, yields nullptr. row[0] is the red byte of the first pixel, and row[637*3+1] is the
// green byte of the last pixel.
TEST_F(ScreenShotTest, CapturesPackedRowsFromTheBottomUp) {
    glClearColor(1, 0, 0, 1);  // bottom half red, top half green
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 179, 638, 179);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);  // capture must not depend on what was set before

    TGLScreenShot& shot = OpenGL().ScreenShot();
    shot.Capture(Dc());
    EXPECT_EQ(shot.CaptureCount(), 1);
    EXPECT_EQ(shot.Width(), 638);
    EXPECT_EQ(shot.Height(), 358);
    EXPECT_EQ(shot.RowSize(), 638 * 3);
    // No padding is expected anywhere: 1914 bytes per row times 358 rows.
    EXPECT_EQ(shot.BufferSize(), 638u * 3u * 358u);
    for (int y : {0, 1, 178}) {
        const uint8_t* row = shot.GetRow(y);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row[0], 255) << y;
        EXPECT_EQ(row[637 * 3 + 1], 0) << y;
    }
    for (int y : {179, 356, 357}) {
        const uint8_t* row = shot.GetRow(y);
        EXPECT_EQ(row[0], 0) << y;
        EXPECT_EQ(row[637 * 3 + 1], 255) << y;
    }
    EXPECT_EQ(shot.GetRow(358), nullptr);
    shot.Capture(Dc());
    EXPECT_EQ(shot.CaptureCount(), 2);
}

// Counts HideOutputWindow calls and deactivates the context there. It holds a pointer to a pointer
// because the context is made after the application and filled in later (self at 663).
class RecordingApplication : public IOpenGLApplication {
public:
    explicit RecordingApplication(TCustomOpenGL** openGL) : openGL_(openGL) {}
    void HideOutputWindow() override {
        ++hidden;
        (*openGL_)->Deactivate();  // destroying the window stops OpenGL
    }
    int hidden = 0;

private:
    TCustomOpenGL** openGL_;
};

// Setting the current mode again changes nothing. Switching an active context to rmDirectX asks
// the application to hide its window, which deactivates it here, and leaves no library loaded.
// Switching back while inactive only stores the mode, and the next Activate loads the ordinary
// library.
TEST(GLContext, AppContextDropsTheWindowAndLibraryOnARendererChange) {
    TCustomOpenGL* self = nullptr;
    RecordingApplication application(&self);
    auto appOpenGL = std::make_unique<TCustomAppOpenGL>(&application);
    self = appOpenGL.get();
    GLTestContext gl(16, 16, std::move(appOpenGL));
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    TCustomOpenGL& openGL = gl.OpenGL();
    openGL.SetRenderMode(openGL.RenderMode());  // no change: nothing happens
    EXPECT_EQ(application.hidden, 0);
    EXPECT_TRUE(openGL.Active());
    openGL.SetRenderMode(rmDirectX);
    EXPECT_EQ(application.hidden, 1);
    EXPECT_FALSE(openGL.Active());
    EXPECT_FALSE(openGL.LibraryLoaded());
    openGL.SetRenderMode(rmOpenGL);  // inactive now: only stored
    EXPECT_EQ(application.hidden, 1);
    openGL.Activate(gl.Dc());
    EXPECT_TRUE(openGL.Active()) << openGL.ActivationError();
}

// The screen's real formats that draw to a window in another visual than the
// screen's default one: whatever is chosen among them needs a window made
// for it, as a window made before the choice is not.
std::vector<platform::PixelFormatDescriptor> FormatsOutsideTheDefaultVisual() {
    // The display is opened only to read the default visual's ID, and it is closed before the
    // context enumerates formats by itself.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {};
    VisualID defaultVisual = XVisualIDFromVisual(DefaultVisual(display, DefaultScreen(display)));
    XCloseDisplay(display);
    TCustomOpenGL screen;
    screen.HardwareAccelerated();  // enumerates the screen's formats
    std::vector<platform::PixelFormatDescriptor> formats;
    // Both lists are searched. Only formats that draw to a window and carry a visual other than
    // the default are kept, and a visualId of 0 is skipped.
    for (const auto* list : {&screen.AcceleratedFormats(), &screen.GenericFormats()})
        for (const TPixelFormatInfo& format : *list)
            if (format.Descriptor.drawToWindow && format.Descriptor.visualId != 0 &&
                format.Descriptor.visualId != defaultVisual)
                formats.push_back(format.Descriptor);
    return formats;
}

// An application whose output window is made the way the OpenGL application
// makes it: in the visual the context would choose, dropped when asked.
class WindowMakingApplication : public IOpenGLApplication {
public:
    // Resetting the window stands for the application destroying its output window; the counter
    // shows how often that was asked for.
    void HideOutputWindow() override {
        ++dropped;
        window.reset();
    }
    // The window takes openGL.PreferredVisualId(), so a window made after a failed alternative
    // library follows the ordinary library's choice.
    void MakeWindow(TCustomOpenGL& openGL) { window = platform::NativeGLWindow::Create(32, 32, openGL.PreferredVisualId()); }
    std::unique_ptr<platform::NativeGLWindow> window;
    int dropped = 0;
};

// The formats a device context offers come from `formats`, which may look
// at the library the context has loaded.
class MadeUpFormatsAppOpenGL : public TCustomAppOpenGL {
public:
    using Formats = std::function<std::vector<platform::PixelFormatDescriptor>(const TCustomOpenGL&)>;
    MadeUpFormatsAppOpenGL(IOpenGLApplication* application, Formats formats)
        : TCustomAppOpenGL(application), formats_(std::move(formats)) {}

protected:
    // The callback gets *this so it can answer by LibraryName(), offering different formats for
    // each loaded library.
    std::vector<platform::PixelFormatDescriptor> DescribePixelFormats(DeviceContext) override { return formats_(*this); }

private:
    Formats formats_;
};

// In both cases the first window is made for the alternative library's choice. Activation fails,
// the mode falls back to rmOpenGL, and the application is asked once to drop the window. A window
// made again then fits the ordinary library's choice, so activation succeeds with kOpenGLLibrary
// and draws blue. Deactivating afterwards must not drop the window again, so dropped stays 1.
TEST(GLContext, AFailedAlternativeRendererHasTheWindowMadeAnewForTheOrdinaryLibrarysChoice) {
    const std::vector<platform::PixelFormatDescriptor> real = FormatsOutsideTheDefaultVisual();
    ASSERT_FALSE(real.empty()) << "the X server offers GL formats in visuals of their own";
    struct Case {
        const char* what;
        const char* alternative;
        MadeUpFormatsAppOpenGL::Formats formats;
    };
    const Case cases[] = {
        {"an alternative library that is not there", "libcalidor-no-such-gl.so.9",
         [&](const TCustomOpenGL&) { return real; }},
        // Software formats only: reading the mode turns rmDirectX into
        // rmGeneric, and the alternative library is still the one that failed.
        {"an alternative library whose format cannot be set", TCustomOpenGL::kDefaultAlternativeLibrary,
         [&](const TCustomOpenGL& openGL) {
             // Only the ordinary library sees the screen's real formats. Any other library gets a
             // single generic format numbered 0, which cannot be set.
             return openGL.LibraryName() == TCustomOpenGL::kOpenGLLibrary
                        ? real
                        : std::vector<platform::PixelFormatDescriptor>{Descriptor(0)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowMakingApplication application;
        MadeUpFormatsAppOpenGL openGL(&application, c.formats);
        openGL.SetAlternativeLibrary(c.alternative);
        openGL.SetRenderMode(rmDirectX);
        application.MakeWindow(openGL);
        ASSERT_NE(application.window, nullptr);
        openGL.Activate(application.window->Dc());
        EXPECT_FALSE(openGL.Active());
        EXPECT_EQ(openGL.RenderMode(), rmOpenGL);
        EXPECT_EQ(application.dropped, 1) << "the window of the failed library's choice goes";
        EXPECT_EQ(application.window, nullptr);

        application.MakeWindow(openGL);
        ASSERT_NE(application.window, nullptr);
        openGL.Activate(application.window->Dc());
        ASSERT_TRUE(openGL.Active()) << openGL.ActivationError();
        EXPECT_EQ(openGL.LibraryName(), TCustomOpenGL::kOpenGLLibrary);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(ReadPixel(2, 2), (std::array<uint8_t, 4>{0, 0, 255, 255}));
        openGL.Deactivate();
        EXPECT_EQ(application.dropped, 1);
    }
}

}  // namespace
}  // namespace calidor
