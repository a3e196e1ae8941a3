// Dear ImGui in one of the program's windows (Window.h): the dialogs build
// their controls with ImGui, and this surface feeds it the window's input and
// paints what it draws into the window. The painting is done in software, so
// the dialogs never touch OpenGL, whose context belongs to the preview.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Fonts.h"
#include "platform/Messages.h"

struct ImGuiContext;

namespace calidor::platform {

class DialogSurface {
public:
    // An ImGui context for the window with the font (a file; "" keeps ImGui's
    // own) at `fontPixels`. Raises calidor::Error when the window cannot be
    // painted into.
    static std::unique_ptr<DialogSurface> Create(WindowHandle window, const std::string& fontFile, float fontPixels);
    ~DialogSurface();
    DialogSurface(const DialogSurface&) = delete;
    DialogSurface& operator=(const DialogSurface&) = delete;

    // The context to set up the style with (ImGui::GetStyle after MakeCurrent).
    ImGuiContext* Context() const { return context_; }
    void MakeCurrent() const;
    // Hands a message's input to ImGui when it belongs to this window; true
    // when it did (the window's picture may change then).
    bool HandleMessage(const Message& msg);
    // Whether input waits for the next frames (the caller keeps painting).
    bool HasPendingInput() const;
    // Makes the context current and starts a frame; the caller then builds
    // the controls with ImGui calls and ends with Present.
    void NewFrame();
    // Ends the frame and paints it into the window.
    void Present();
    WindowHandle Window() const { return window_; }

private:
    struct Pending;
    DialogSurface();
    void CreateFontTexture();

    WindowHandle window_ = 0;
    ImGuiContext* context_ = nullptr;
    void* renderer_ = nullptr;     // SDL_Renderer*
    void* fontTexture_ = nullptr;  // SDL_Texture*
    int skipChars_ = 0;  // messages of typed text already handed over
    int mouseX_ = 0, mouseY_ = 0;  // where the last mouse message of the window happened
    int clickFrames_ = 0;
    std::unique_ptr<Pending> pending_;
};

}  // namespace calidor::platform
