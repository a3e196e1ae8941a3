// The OpenGL application on Mesa under Xvfb: the frame's order and delta
// times, the context's initial state, display switches rebuilding window and
// context, the empty-mode-list warning, screenshots and films written and
// decoded, the capture keys, the exception hook and the stored settings.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/GLApp.h"
#include "app/ImageFiles.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "gl/GLScreenShot.h"
#include "gl/GLTextures.h"
#include "glapp/GLAppSupport.h"
#include "platform/GLWindows.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Session.h"

namespace calidor {
namespace {

using test::FakeVideoModes;
using test::BackBufferPicture;
using test::BackBufferPixel;

// --- Pure helpers ---

TEST(ScreenShotNames, TheCounterGoesBeforeTheExtension) {
    struct Case {
        const char* name;
        int count;
        const char* expected;
    };
    // The five-digit counter goes before the extension of the last path part only. A dot in a
    // folder name is no extension, and a name without an extension gets the counter at its end.
    const Case cases[] = {
        {"Name.jpg", 1, "Name00001.jpg"},   {"calidor.jpg", 12, "calidor00012.jpg"},
        {"Film.bmp", 99999, "Film99999.bmp"}, {"shot.jpeg", 3, "shot00003.jpeg"},
        {"dir.v2/film", 1, "dir.v2/film00001"}, {"/tmp/a.b/c.JPG", 7, "/tmp/a.b/c00007.JPG"},
        {"x", 2, "x00002"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberedFileName(c.name, c.count), c.expected) << c.name;
}

// The option and the three values after it are taken out of args, and the other arguments keep
// their order.
TEST(FilmCommandLine, FoundRemovedAndChecked) {
    std::vector<std::string> args = {"/s", "--record-film", "50", "25", "out/fire.jpg", "-x"};
    auto request = TakeFilmRequest(args);
    ASSERT_TRUE(request);
    EXPECT_EQ(*request, (TFilmRequest{50, 25, "out/fire.jpg"}));
    EXPECT_EQ(args, (std::vector<std::string>{"/s", "-x"}));

    // Without the option the answer is empty and args are left whole.
    std::vector<std::string> none = {"/p", "1234"};
    EXPECT_FALSE(TakeFilmRequest(none));
    EXPECT_EQ(none.size(), 2u);

    struct Bad {
        std::vector<std::string> args;
        bool conversion;
    };
    // The bad cases are a missing file name, a count that is not a number (ConvertError), zero, a
    // negative number, and an empty name. The flag picks which exception type is expected.
    const Bad bad[] = {{{"--record-film", "10", "25"}, false},
                       {{"--record-film", "ten", "25", "a.jpg"}, true},
                       {{"--record-film", "0", "25", "a.jpg"}, false},
                       {{"--record-film", "10", "-5", "a.jpg"}, false},
                       {{"--record-film", "10", "25", ""}, false}};
    for (const Bad& b : bad) {
        std::vector<std::string> copy = b.args;
        if (b.conversion)
            EXPECT_THROW(TakeFilmRequest(copy), ConvertError);
        else
            EXPECT_THROW(TakeFilmRequest(copy), Error);
    }
}

// Depth must be at least 16 bits and height at least 480 lines. A refresh rate of 0 is still
// accepted.
TEST(DisplayModeFilter, AtLeast16BitsAnd480Lines) {
    EXPECT_TRUE(AcceptDisplayMode({640, 480, 16, 60}));
    EXPECT_TRUE(AcceptDisplayMode({1280, 1024, 32, 0}));
    EXPECT_FALSE(AcceptDisplayMode({640, 480, 8, 60}));
    EXPECT_FALSE(AcceptDisplayMode({800, 479, 32, 60}));
}

// --- The application on a real window and context ---

// Draws a picture that tells up from down and left from right: blue
// background, a red quad in the lower left quarter and a green one in the
// upper right.
void DrawAsymmetricPicture() {
    // Identity matrices put the vertices straight into clip space, so (-1,-1)-(0,0) is the lower
    // left quarter. Depth, texture and lighting are off so the colours show as given.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glColor3f(1, 0, 0);
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(0, 0);
    glVertex2f(-1, 0);
    glColor3f(0, 1, 0);
    glVertex2f(0, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
}

// The fake display offers 800x600x16 and 1280x1024x32. The window is 160x120. The current folder
// is a temporary one, so captures with relative names land there.
class GLApplication : public test::AppTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::PlatformSession::HasDisplay()) << "needs an X display (xvfb-run)";
        app.Title = "Calidor";
        app.MainForm = &form;
        modes.offered = {{800, 600, 16, 60}, {1280, 1024, 32, 60}};
        display = std::make_unique<TGLDisplay>(modes);
        glapp = std::make_unique<TCustomGLApplication>(app, &form, clock);
        glapp->SetDisplay(display.get());
        display->Loaded();
        window.SetBounds(0, 0, 160, 120);
        glapp->SetWindow(&window);
        glapp->SetupPaths("/opt/fire/calidor");
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(shots.Path());
    }
    // The folder is restored first. glapp is destroyed here, while window and display, which it
    // was given, still exist.
    void TearDown() override {
        std::filesystem::current_path(previousFolder);
        glapp.reset();
    }

    // One idle pass; what Idle leaves in done is not looked at.
    void Frame() {
        bool done = true;
        glapp->Idle(done);
    }
    // A key message as the queue would carry it (the scan code tells the keys apart).
    void PostKey(uint32_t message, uint32_t key, uint32_t scan) {
        // Keyboard lParam layout: repeat count 1 in the low bits and the scan code from bit 16. A
        // key-up also sets bits 30 and 31.
        uint32_t lParam = 1 | (scan << 16);
        if (message == platform::WM_KEYUP) lParam |= 3u << 30;
        platform::PostMessage(window.Handle(), message, key, intptr_t(lParam));
    }

    platform::PlatformSession session;
    test::FakeClock clock;
    FakeVideoModes modes;
    std::unique_ptr<TGLDisplay> display;
    TGLWindow window;
    std::unique_ptr<TCustomGLApplication> glapp;
    test::TempDir shots;  // the current folder while the test runs
    std::filesystem::path previousFolder;
};

// 0xFFFFFFD0 is 48 ms before the 32-bit clock wraps. After +40 it is 0xFFFFFFF8, and +20 wraps to
// 12, so the delta must come from unsigned subtraction to read 20 ms. Deltas are in seconds, and
// the first frame's delta is 0.
TEST_F(GLApplication, FramesUpdateBeforeRenderWithDeltasFromTheClock) {
    std::vector<std::string> calls;
    std::vector<float> updates, renders;
    glapp->OnStartOpenGL = [&] { calls.push_back("start"); };
    glapp->OnResizeViewport = [&](int32_t w, int32_t h) {
        calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    };
    glapp->OnUpdate = [&](float delta) {
        calls.push_back("update");
        updates.push_back(delta);
    };
    glapp->OnRender = [&](float delta, bool select) {
        calls.push_back("render");
        renders.push_back(delta);
        EXPECT_FALSE(select);
    };
    clock.now = 0xFFFFFFD0u;
    Frame();
    clock.now += 40;
    Frame();
    clock.now += 20;  // the clock wraps around between these two frames
    Frame();
    clock.now += 36;
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "resize 160x120", "update", "render", "update", "render",
                                               "update", "render", "update", "render"}));
    ASSERT_EQ(renders.size(), 4u);
    EXPECT_EQ(renders[0], 0.0f);  // the first frame
    EXPECT_FLOAT_EQ(renders[1], 0.040f);
    EXPECT_FLOAT_EQ(renders[2], 0.020f);
    EXPECT_FLOAT_EQ(renders[3], 0.036f);
    EXPECT_EQ(updates, renders);
}

// The end request raised inside OnStart stops the start before any window or context is made.
// ProcessMessages then terminates the application, and later frames make no context either.
TEST_F(GLApplication, ASignalToEndDuringStartUpMakesNoWindowAndNoContext) {
    glapp->OnStart = [] { raise(SIGTERM); };  // arrives while the application starts
    Frame();
    EXPECT_FALSE(window.HandleAllocated());
    EXPECT_FALSE(glapp->OpenGL().Active());
    app.ProcessMessages();  // the loop takes the request
    EXPECT_TRUE(app.Terminated());
    Frame();
    EXPECT_FALSE(glapp->OpenGL().Active());
}

// The first frame draws at once. A frame that comes sooner than one 60 Hz refresh yields to a
// waiting message and leaves it queued. With an empty queue the pass waits out the refresh, and
// the fake clock moves at least 16 ms (1000/60 ≈ 16.7).
TEST_F(GLApplication, AFrameThatIsNotDueLetsWaitingMessagesGoFirst) {
    int renders = 0;
    glapp->OnRender = [&](float, bool) { ++renders; };
    Frame();  // starts OpenGL and draws the first frame at once
    ASSERT_EQ(renders, 1);
    // Xvfb offers no swap control: the context holds its swaps to 60 Hz.
    ASSERT_TRUE(glapp->OpenGL().Pacer().Pacing());
    ASSERT_GT(glapp->OpenGL().SwapDelay(), 0u);
    test::PumpPending();
    platform::PostMessage(0, platform::WM_USER);
    Frame();
    EXPECT_EQ(renders, 1) << "a waiting message goes before a frame that is not due";
    bool found = false;
    platform::Message msg;
    while (platform::PeekMessage(msg)) found = found || msg.message == platform::WM_USER;
    EXPECT_TRUE(found) << "the message is still there to be handled";
    // With nothing waiting, the pass waits for the refresh and draws.
    const uint32_t before = clock.now;
    for (int i = 0; i < 100 && renders < 2; ++i) {
        Frame();
        test::PumpPending();
    }
    EXPECT_EQ(renders, 2);
    EXPECT_GE(clock.now - before, 16u) << "a frame no sooner than one refresh after the last";
}

// OnUpdate runs only together with OnRender, even though the context starts.
TEST_F(GLApplication, WithoutOnRenderNothingIsUpdated) {
    int updates = 0;
    glapp->OnUpdate = [&](float) { ++updates; };
    Frame();
    Frame();
    EXPECT_TRUE(glapp->OpenGL().Active());
    EXPECT_EQ(updates, 0);
}

// After the start: alpha test GL_GREATER with reference 0, blending by source alpha, smooth
// shading, and dithering on. A second StartOpenGL on an active context does not call
// OnStartOpenGL.
TEST_F(GLApplication, StartOpenGLSetsTheInitialState) {
    bool started = false;
    glapp->OnStartOpenGL = [&] { started = true; };
    Frame();
    ASSERT_TRUE(started);
    ASSERT_TRUE(glapp->OpenGLStarted());
    TCustomAppOpenGL& gl = glapp->OpenGL();
    EXPECT_TRUE(glIsEnabled(GL_DITHER));
    EXPECT_EQ(gl.GetInt(GL_ALPHA_TEST_FUNC), GL_GREATER);
    GLfloat reference = -1;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_EQ(reference, 0.0f);
    EXPECT_EQ(gl.GetInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(gl.GetInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(gl.GetInt(GL_SHADE_MODEL), GL_SMOOTH);
    // Starting again while active changes nothing.
    started = false;
    glapp->StartOpenGL(glapp->DC());
    EXPECT_FALSE(started);
}

// The texture is made and filled only at the first start; later starts just upload its kept pixels
// again. Each display switch stops the context and destroys the window, and the next frame makes
// both anew.
TEST_F(GLApplication, DisplaySwitchesRebuildWindowAndContextAndTexturesUploadAgain) {
    int starts = 0, stops = 0;
    TGLTexture* texture = nullptr;
    glapp->OnStartOpenGL = [&] {
        ++starts;
        if (texture) return;
        texture = glapp->OpenGL().Textures().Add();
        texture->SetFormat(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        texture->SetSize(4, 4);
        texture->AllocateData();
        for (int i = 0; i < 16; ++i) {
            uint8_t* p = texture->Data() + i * 4;
            p[0] = 255, p[1] = 128, p[2] = 0, p[3] = 255;
        }
    };
    glapp->OnStopOpenGL = [&] { ++stops; };
    // Stored settings that ask for a mode of its own, read at the first switch.
    glapp->EncodedNames = true;
    // Stored under encoded names and closed, so the first switch reads them: not desktop only, and
    // an 800x600x16 mode.
    glapp->WriteOptionBool(EncodeName("DesktopOnly"), false);
    glapp->WriteOptionString(EncodeName("FullScreenMode"), "800x600x16");
    glapp->CloseOptions();
    std::array<uint8_t, 3> drawn{};  // the middle of the last frame
    glapp->OnRender = [&](float, bool) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        texture->Enable();
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(-1, -1);
        glTexCoord2f(1, 0), glVertex2f(1, -1);
        glTexCoord2f(1, 1), glVertex2f(1, 1);
        glTexCoord2f(0, 1), glVertex2f(-1, 1);
        glEnd();
        // Read from the back buffer right after drawing; the middle is the texture's orange, 255,
        // 128, 0.
        drawn = BackBufferPixel(window.Width() / 2, window.Height() / 2);
    };
    Frame();
    ASSERT_EQ(starts, 1);
    ASSERT_TRUE(texture->Uploaded());
    EXPECT_EQ(window.Surface()->Kind(), platform::GLWindowKind::TopLevel);
    EXPECT_EQ(drawn, (std::array<uint8_t, 3>{255, 128, 0}));

    // Entering full screen sets the stored 800x600x16 mode once and tears down the window and
    // context at once.
    display->SetFullScreen(true);
    EXPECT_TRUE(display->FullScreen());
    EXPECT_EQ(modes.sets, 1);
    EXPECT_EQ(modes.current, (TVideoMode{800, 600, 16, 60}));
    // The old window and its context are gone; the pixels stay for the next upload.
    EXPECT_FALSE(window.HandleAllocated());
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(glapp->OpenGL().Active());
    EXPECT_FALSE(texture->Uploaded());
    EXPECT_TRUE(texture->HasData());

    Frame();
    EXPECT_EQ(starts, 2);
    ASSERT_TRUE(window.HandleAllocated());
    EXPECT_EQ(window.Surface()->Kind(), platform::GLWindowKind::FullScreen);
    EXPECT_EQ(window.Width(), platform::ScreenBounds().width);
    EXPECT_TRUE(texture->Uploaded());
    EXPECT_EQ(drawn, (std::array<uint8_t, 3>{255, 128, 0}));

    // Leaving full screen enables the main form again, restores the desktop mode, and stops the
    // context a second time.
    form.enabled = false;
    display->SetFullScreen(false);
    EXPECT_TRUE(form.enabled);  // the main form is enabled again
    EXPECT_EQ(modes.current, modes.desktop);
    EXPECT_EQ(stops, 2);
    Frame();
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(window.Surface()->Kind(), platform::GLWindowKind::TopLevel);
    EXPECT_EQ(window.Width(), 160);
    EXPECT_EQ(drawn, (std::array<uint8_t, 3>{255, 128, 0}));
}

// With CloseEndsApplication on, WM_CLOSE on the full-screen window leaves full screen and
// terminates the application. The message returns 0.
TEST_F(GLApplication, ClosingTheFullScreenWindowLeavesFullScreenAndMayEndTheApplication) {
    glapp->OnRender = [](float, bool) {};
    display->SetFullScreen(true);
    Frame();
    ASSERT_TRUE(window.HandleAllocated());
    glapp->CloseEndsApplication = true;
    EXPECT_EQ(platform::SendMessage(window.Handle(), platform::WM_CLOSE), 0);
    EXPECT_FALSE(display->FullScreen());
    EXPECT_TRUE(app.Terminated());
}

// The hook records whether full screen was still on when the box appeared. Exception must leave it
// first, show the text under the application's Title, set CloseEndsApplication and terminate.
TEST_F(GLApplication, AnExceptionLeavesFullScreenBeforeItIsShown) {
    glapp->OnRender = [](float, bool) {};
    display->SetFullScreen(true);
    Frame();
    bool fullScreenWhenShown = true;
    platform::SetMessageBoxHook([&](std::string_view caption, std::string_view text, platform::MessageBoxIcon) {
        fullScreenWhenShown = display->FullScreen();
        boxes.push_back({std::string(caption), std::string(text)});
    });
    glapp->Exception(Error("TScene.Load error: broken"));
    EXPECT_FALSE(fullScreenWhenShown);
    EXPECT_TRUE(glapp->CloseEndsApplication);
    EXPECT_EQ(boxes, (std::vector<test::Box>{{"Calidor", "TScene.Load error: broken"}}));
    EXPECT_TRUE(app.Terminated());
}

// PowerOff stops the context and frames stop drawing. PowerOn makes the main form Close.
TEST_F(GLApplication, ASuspendStopsFramesAndTheContext) {
    int renders = 0, stops = 0;
    glapp->OnRender = [&](float, bool) { ++renders; };
    glapp->OnStopOpenGL = [&] { ++stops; };
    Frame();
    ASSERT_EQ(renders, 1);
    glapp->PowerOff();
    EXPECT_EQ(stops, 1);
    Frame();
    EXPECT_EQ(renders, 1);
    glapp->PowerOn();  // the application closes
    EXPECT_NE(std::find(form.calls.begin(), form.calls.end(), "Close"), form.calls.end());
}

// --- Captures ---

// A BMP file's pixels as RGB rows from the top; its header must describe a
// bottom-up 24-bit picture of the size given.
std::vector<uint8_t> ReadBmp(const std::string& file, int width, int height) {
    // Reads little-endian 32-bit fields at byte offsets of the 54-byte BMP header: width at 18,
    // height at 22, and bits per pixel at 28.
    std::string data = test::ReadText(file);
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(data[at])) | uint32_t(uint8_t(data[at + 1])) << 8 |
               uint32_t(uint8_t(data[at + 2])) << 16 | uint32_t(uint8_t(data[at + 3])) << 24;
    };
    // Rows are padded to a multiple of 4 bytes: 160 * 3 = 480 stays 480, while 161 * 3 = 483
    // becomes 484.
    size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    EXPECT_EQ(data.substr(0, 2), "BM");
    EXPECT_EQ(data.size(), 54 + stride * size_t(height));
    EXPECT_EQ(le32(18), uint32_t(width));
    EXPECT_EQ(le32(22), uint32_t(height));  // positive: stored bottom up
    EXPECT_EQ(uint8_t(data[28]), 24);
    std::vector<uint8_t> rgb;
    // A file of the wrong size gives an empty picture, so no row is read past the end.
    if (data.size() != 54 + stride * size_t(height)) return rgb;
    // Rows are stored bottom up in BGR order, so row height-1-y is read and each triple is
    // reversed into RGB.
    for (int y = 0; y < height; ++y) {
        const char* row = data.data() + 54 + stride * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            rgb.push_back(uint8_t(row[x * 3 + 2]));
            rgb.push_back(uint8_t(row[x * 3 + 1]));
            rgb.push_back(uint8_t(row[x * 3 + 0]));
        }
    }
    return rgb;
}

// Offset (y * width + x) * 3 into top-down RGB rows.
std::array<int, 3> At(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
}

// Captures number one counter shared by every name and extension, including captures that wrote
// nothing. JPEG must match the shown picture within an average error of 3, and BMP exactly.
TEST_F(GLApplication, ScreenShotsDecodeToThePictureTheWindowShows) {
    std::vector<uint8_t> shown;  // the last frame's picture
    glapp->OnRender = [&](float, bool) {
        DrawAsymmetricPicture();
        shown = BackBufferPicture(window.Width(), window.Height());
    };
    Frame();
    const int w = window.Width(), h = window.Height();
    ASSERT_EQ(shown.size(), size_t(w * h * 3));
    // The picture itself is upright: red lower left, green upper right.
    EXPECT_EQ(At(shown, w, w / 4, h * 3 / 4), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(At(shown, w, w * 3 / 4, h / 4), (std::array<int, 3>{0, 255, 0}));

    EXPECT_EQ(glapp->SaveScreenShot("shot.jpg"), "");  // ScreenShots is off
    EXPECT_TRUE(test::FilesBelow(".").empty());

    glapp->ScreenShots = true;
    glapp->ScreenShotQuality = 100;
    EXPECT_EQ(glapp->SaveScreenShot("shot.jpg"), "shot00001.jpg");
    TRgbImage jpeg = LoadJpegRgb("shot00001.jpg");
    ASSERT_EQ(jpeg.Width, w);
    ASSERT_EQ(jpeg.Height, h);
    double error = 0;
    for (size_t i = 0; i < shown.size(); ++i) error += std::abs(int(jpeg.Pixels[i]) - int(shown[i]));
    EXPECT_LT(error / double(shown.size()), 3.0);
    // The red quarter, the green quarter, and the blue background at the upper left, since the
    // rows run top down.
    for (auto [x, y] : {std::pair{w / 4, h * 3 / 4}, std::pair{w * 3 / 4, h / 4}, std::pair{w / 4, h / 4}}) {
        auto want = At(shown, w, x, y), got = At(jpeg.Pixels, w, x, y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[size_t(c)], want[size_t(c)], 8) << x << "," << y;
    }

    EXPECT_EQ(glapp->SaveScreenShot("shot.bmp"), "shot00002.bmp");
    EXPECT_EQ(ReadBmp("shot00002.bmp", w, h), shown);

    // Other extensions write nothing, but the capture is counted.
    EXPECT_EQ(glapp->SaveScreenShot("shot.png"), "");
    EXPECT_EQ(glapp->SaveScreenShot("shot.jpeg"), "shot00004.jpeg");
    EXPECT_EQ(test::FilesBelow("."), (std::vector<std::string>{"shot00001.jpg", "shot00002.bmp", "shot00004.jpeg"}));

    // Quality reaches the encoder.
    glapp->ScreenShotQuality = 5;
    // The counter has reached 5, so this file is low00005.jpg.
    glapp->SaveScreenShot("low.jpg");
    EXPECT_LT(std::filesystem::file_size("low00005.jpg"), std::filesystem::file_size("shot00001.jpg"));

    // A file that cannot be written is a clear error.
    EXPECT_THROW(glapp->SaveScreenShot("no-such-folder/shot.jpg"), Error);
}

// Control plus the Print Screen key-up writes calidor00001.jpg in the current folder. With
// OnSnapShot set, the same keys call it instead and write nothing. After Control is released,
// Print Screen does nothing.
TEST_F(GLApplication, ControlPrintScreenSavesTheApplicationsJpegInTheCurrentFolder) {
    glapp->OnRender = [](float, bool) { DrawAsymmetricPicture(); };
    Frame();
    glapp->ScreenShots = true;
    constexpr uint32_t kControlScan = 37, kPrintScan = 107;
    PostKey(platform::WM_KEYDOWN, platform::VK_CONTROL, kControlScan);
    PostKey(platform::WM_KEYDOWN, platform::VK_SNAPSHOT, kPrintScan);
    PostKey(platform::WM_KEYUP, platform::VK_SNAPSHOT, kPrintScan);
    app.ProcessMessages();
    EXPECT_EQ(test::FilesBelow("."), (std::vector<std::string>{"calidor00001.jpg"}));

    int snapshots = 0;
    glapp->OnSnapShot = [&] { ++snapshots; };
    PostKey(platform::WM_KEYUP, platform::VK_SNAPSHOT, kPrintScan);
    app.ProcessMessages();
    EXPECT_EQ(snapshots, 1);
    PostKey(platform::WM_KEYUP, platform::VK_CONTROL, kControlScan);
    // Print Screen alone does nothing.
    PostKey(platform::WM_KEYUP, platform::VK_SNAPSHOT, kPrintScan);
    app.ProcessMessages();
    EXPECT_EQ(snapshots, 1);
    EXPECT_EQ(test::FilesBelow(".").size(), 1u);
}

// A folder named like the first picture blocks the Control+Print capture, and a film name in a
// missing folder blocks Shift+Print. Each failure shows one box, the application goes on, and no
// film is left recording.
TEST_F(GLApplication, APictureThatCannotBeWrittenIsToldAndTheFormGoesOn) {
    glapp->OnRender = [](float, bool) { DrawAsymmetricPicture(); };
    Frame();
    glapp->ScreenShots = true;
    glapp->FilmName = "no-such-folder/film.jpg";
    std::filesystem::create_directory("calidor00001.jpg");  // where the first picture would go
    constexpr uint32_t kControlScan = 37, kShiftScan = 50, kPrintScan = 107;
    PostKey(platform::WM_KEYDOWN, platform::VK_CONTROL, kControlScan);
    PostKey(platform::WM_KEYUP, platform::VK_SNAPSHOT, kPrintScan);
    PostKey(platform::WM_KEYUP, platform::VK_CONTROL, kControlScan);
    PostKey(platform::WM_KEYDOWN, platform::VK_SHIFT, kShiftScan);
    PostKey(platform::WM_KEYUP, platform::VK_SNAPSHOT, kPrintScan);
    PostKey(platform::WM_KEYUP, platform::VK_SHIFT, kShiftScan);
    app.ProcessMessages();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Calidor");
    EXPECT_NE(boxes[0].text.find("Cannot write calidor00001.jpg"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("Cannot write no-such-folder/film00001.jpg"), std::string::npos) << boxes[1].text;
    EXPECT_FALSE(app.Terminated());
    EXPECT_FALSE(glapp->FilmRecording());
    // The form goes on: the next picture is written.
    PostKey(platform::WM_KEYDOWN, platform::VK_CONTROL, kControlScan);
    PostKey(platform::WM_KEYUP, platform::VK_SNAPSHOT, kPrintScan);
    PostKey(platform::WM_KEYUP, platform::VK_CONTROL, kControlScan);
    app.ProcessMessages();
    // The failed capture still used number 1, so the next picture is number 2, and no further box
    // appears.
    EXPECT_TRUE(std::filesystem::is_regular_file("calidor00002.jpg"));
    EXPECT_EQ(boxes.size(), 2u);
}

// Each frame clears to a red level of ten times its draw count, so the first byte of each written
// BMP tells which frame it holds.
TEST_F(GLApplication, FilmsWriteEveryFrameAtTheFixedDeltaAndAKeyStopsThem) {
    std::vector<float> updates;
    int drawn = 0;
    int stopAfter = -1;
    glapp->OnUpdate = [&](float delta) { updates.push_back(delta); };
    // Each frame's picture tells which frame it was: its red level.
    glapp->OnRender = [&](float, bool) {
        ++drawn;
        glClearColor(float(drawn * 10) / 255.0f, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (drawn == stopAfter) PostKey(platform::WM_KEYDOWN, 'A', 30);
    };
    Frame();
    glapp->RecordFilm(2, 5, "film.bmp");  // ScreenShots off: nothing
    EXPECT_TRUE(test::FilesBelow(".").empty());

    glapp->ScreenShots = true;
    updates.clear();
    int first = drawn + 1;
    glapp->RecordFilm(2, 5, "film.bmp");
    // 2 * 5 = 10 frames, each updated with the fixed delta 1/5 s rather than a delta from the
    // clock.
    EXPECT_EQ(glapp->FilmFramesWritten(), 10);
    EXPECT_EQ(updates, std::vector<float>(10, 1.0f / 5.0f));
    std::vector<std::string> files = test::FilesBelow(".");
    ASSERT_EQ(files.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        std::string name = NumberedFileName("film.bmp", i + 1);
        EXPECT_EQ(files[size_t(i)], name);
        std::vector<uint8_t> rgb = ReadBmp(name, window.Width(), window.Height());
        ASSERT_FALSE(rgb.empty());
        // Frame i of the film holds the picture drawn in draw number first + i.
        EXPECT_EQ(rgb[0], uint8_t((first + i) * 10)) << "frame " << i + 1 << " holds the frame drawn for it";
    }
    EXPECT_FALSE(glapp->FilmRecording());

    // Shift+Print Screen records FilmTime x FilmFPS frames; a key press stops it.
    glapp->FilmTime = 4;
    glapp->FilmFPS = 3;
    glapp->FilmName = "keys.jpg";
    // The third render of this film posts a key-down 'A'. That stops the film at 3 of the 4 * 3 =
    // 12 frames.
    stopAfter = drawn + 3;
    updates.clear();
    PostKey(platform::WM_KEYDOWN, platform::VK_SHIFT, 50);
    PostKey(platform::WM_KEYUP, platform::VK_SNAPSHOT, 107);
    app.ProcessMessages();
    // Releases Shift and 'A' so later key messages start from no keys held.
    PostKey(platform::WM_KEYUP, platform::VK_SHIFT, 50);
    PostKey(platform::WM_KEYUP, 'A', 30);
    app.ProcessMessages();
    EXPECT_EQ(glapp->FilmFramesWritten(), 3);
    EXPECT_EQ(updates, std::vector<float>(3, 1.0f / 3.0f));
    EXPECT_TRUE(std::filesystem::exists("keys00003.jpg"));
    EXPECT_FALSE(std::filesystem::exists("keys00004.jpg"));
}

// A film asked for before the first frame runs once frames run, here 6 frames into cli, and then
// the main form gets Close. It runs with ScreenShots off. The loop ends as soon as the form
// receives any call.
TEST_F(GLApplication, AFilmAskedForOnTheCommandLineIsRecordedOnceFramesRunThenTheProgramCloses) {
    glapp->OnRender = [](float, bool) { DrawAsymmetricPicture(); };
    glapp->RecordFilmWhenReady({6, 30, "cli/fire.jpg"});
    // Made after the request and before any frame, as the film's pictures are written only once
    // frames run.
    std::filesystem::create_directory("cli");
    for (int i = 0; i < 5 && form.calls.empty(); ++i) Frame();
    EXPECT_NE(std::find(form.calls.begin(), form.calls.end(), "Close"), form.calls.end());
    EXPECT_EQ(glapp->FilmFramesWritten(), 6);
    EXPECT_EQ(test::FilesBelow("cli").size(), 6u);
    EXPECT_FALSE(glapp->ScreenShots);  // the user's setting is left as it was
}

// --- The alternative renderer ---

TEST_F(GLApplication, AnAlternativeRendererThatFailsGivesWayToOpenGLInAWindowMadeForIt) {
    // The library name stored under a plain name cannot be loaded. The next frames must start the
    // OpenGL library instead, with the window using the visual it prefers.
    glapp->EncodedNames = false;
    glapp->WriteOptionString("AlternativeRendererLibrary", "libcalidor-no-such-gl.so.9");
    glapp->LoadOptions();
    ASSERT_EQ(glapp->OpenGL().AlternativeLibrary(), "libcalidor-no-such-gl.so.9");
    ASSERT_EQ(glapp->OpenGL().RenderMode(), rmDirectX);
    int rendered = 0;
    glapp->OnRender = [&](float, bool) { ++rendered; };
    // The first window is made before any library could choose its visual.
    for (int i = 0; i < 5 && rendered == 0; ++i) Frame();
    EXPECT_GT(rendered, 0) << glapp->OpenGL().ActivationError();
    EXPECT_TRUE(glapp->OpenGL().Active());
    EXPECT_EQ(glapp->OpenGL().LibraryName(), TCustomOpenGL::kOpenGLLibrary);
    EXPECT_EQ(window.VisualId, glapp->OpenGL().PreferredVisualId());
}

// --- Settings ---

TEST_F(GLApplication, SettingsRoundTripWithTheirDefaults) {
    // After loading from an empty store, DisplaySettingsLoaded is true.
    glapp->LoadOptions();  // an empty store: the defaults
    EXPECT_TRUE(display->DesktopOnly());
    EXPECT_EQ(glapp->FilmName, "Film.jpg");
    EXPECT_EQ(glapp->FilmTime, 1);
    EXPECT_EQ(glapp->FilmFPS, 25);
    EXPECT_FALSE(glapp->ScreenShots);
    EXPECT_EQ(glapp->ScreenShotQuality, DefaultJpegQuality());
    EXPECT_EQ(glapp->OpenGL().RenderMode(), rmDirectX);
    EXPECT_EQ(glapp->OpenGL().AlternativeLibrary(), TCustomOpenGL::kDefaultAlternativeLibrary);
    EXPECT_TRUE(glapp->OpenGL().WaitSync());
    EXPECT_EQ(window.Monitor, -1);
    EXPECT_TRUE(glapp->DisplaySettingsLoaded());

    display->SetDesktopOnly(false);
    TScreenMode mode(800, 600, 16);
    display->SetFullScreenMode(mode);
    glapp->FilmName = "out.bmp";
    glapp->FilmTime = 3;
    glapp->FilmFPS = 12;
    glapp->ScreenShotQuality = 90;
    glapp->OpenGL().SetWaitSync(false);
    glapp->OpenGL().SetRenderMode(rmOpenGL);
    glapp->OpenGL().SetAlternativeLibrary("libGLX_other.so.0");
    glapp->SaveOptions();

    // A second application with its own display loads what the first one saved.
    TCustomGLApplication other(app, &form, clock);
    FakeVideoModes otherModes;
    otherModes.offered = modes.offered;
    TGLDisplay otherDisplay(otherModes);
    other.SetDisplay(&otherDisplay);
    otherDisplay.Loaded();
    other.LoadOptions();
    EXPECT_FALSE(otherDisplay.DesktopOnly());
    EXPECT_EQ(otherDisplay.FullScreenMode().ModeText(), "800x600x16");
    EXPECT_EQ(other.FilmName, "out.bmp");
    EXPECT_EQ(other.FilmTime, 3);
    EXPECT_EQ(other.FilmFPS, 12);
    EXPECT_EQ(other.ScreenShotQuality, 90);
    EXPECT_FALSE(other.OpenGL().WaitSync());
    EXPECT_EQ(other.OpenGL().RenderMode(), rmOpenGL);
    EXPECT_EQ(other.OpenGL().AlternativeLibrary(), "libGLX_other.so.0");

    // The names were handed to the store encoded; it keeps them plain.
    glapp->EncodedNames = false;
    EXPECT_EQ(glapp->ReadOptionString("FilmName", ""), "out.bmp");
    EXPECT_EQ(glapp->ReadOptionString("FullScreenMode", ""), "800x600x16");

    // A stored mode that is no mode leaves the default, and the log says so.
    glapp->WriteOptionString("FullScreenMode", "800x600");
    glapp->CloseOptions();
    other.CloseOptions();  // the store is read anew when the key opens
    other.LogFileName = shots / "calidor.log";
    other.SetLogFile(true);
    other.FilmName.clear();
    EXPECT_NO_THROW(other.LoadOptions());
    EXPECT_EQ(other.FilmName, "out.bmp") << "the values after it load too";
    EXPECT_NE(test::ReadText(other.LogFileName).find("Setting FullScreenMode: '800x600' cannot be used; " +
                                                     otherDisplay.DefaultMode().ModeText() + " is used instead\r\n"),
              std::string::npos);
}

// Full screen reads the stored display settings first. 1280x1024x32 equals FakeVideoModes' desktop
// mode, so no SetMode call is made.
TEST_F(GLApplication, TheDisplaySettingsAreReadBeforeTheFirstSwitch) {
    glapp->EncodedNames = true;
    glapp->WriteOptionBool(EncodeName("DesktopOnly"), false);
    glapp->WriteOptionString(EncodeName("FullScreenMode"), "1280x1024x32");
    glapp->CloseOptions();
    display->SetFullScreen(true);
    EXPECT_TRUE(glapp->DisplaySettingsLoaded());
    EXPECT_EQ(display->FullScreenMode().ModeText(), "1280x1024x32");
    EXPECT_EQ(modes.sets, 0);  // the desktop's own mode: no switch
    EXPECT_TRUE(display->FullScreen());
}

// --- No usable display mode ---

// Starts an application whose display offers nothing of 16 bits and 480
// lines or more; the start must end the process.
void StartWithoutUsableModes(const std::string& log) {
    // CALIDOR_MESSAGE_LOG sends the message box to a file as caption, text and "--" lines. The
    // 8-bit mode fails the depth rule and the 400-line mode fails the height rule, so no offered
    // mode is accepted.
    setenv("CALIDOR_MESSAGE_LOG", log.c_str(), 1);
    FakeVideoModes modes;
    modes.desktop = modes.current = {640, 480, 8, 60};
    modes.offered = {{640, 480, 8, 60}, {1024, 400, 32, 60}};
    TApplication app;
    app.Title = "Calidor";
    TGLDisplay display(modes);
    TCustomGLApplication glapp(app);
    glapp.SetDisplay(&display);
    display.Loaded();
    bool done = true;
    glapp.Idle(done);
}

TEST(GLApplicationStart, NoUsableModeWarnsAndEndsTheProcess) {
    // The child is forked from here, so it writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    test::TempDir dir;
    const std::string log = dir / "boxes.log";
    // If the start returns, _Exit(0) ends the child with 0, which is told apart from the expected
    // code 1.
    EXPECT_EXIT(StartWithoutUsableModes(log); std::_Exit(0), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(test::ReadText(log), std::string("caption: Calidor\ntext: ") + kNoAccelerationWarning + "\n--\n");
    EXPECT_NE(std::string(kNoAccelerationWarning).find("detected! \r\nYou need"), std::string::npos);
}

// The same on a real X server whose only visual has 8 bits: the test runs
// itself under its own such server, where the inner run must end the process.
TEST(GLApplicationStart, OnARealEightBitDesktopTheProgramEndsWithTheWarning) {
    // Set only in the inner run, which uses the real display modes of an 8-bit server. Exit code 3
    // marks a start that did not end the process.
    if (const char* log = std::getenv("CALIDOR_EIGHT_BIT_RUN")) {
        setenv("CALIDOR_MESSAGE_LOG", log, 1);
        platform::PlatformSession session;
        ASSERT_TRUE(platform::PlatformSession::HasDisplay());
        TApplication app;
        app.Title = "Calidor";
        TGLDisplay display(SystemVideoModes());
        TCustomGLApplication glapp(app);
        glapp.SetDisplay(&display);
        display.Loaded();
        bool done = true;
        glapp.Idle(done);
        std::_Exit(3);  // the start went on: not the warning's exit code
    }
    test::TempDir dir;
    const std::string log = dir / "boxes.log";
    // The variable is passed on to the child, which writes its box there.
    test::ScopedEnv inner("CALIDOR_EIGHT_BIT_RUN", log);
    // Runs this same binary, filtered to this test, under a new xvfb server whose only screen is
    // 1024x768 at 8 bits.
    auto child = platform::ChildProcess::Spawn(
        {{"xvfb-run", "-a", "-s", "-screen 0 1024x768x8", platform::ProgramPath(),
          "--gtest_filter=GLApplicationStart.OnARealEightBitDesktopTheProgramEndsWithTheWarning"}});
    std::optional<int> code;
    // Polls at most 600 * 50 ms = 30 s for the child to end.
    for (int i = 0; i < 600 && !(code = child->ExitCode()); ++i) platform::Sleep(50);
    ASSERT_TRUE(code) << "the inner run did not end";
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(test::ReadText(log), std::string("caption: Calidor\ntext: ") + kNoAccelerationWarning + "\n--\n");
}

}  // namespace
}  // namespace calidor
