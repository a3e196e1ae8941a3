// Dear ImGui in one of the program's windows on Windows (see DialogSurface.h):
// ImGui's Win32 back end reads the window's messages, and its OpenGL back end
// paints into a rendering context of the dialog's own, made current only while
// it paints (the preview's context is current again afterwards).
#include "platform/DialogSurface.h"

#include <deque>

#include "core/Error.h"
#include "platform/win32/Win32Internal.h"

#include <GL/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_win32.h>

IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace calidor::platform {

namespace {

// Frames after a mouse button message in which its place is known for sure.
constexpr int kClickFrames = 3;

bool IsInputMessage(uint32_t message) {
    return (message >= WM_KEYDOWN && message <= WM_SYSKEYUP) ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) || message == WM_SETFOCUS ||
           message == WM_KILLFOCUS;
}

bool IsButtonMessage(uint32_t message) {
    return message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK;
}

HDC DialogDc(WindowHandle window) { return GetDC(ToHwnd(window)); }

// The rendering context of the dialog made current for one painting, and the
// one that was current put back after it.
class ScopedDialogContext {
public:
    ScopedDialogContext(HDC dc, HGLRC context)
        : previousDc_(wglGetCurrentDC()), previousContext_(wglGetCurrentContext()) {
        wglMakeCurrent(dc, context);
    }
    ~ScopedDialogContext() { wglMakeCurrent(previousDc_, previousContext_); }
    ScopedDialogContext(const ScopedDialogContext&) = delete;
    ScopedDialogContext& operator=(const ScopedDialogContext&) = delete;

private:
    HDC previousDc_;
    HGLRC previousContext_;
};

HGLRC CreateDialogContext(HDC dc) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    int format = GetPixelFormat(dc);
    if (format == 0) {
        format = ChoosePixelFormat(dc, &pfd);
        if (format == 0 || !SetPixelFormat(dc, format, &pfd)) return nullptr;
    }
    return wglCreateContext(dc);
}

}  // namespace

struct DialogSurface::Pending {
    std::deque<Message> buttons;  // button messages not yet handed to ImGui, oldest first
};

DialogSurface::DialogSurface() : pending_(std::make_unique<Pending>()) {}

bool DialogSurface::HasPendingInput() const { return !pending_->buttons.empty(); }

std::unique_ptr<DialogSurface> DialogSurface::Create(WindowHandle window, const std::string& fontFile,
                                                     float fontPixels) {
    if (!::IsWindow(ToHwnd(window))) throw Error("Cannot draw the dialog: no window");
    std::unique_ptr<DialogSurface> surface(new DialogSurface());
    surface->window_ = window;
    HGLRC context = CreateDialogContext(DialogDc(window));
    if (context == nullptr) throw Error("Cannot draw the dialog: " + SystemErrorText(GetLastError()));
    surface->renderer_ = context;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    surface->context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(surface->context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the dialog's layout is fixed: nothing to remember
    io.LogFilename = nullptr;
    // The cursor belongs to the program (hidden in full screen), not to the dialog.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    if (!fontFile.empty()) io.Fonts->AddFontFromFileTTF(fontFile.c_str(), fontPixels);
    ImGui_ImplWin32_Init(ToHwnd(window));
    {
        ScopedDialogContext current(DialogDc(window), context);
        ImGui_ImplOpenGL2_Init();
    }
    ImGui::SetCurrentContext(previous != nullptr ? previous : surface->context_);
    return surface;
}

void DialogSurface::CreateFontTexture() {
    // ImGui's OpenGL back end makes the font texture with its first frame.
}

DialogSurface::~DialogSurface() {
    auto context = static_cast<HGLRC>(renderer_);
    if (context_ != nullptr) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(context_);
        if (context != nullptr && ::IsWindow(ToHwnd(window_))) {
            ScopedDialogContext current(DialogDc(window_), context);
            ImGui_ImplOpenGL2_Shutdown();
        }
        ImGui_ImplWin32_Shutdown();
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous != context_ ? previous : nullptr);
    }
    if (context != nullptr) {
        if (wglGetCurrentContext() == context) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
    }
}

void DialogSurface::MakeCurrent() const { ImGui::SetCurrentContext(context_); }

bool DialogSurface::HandleMessage(const Message& msg) {
    if (msg.hwnd != window_ || !IsInputMessage(msg.message)) return false;
    if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) {
        mouseX_ = int16_t(LoWord(msg.lParam));
        mouseY_ = int16_t(HiWord(msg.lParam));
    }
    if (IsButtonMessage(msg.message)) {
        // ImGui sees a button's state once a frame: a press and its release
        // that come between two frames (a quick click on a busy machine)
        // would be lost. Each goes to its own frame.
        pending_->buttons.push_back(msg);
        return true;
    }
    MakeCurrent();
    ImGui_ImplWin32_WndProcHandler(ToHwnd(msg.hwnd), msg.message, msg.wParam, msg.lParam);
    return true;
}

void DialogSurface::NewFrame() {
    MakeCurrent();
    bool button = false;
    if (!pending_->buttons.empty()) {
        Message msg = pending_->buttons.front();
        pending_->buttons.pop_front();
        ImGui_ImplWin32_WndProcHandler(ToHwnd(msg.hwnd), msg.message, msg.wParam, msg.lParam);
        clickFrames_ = kClickFrames;
        button = true;
    }
    ImGui_ImplWin32_NewFrame();
    {
        ScopedDialogContext current(DialogDc(window_), static_cast<HGLRC>(renderer_));
        ImGui_ImplOpenGL2_NewFrame();
    }
    // The back end asks the system where the pointer is now; a button is
    // pressed or released where it happened.
    ImGuiIO& io = ImGui::GetIO();
    if (button || clickFrames_ > 0) {
        if (!button) --clickFrames_;
        io.MousePos = ImVec2(float(mouseX_), float(mouseY_));
    }
    ImGui::NewFrame();
}

void DialogSurface::Present() {
    MakeCurrent();
    ImGui::Render();
    HDC dc = DialogDc(window_);
    ScopedDialogContext current(dc, static_cast<HGLRC>(renderer_));
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    glViewport(0, 0, int(size.x), int(size.y));
    const ImVec4& background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    glClearColor(background.x, background.y, background.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    SwapBuffers(dc);
}

}  // namespace calidor::platform
