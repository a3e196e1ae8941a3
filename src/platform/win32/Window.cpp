// Windows of the program on Win32 (see Window.h): registered classes whose
// windows all use ProgramWindowProc, hidden windows for message-only use,
// top-level windows, and the cursor.
#include "platform/Window.h"

#include "core/Error.h"
#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

namespace {

// Every class of ours keeps its own device context, for OpenGL.
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

bool RegisterClassNamed(const std::wstring& name, UINT style) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = ProgramWindowProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1));
    wc.lpszClassName = name.c_str();
    return RegisterClassExW(&wc) != 0;
}

DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
DWORD ExStyleOf(HWND hwnd) { return DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)); }

// The outer rectangle of a window whose client area is `bounds`.
RECT OuterRect(const WindowBounds& bounds, DWORD style, DWORD exStyle) {
    RECT rect{bounds.left, bounds.top, bounds.left + bounds.width, bounds.top + bounds.height};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return rect;
}

}  // namespace

bool EnsureWindowClass(const wchar_t* name, UINT style) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(Instance(), name, &existing)) return true;
    return RegisterClassNamed(name, style);
}

bool RegisterWindowClass(std::string_view className) {
    return RegisterClassNamed(Widen(className), CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
}

bool UnregisterWindowClass(std::string_view className) {
    return UnregisterClassW(Widen(className).c_str(), Instance()) != 0;
}

WindowHandle CreateMessageWindow(std::string_view className, std::string_view title) {
    // A hidden 1 x 1 pop-up rather than a message-only window: only
    // top-level windows hear the system's broadcasts (power, display).
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, Widen(className).c_str(), Widen(title).c_str(),
                                WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, -1, -1, 1, 1, nullptr, nullptr,
                                Instance(), nullptr);
    return ToHandle(hwnd);
}

WindowHandle CreateTopLevelWindow(const WindowOptions& options) {
    EnsureWindowClass(kFormWindowClass, kClassStyle);
    DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (options.borderless)
        style |= WS_POPUP;
    else if (options.resizable)
        style |= WS_OVERLAPPEDWINDOW;
    else
        style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    DWORD exStyle = options.taskbarButton ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    if (options.topMost) exStyle |= WS_EX_TOPMOST;
    WindowBounds at = options.bounds;
    if (options.centered) {
        WindowBounds screen = ScreenBounds();
        at.left = screen.left + (screen.width - at.width) / 2;
        at.top = screen.top + (screen.height - at.height) / 2;
    }
    RECT outer = OuterRect(at, style, exStyle);
    HWND hwnd = CreateWindowExW(exStyle, kFormWindowClass, Widen(options.title).c_str(), style, outer.left, outer.top,
                                outer.right - outer.left, outer.bottom - outer.top,
                                // An owned window stays above its owner.
                                IsWindow(options.owner) ? ToHwnd(options.owner) : nullptr, nullptr, Instance(),
                                nullptr);
    if (hwnd == nullptr) throw Error("Cannot create window: " + SystemErrorText(GetLastError()));
    if (options.visible) ::ShowWindow(hwnd, SW_SHOW);
    return ToHandle(hwnd);
}

bool DestroyWindow(WindowHandle hwnd) { return hwnd != 0 && ::DestroyWindow(ToHwnd(hwnd)) != 0; }

bool IsWindow(WindowHandle hwnd) { return hwnd != 0 && ::IsWindow(ToHwnd(hwnd)); }

void ShowWindow(WindowHandle hwnd, bool visible) {
    if (IsWindow(hwnd)) ::ShowWindow(ToHwnd(hwnd), visible ? SW_SHOW : SW_HIDE);
}

bool IsWindowVisible(WindowHandle hwnd) { return IsWindow(hwnd) && ::IsWindowVisible(ToHwnd(hwnd)); }

void EnableWindow(WindowHandle hwnd, bool enabled) {
    if (IsWindow(hwnd)) ::EnableWindow(ToHwnd(hwnd), enabled);
}

bool IsWindowEnabled(WindowHandle hwnd) { return IsWindow(hwnd) && ::IsWindowEnabled(ToHwnd(hwnd)); }

void SetWindowTitle(WindowHandle hwnd, std::string_view title) {
    if (IsWindow(hwnd)) SetWindowTextW(ToHwnd(hwnd), Widen(title).c_str());
}

WindowBounds GetWindowBounds(WindowHandle hwnd) {
    // The client area: in screen coordinates for a top-level window, in its
    // parent's client coordinates for a child.
    if (!IsWindow(hwnd)) return {};
    HWND window = ToHwnd(hwnd);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    if (HWND parent = GetAncestor(window, GA_PARENT); parent && (StyleOf(window) & WS_CHILD))
        ScreenToClient(parent, &origin);
    return {origin.x, origin.y, client.right, client.bottom};
}

void SetWindowBounds(WindowHandle hwnd, const WindowBounds& bounds) {
    if (!IsWindow(hwnd)) return;
    HWND window = ToHwnd(hwnd);
    RECT outer = OuterRect(bounds, StyleOf(window), ExStyleOf(window));
    SetWindowPos(window, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetTaskbarButton(WindowHandle hwnd, bool visible) {
    if (!IsWindow(hwnd)) return;
    HWND window = ToHwnd(hwnd);
    DWORD exStyle = ExStyleOf(window) & ~DWORD(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW);
    exStyle |= visible ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    // The task bar looks at the style when the window is shown.
    bool shown = ::IsWindowVisible(window);
    if (shown) ::ShowWindow(window, SW_HIDE);
    SetWindowLongPtrW(window, GWL_EXSTYLE, LONG_PTR(exStyle));
    if (shown) ::ShowWindow(window, SW_SHOWNA);
}

void FillWindow(WindowHandle hwnd, uint32_t rgb) {
    if (!IsWindow(hwnd)) return;
    HWND window = ToHwnd(hwnd);
    HDC dc = GetDC(window);
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
}

WindowBounds ScreenBounds() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void ShowCursor(bool visible) {
    // The system counts the calls: bring the count to exactly shown or hidden.
    if (visible) {
        while (::ShowCursor(TRUE) < 0) {
        }
    } else {
        while (::ShowCursor(FALSE) >= 0) {
        }
    }
}

namespace {

HCURSOR BusyCursor() { return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)); }

}  // namespace

// The busy cursor holds until the thread takes messages again (the window's
// class cursor then comes back as the mouse moves) or this ends.
WaitCursor::WaitCursor() : cursor_(SetCursor(BusyCursor())) {}

WaitCursor::~WaitCursor() { SetCursor(static_cast<HCURSOR>(cursor_)); }

bool WaitCursor::Shown() { return GetCursor() == BusyCursor(); }

}  // namespace calidor::platform
