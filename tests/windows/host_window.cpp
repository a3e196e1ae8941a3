// Stands in for the desktop's Display Properties dialog: a window whose
// number it prints, in which a screen-saver preview (/p <number>) draws. It
// closes when the file named by its argument appears (or after two minutes),
// and then prints the class and size of each child window it held, as
// "child <class> <width>x<height>", after its own "client <width>x<height>".
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    wchar_t name[256] = {};
    GetClassNameW(child, name, 256);
    RECT rect{};
    GetClientRect(child, &rect);
    std::printf("child %ls %ldx%ld\n", name, rect.right, rect.bottom);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    const char* closeFile = argc > 1 ? argv[1] : "close";
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"PreviewHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"PreviewHost", L"Preview host", WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN | WS_VISIBLE,
                                100, 100, 320, 240, nullptr, nullptr, wc.hInstance, nullptr);
    std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(host)));
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 120000 && GetFileAttributesA(closeFile) == INVALID_FILE_ATTRIBUTES) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    RECT client{};
    GetClientRect(host, &client);
    std::printf("client %ldx%ld\n", client.right, client.bottom);
    EnumChildWindows(host, PrintChild, 0);
    std::fflush(stdout);
    DestroyWindow(host);
    return 0;
}
