// The message queue on Windows: the thread's own queue of real Win32
// messages. Window messages keep their numbers, so a message taken from the
// queue is handed on as it is; dispatch goes through the system to the
// window's procedure (ProgramWindowProc for the program's windows).
#include "platform/Messages.h"

#include <map>
#include <memory>

#include "platform/win32/Win32Internal.h"

namespace calidor::platform {

namespace {

// The procedures of the program's windows; message-loop thread only.
std::map<HWND, std::shared_ptr<WindowProc>>& Procedures() {
    static std::map<HWND, std::shared_ptr<WindowProc>> procedures;
    return procedures;
}

// The message last taken from the queue, for DispatchMessage and for the
// toolkits that want the raw input.
MSG gCurrent{};

DWORD gLoopThread = GetCurrentThreadId();  // the thread that started the program

Message FromNative(const MSG& native) {
    Message msg;
    msg.hwnd = ToHandle(native.hwnd);
    msg.message = native.message;
    msg.wParam = native.wParam;
    msg.lParam = native.lParam;
    msg.time = native.time;
    return msg;
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYDOWN && message <= WM_SYSKEYUP; }

}  // namespace

DWORD MessageLoopThread() { return gLoopThread; }

LRESULT CALLBACK ProgramWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& procedures = Procedures();
    auto it = procedures.find(hwnd);
    std::shared_ptr<WindowProc> proc = it == procedures.end() ? nullptr : it->second;
    LRESULT result = 0;
    if (message == WM_DESTROY) NoteDestroyedChild(hwnd);
    if (proc && *proc) {
        Message msg;
        msg.hwnd = ToHandle(hwnd);
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = GetMessageTime();
        if (gCurrent.hwnd == hwnd && gCurrent.message == message && gCurrent.wParam == wParam &&
            gCurrent.lParam == lParam)
            msg.native = &gCurrent;
        result = (*proc)(msg);
        // A procedure of ours hears WM_PAINT as news that the window needs
        // drawing, and draws in its own time: the system must not repeat it.
        if (message == WM_PAINT) ValidateRect(hwnd, nullptr);
    } else {
        result = DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) Procedures().erase(hwnd);
    return result;
}

bool PeekMessage(Message& msg, bool remove) {
    MSG native{};
    if (!PeekMessageW(&native, nullptr, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE)) return false;
    if (remove) {
        // Typed text follows its key as WM_CHAR, as in every Win32 loop.
        if (IsKeyMessage(native.message)) TranslateMessage(&native);
        gCurrent = native;
    }
    msg = FromNative(native);
    if (remove) msg.native = &gCurrent;
    return true;
}

bool WaitMessageTimeout(uint32_t milliseconds) {
    // Looked at without PeekMessage, which would hand messages that other
    // threads send (a host window taking our child with it) to their
    // procedures here, in the middle of the caller's work: those wait for
    // the loop like any other message.
    if (HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0) return true;
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return false;
        if (MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds - elapsed, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
            WAIT_OBJECT_0)
            return true;
    }
}

void WaitMessage() { ::WaitMessage(); }

void PostMessage(WindowHandle hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (hwnd == 0)
        PostThreadMessageW(gLoopThread, message, wParam, lParam);
    else
        PostMessageW(ToHwnd(hwnd), message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { PostMessage(0, WM_QUIT, uintptr_t(exitCode), 0); }

bool QuitRequested() {
    MSG native{};
    return PeekMessageW(&native, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

intptr_t DispatchMessage(const Message& msg) {
    if (msg.hwnd == 0) return 0;
    if (msg.native == &gCurrent && gCurrent.hwnd == ToHwnd(msg.hwnd) && gCurrent.message == msg.message)
        return DispatchMessageW(&gCurrent);
    return SendMessageW(ToHwnd(msg.hwnd), msg.message, msg.wParam, msg.lParam);
}

intptr_t SendMessage(WindowHandle hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (hwnd == 0) return 0;
    return SendMessageW(ToHwnd(hwnd), message, wParam, lParam);
}

intptr_t DefWindowProc(const Message& msg) {
    if (msg.hwnd == 0) return 0;
    return DefWindowProcW(ToHwnd(msg.hwnd), msg.message, msg.wParam, msg.lParam);
}

void SetWindowProc(WindowHandle hwnd, WindowProc proc) {
    HWND window = ToHwnd(hwnd);
    if (!::IsWindow(window)) return;
    if (proc)
        Procedures()[window] = std::make_shared<WindowProc>(std::move(proc));
    else
        Procedures().erase(window);
}

bool IsKeyDown(uint32_t virtualKey) { return GetKeyState(int(virtualKey)) < 0; }

void DestroyAllWindows() {
    std::vector<HWND> windows;
    for (auto& [hwnd, proc] : Procedures()) windows.push_back(hwnd);
    for (HWND hwnd : windows)
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    Procedures().clear();
}

}  // namespace calidor::platform
