// Windows device contexts for OpenGL: wrapping windows, the screen's own
// context (a hidden window's, which can describe the pixel formats), window
// sizes, and a plain window for tests.
#include "platform/win32/VideoModesInternal.h"
#include "platform/win32/WGLInternal.h"

namespace calidor::platform {

namespace {

constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;

// Takes the messages waiting for the window, so that it is on screen at its size.
void SettleWindow(HWND hwnd) {
    MSG msg;
    while (PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace

HWND CreateGLClassWindow(DWORD style, DWORD exStyle, HWND parent, const WindowBounds& bounds,
                         const std::string& title) {
    EnsureWindowClass(kGLWindowClass, kClassStyle);
    RECT rect{bounds.left, bounds.top, bounds.left + std::max(bounds.width, 1), bounds.top + std::max(bounds.height, 1)};
    if (!(style & WS_CHILD)) AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return CreateWindowExW(exStyle, kGLWindowClass, Widen(title).c_str(), style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

DeviceContext GetDeviceContext(void* /*display*/, unsigned long window) {
    HWND hwnd = reinterpret_cast<HWND>(uintptr_t(window));
    if (hwnd == nullptr || !::IsWindow(hwnd)) return nullptr;
    auto* dc = new GLDeviceContext;
    dc->window = hwnd;
    dc->hdc = GetDC(hwnd);
    return dc;
}

void ReleaseDeviceContext(DeviceContext dc) {
    if (dc == nullptr) return;
    if (dc->hdc && ::IsWindow(dc->window)) ReleaseDC(dc->window, dc->hdc);
    delete dc;
}

DeviceContext ScreenDeviceContext() {
    // One hidden window for the whole process: the screen's device context
    // itself has no pixel formats to describe on every system.
    static DeviceContext screen = []() -> DeviceContext {
        HWND hwnd = CreateGLClassWindow(WS_POPUP, WS_EX_TOOLWINDOW, nullptr, {0, 0, 1, 1}, "");
        return hwnd ? GetDeviceContext(nullptr, static_cast<unsigned long>(uintptr_t(hwnd))) : nullptr;
    }();
    return screen;
}

void GetClientSize(DeviceContext dc, int& width, int& height) {
    width = height = 0;
    RECT rect{};
    if (dc && GetClientRect(dc->window, &rect)) {
        width = rect.right;
        height = rect.bottom;
    }
}

int RefreshRate(DeviceContext dc) {
    RECT rect{};
    if (!dc || !GetWindowRect(dc->window, &rect)) return 0;
    return RefreshRateAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

std::unique_ptr<NativeGLWindow> NativeGLWindow::Create(int width, int height, unsigned long /*visualId*/) {
    // Windows sets a window's pixel format after it is made: any window will do.
    HWND hwnd = CreateGLClassWindow(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE, 0, nullptr,
                                    {0, 0, width, height}, "Calidor test");
    if (hwnd == nullptr) return nullptr;
    SettleWindow(hwnd);
    std::unique_ptr<NativeGLWindow> result(new NativeGLWindow);
    result->window_ = static_cast<unsigned long>(uintptr_t(hwnd));
    result->dc_ = GetDeviceContext(nullptr, result->window_);
    return result;
}

NativeGLWindow::~NativeGLWindow() {
    ReleaseDeviceContext(dc_);
    if (window_) ::DestroyWindow(reinterpret_cast<HWND>(uintptr_t(window_)));
}

void NativeGLWindow::Resize(int width, int height) {
    HWND hwnd = reinterpret_cast<HWND>(uintptr_t(window_));
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
    SetWindowPos(hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SettleWindow(hwnd);
}

}  // namespace calidor::platform
