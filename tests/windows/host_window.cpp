// Stands in for the desktop's Display Properties dialog: a window whose
// number it prints, in which a screen-saver preview (/p <number>) draws; it
// closes itself after the given number of seconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"PreviewHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"PreviewHost", L"Preview host", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 100,
                                320, 240, nullptr, nullptr, wc.hInstance, nullptr);
    std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(host)));
    std::fflush(stdout);
    DWORD end = GetTickCount() + DWORD(seconds) * 1000;
    while (GetTickCount() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    DestroyWindow(host);
    return 0;
}
