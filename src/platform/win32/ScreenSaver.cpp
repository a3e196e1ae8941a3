// The desktop's screen-saver services on Windows (see ScreenSaver.h): the
// password libraries loaded by name from the system folder (a missing one
// means no password service), SPI_SCREENSAVERRUNNING, the monitor-power
// broadcast, and installing as the desktop's screen saver.
#include "platform/ScreenSaver.h"

#include <map>
#include <set>

#include "core/Error.h"
#include "platform/Library.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/win32/Win32Internal.h"

#include <shellapi.h>

namespace calidor::platform {

namespace {

using VerifyScreenSavePwd = BOOL(WINAPI*)(HWND);
using PwdChangePasswordA = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);

constexpr UINT kScreenSaverRunning = 97;  // SPI_SCREENSAVERRUNNING

// A library of the system folder, by file name; freed after each use.
bool LoadSystemLibrary(Library& library, const char* name) { return library.Load(SystemFolder() + name); }

}  // namespace

bool ScreenSaverPasswordAvailable() {
    Library password;
    return LoadSystemLibrary(password, "PASSWORD.CPL") && password.Symbol("VerifyScreenSavePwd") != nullptr;
}

PasswordAnswer VerifyScreenSaverPassword(WindowHandle foreground) {
    Library password;
    if (!LoadSystemLibrary(password, "PASSWORD.CPL")) return PasswordAnswer::NoService;
    auto verify = reinterpret_cast<VerifyScreenSavePwd>(password.Symbol("VerifyScreenSavePwd"));
    if (verify == nullptr) return PasswordAnswer::NoService;
    HWND over = foreground != 0 ? ToHwnd(foreground) : GetForegroundWindow();
    return verify(over) ? PasswordAnswer::Accepted : PasswordAnswer::Refused;
}

bool ChangeScreenSaverPassword(WindowHandle host) {
    Library mpr;
    if (!LoadSystemLibrary(mpr, "MPR.DLL")) return false;
    auto change = reinterpret_cast<PwdChangePasswordA>(mpr.Symbol("PwdChangePasswordA"));
    if (change == nullptr) return false;
    change("SCRSAVE", ToHwnd(host), 0, nullptr);
    return true;
}

void SetScreenSaverRunning(bool running) {
    BOOL previous = FALSE;
    SystemParametersInfoW(kScreenSaverRunning, running ? TRUE : FALSE, &previous, 0);
}

std::optional<MonitorPowerSettings> SwitchMonitorsOff() {
    // Every top-level window hears it; the system acts on it. A hung window
    // must not hold the program.
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SYSCOMMAND, SC_MONITORPOWER, 2, SMTO_ABORTIFHUNG, 1000, &answer);
    return std::nullopt;  // the system wakes the monitors on input: nothing to put back
}

void SetMonitorPower(const MonitorPowerSettings& /*settings*/) {}

uint32_t DesktopRootWindow() { return uint32_t(ToHandle(GetDesktopWindow())); }

namespace {

// Children of ours in other programs' windows, and the parents that took one with them.
std::map<HWND, HWND>& ForeignChildren() {
    static std::map<HWND, HWND> children;
    return children;
}
std::set<HWND>& ClosedForeignParents() {
    static std::set<HWND> parents;
    return parents;
}

}  // namespace

void NoteForeignChild(HWND child, HWND parent) { ForeignChildren()[child] = parent; }

void ForgetForeignChild(HWND child) { ForeignChildren().erase(child); }

void NoteDestroyedChild(HWND child) {
    auto it = ForeignChildren().find(child);
    if (it == ForeignChildren().end()) return;
    ClosedForeignParents().insert(it->second);
    ForeignChildren().erase(it);
}

// A destruction from another program may reach the window without a
// WM_DESTROY: a child no longer there that we did not destroy counts too.
void NoteVanishedChildren() {
    for (auto it = ForeignChildren().begin(); it != ForeignChildren().end();) {
        if (::IsWindow(it->first)) {
            ++it;
            continue;
        }
        ClosedForeignParents().insert(it->second);
        it = ForeignChildren().erase(it);
    }
}

bool NativeWindowExists(uint32_t nativeWindow) {
    HWND hwnd = reinterpret_cast<HWND>(uintptr_t(nativeWindow));
    NoteVanishedChildren();
    return nativeWindow != 0 && ::IsWindow(hwnd) && ClosedForeignParents().count(hwnd) == 0;
}

// A window of another program that goes away makes the system's calls fail
// quietly: nothing to tolerate; a child of ours that went with it is noted.
void TolerateVanishedWindows() {}
bool TakeVanishedWindowNote() {
    size_t closed = ClosedForeignParents().size();
    NoteVanishedChildren();
    return ClosedForeignParents().size() != closed;
}

bool InstallAsDesktopScreenSaver(const std::string& programFile) {
    std::string saver = programFile;
    size_t dot = saver.find_last_of('.');
    size_t slash = saver.find_last_of("\\/");
    bool isScr = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                 _stricmp(saver.c_str() + dot, ".scr") == 0;
    if (!isScr) {
        saver = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? saver.substr(0, dot)
                                                                                          : saver) +
                ".scr";
        if (!CopyFileW(Widen(programFile).c_str(), Widen(saver).c_str(), FALSE))
            throw Error("TGLScreenSaver.InstallAsDefault error: " + saver + ": " + SystemErrorText(GetLastError()));
    }
    // What the display settings write when a screen saver is chosen.
    std::unique_ptr<SettingsKey> desktop = SettingsKey::OpenForWrite("Control Panel\\Desktop");
    desktop->WriteString("SCRNSAVE.EXE", saver);
    desktop->WriteString("ScreenSaveActive", "1");
    // Tell running programs, then open the screen-saver page.
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
    ShellExecuteW(nullptr, L"open", L"control.exe", L"desk.cpl,,@screensaver", nullptr, SW_SHOWNORMAL);
    return true;
}

std::string FindProgramOnPath(std::string_view name) {
    if (name.empty()) return {};
    wchar_t found[MAX_PATH];
    DWORD length = SearchPathW(nullptr, Widen(name).c_str(), L".exe", MAX_PATH, found, nullptr);
    return length > 0 && length < MAX_PATH ? Narrow(std::wstring_view(found, length)) : std::string();
}

// XScreenSaver is an X11 program: Windows has no settings file of it.
std::string XScreenSaverUserFile() { return {}; }
std::string XScreenSaverDefaultsFile() { return {}; }

}  // namespace calidor::platform
