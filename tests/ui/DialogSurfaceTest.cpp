// The dialogs' drawing surface: input reaches ImGui click by click, however
// slowly frames come, and the controls paint into the window.
#include "platform/DialogSurface.h"
#include "platform/Session.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

using namespace calidor::platform;

namespace {

class DialogSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.title = "dialog surface test";
        options.bounds = {0, 0, 200, 100};
        options.visible = true;
        window = CreateTopLevelWindow(options);
        surface = DialogSurface::Create(window, FindFontFile("Arial", true), 13.0f);
    }
    void TearDown() override {
        surface.reset();
        DestroyWindow(window);
    }

    // A button event of the window as the message loop hands it over.
    void Button(bool down, int x, int y) {
        SDL_Event& event = events.emplace_back();
        event = SDL_Event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = Uint32(window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        Message msg;
        msg.hwnd = window;
        msg.message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        msg.lParam = MakeLParam(x, y);
        msg.native = &event;
        EXPECT_TRUE(surface->HandleMessage(msg));
    }

    // One frame with a button at (10, 10) 100 x 30; true when it was clicked.
    bool Frame() {
        surface->NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorPos(ImVec2(10, 10));
        bool clicked = ImGui::Button("Press", ImVec2(100, 30));
        ImGui::End();
        surface->Present();
        return clicked;
    }

    PlatformSession session;
    WindowHandle window = 0;
    std::unique_ptr<DialogSurface> surface;
    std::vector<SDL_Event> events;
};

}  // namespace

TEST_F(DialogSurfaceTest, QuickClicksBetweenTwoFramesAreEachAClick) {
    events.reserve(8);  // the messages point at them
    Frame();
    // Two whole clicks before the next frame, as on a busy machine.
    Button(true, 30, 20);
    Button(false, 30, 20);
    Button(true, 40, 25);
    Button(false, 40, 25);
    EXPECT_TRUE(surface->HasPendingInput());
    int clicks = 0;
    for (int i = 0; i < 8; ++i) clicks += Frame();
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(surface->HasPendingInput());
}

TEST_F(DialogSurfaceTest, AClickBesideTheButtonIsNone) {
    events.reserve(8);
    Frame();
    Button(true, 150, 80);
    Button(false, 150, 80);
    // Pressed beside it, released on it: no click either.
    Button(true, 150, 80);
    Button(false, 30, 20);
    int clicks = 0;
    for (int i = 0; i < 8; ++i) clicks += Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(DialogSurfaceTest, OtherWindowsInputIsNotTheDialogs) {
    Message msg;
    msg.hwnd = window + 1;
    msg.message = WM_LBUTTONDOWN;
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    msg.native = &event;
    EXPECT_FALSE(surface->HandleMessage(msg));
    msg.hwnd = window;
    msg.native = nullptr;  // posted, not input
    EXPECT_FALSE(surface->HandleMessage(msg));
    EXPECT_FALSE(surface->HasPendingInput());
}

TEST(DialogFont, ArialIsFoundAsAMetricCompatibleFace) {
    std::string bold = FindFontFile("Arial", true);
    EXPECT_NE(bold.find("Bold"), std::string::npos) << bold;
    EXPECT_NE(FindFontFile("Arial", false), bold);
}
