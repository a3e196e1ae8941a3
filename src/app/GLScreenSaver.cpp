// TGLScreenSaver (see GLScreenSaver.h).
#include "app/GLScreenSaver.h"

#include <cstdlib>

#include "app/ExecutePro.h"
#include "app/XScreenSaverConfig.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Power.h"
#include "platform/Process.h"
#include "platform/ScreenSaver.h"
#include "platform/Settings.h"
#include "platform/Window.h"

namespace calidor {

using namespace platform;

namespace {

// The host's stored value names (handed to the store encoded).
constexpr const char* kMouseMoveExitName = "MouseMoveExit";
constexpr const char* kRunAsProgramName = "RunAsProgram";
constexpr const char* kPowerOffIndexName = "PowerOffIndex";
constexpr const char* kMonitorOffIndexName = "MonitorOffIndex";
constexpr const char* kDataPathName = "DataPath";

// Where the desktop keeps whether the screen saver asks for a password.
constexpr const char* kDesktopKey = "Control Panel\\desktop";
constexpr const char* kUsePasswordValue = "ScreenSaveUsePassword";

// The settings programs of XScreenSaver, newest first.
constexpr const char* kXScreenSaverSettingsPrograms[] = {"xscreensaver-settings", "xscreensaver-demo"};

// Keys that never end a run: alone they are the first half of the capture
// shortcuts (Control+Print Screen, Shift+Print Screen).
constexpr uint32_t kKeysThatPass[] = {VK_SHIFT, VK_CONTROL, VK_SNAPSHOT};

// Mouse messages that end a run: releases and double clicks, not presses.
constexpr uint32_t kEndingMouseMessages[] = {WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_RBUTTONDBLCLK,
                                             WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_SYSKEYDOWN};

// The size of the fire's window of its own (-window).
constexpr int32_t kOwnWindowWidth = 640, kOwnWindowHeight = 480;

// How often a preview inside a foreign window looks whether that window still exists.
constexpr long double kHostCheckSeconds = 1.0L;

template <size_t N>
bool Contains(const uint32_t (&table)[N], uint32_t value) {
    for (uint32_t item : table)
        if (item == value) return true;
    return false;
}

// An index the store may hold out of range counts as "never".
uint8_t PowerIndex(int index) { return index >= 0 && index < int(PowerTimeTable.size()) ? uint8_t(index) : 0; }

}  // namespace

TSaverStart TSaverStart::FromProcess(const std::string& programFile, std::vector<std::string> params) {
    TSaverStart start;
    start.ProgramFile = programFile.empty() ? ProgramPath() : programFile;
    start.Params = std::move(params);
    if (const char* window = std::getenv("XSCREENSAVER_WINDOW"); window != nullptr && *window != '\0')
        start.XScreenSaverWindow = std::string(window);
    return start;
}

TSaverServices TSaverServices::System() {
    return {[] { return RequestSystemSuspend(); }, [] { return SwitchMonitorsOff(); },
            [](const MonitorPowerSettings& settings) { platform::SetMonitorPower(settings); },
            [](bool running) { SetScreenSaverRunning(running); }};
}

// --- Life ---

TGLScreenSaver::TGLScreenSaver(TApplication& application, IMainForm* owner, TSaverStart start,
                               platform::TimeSource& clock, TSaverServices services)
    : TCustomGLApplication(application, owner, clock), FStart(std::move(start)), FServices(std::move(services)) {
    SetNeedDisplay(true);  // the form's stored value overrides it
    FExtension = ProgramExtensionOf(FStart.ProgramFile);
    TCommandLine commandLine{FExtension, FStart.Params, FStart.XScreenSaverWindow, 0, 0};
    // -root without XScreenSaver's window draws on the desktop itself.
    for (const std::string& param : FStart.Params)
        if (IsXScreenSaverOption(param, "root") && !FStart.XScreenSaverWindow)
            commandLine.RootWindow = DesktopRootWindow();
    TRunRequest request = DecideRunMode(commandLine);
    FSaverMode = request.Mode;
    FHostWindow = request.HostWindow;
    FXScreenSaver = request.XScreenSaver;
    if (FSaverMode == TSaverMode::ssChangePassword) ChangePassword();
}

TGLScreenSaver::~TGLScreenSaver() {
    if (FUserMonitorPower && FServices.SetMonitorPower) FServices.SetMonitorPower(*FUserMonitorPower);
    if (FSaverRunningSet && FServices.SaverRunning) FServices.SaverRunning(false);
    // The configuration dialog's parent would be enabled again here; a window
    // of another X client cannot be disabled, so StartConfigure left it alone.
}

// --- Set-up ---

void TGLScreenSaver::Setup() {
    SetRetryOptions(true);
    EncodedNames = true;
    RunAsProgram = LoadOptionBool(EncodeName(kRunAsProgramName), false);
    // XScreenSaver may run a copy per screen and a preview beside them.
    bool fromXScreenSaver = FXScreenSaver != TXScreenSaverKind::xsNone;
    InstanceGuard = !fromXScreenSaver && (FExtension == ".EXE" || (!RunAsProgram && FSaverMode == TSaverMode::ssRun));
    TCustomGLApplication::Setup();
    if (InstanceRefused()) return;
    if (FExtension == ".SCR" && RunAsProgram) {
        SetRetryOptions(true);
        EncodedNames = true;
        DataPath = ReadOptionString(EncodeName(kDataPathName), DataPath);
        StartAsProgram();
        return;
    }
    SetUpMode();
}

void TGLScreenSaver::SetUpMode() {
    if (FSaverMode == TSaverMode::ssProgram || FSaverMode == TSaverMode::ssRun) {
        if (FServices.SaverRunning) FServices.SaverRunning(true);
        FSaverRunningSet = true;
    }
    switch (FSaverMode) {
    case TSaverMode::ssRun:
        StartFullScreen();
        break;
    case TSaverMode::ssPreview:
        StartPreview(FHostWindow);
        break;
    case TSaverMode::ssConfigure:
        StartConfigure(FHostWindow);
        break;
    default:
        break;
    }
    if (FSaverMode != TSaverMode::ssProgram) ResetExitTest();
}

void TGLScreenSaver::HideOwnerForm() {
    // The form stays alive (it draws the scene) but never shows.
    Application().ShowMainForm = false;
    if (IMainForm* form = Owner()) {
        form->SetEnabled(false);
        form->Hide();
    }
}

void TGLScreenSaver::StartFullScreen() {
    ShowCursor(false);
    HideOwnerForm();
    CloseEndsApplication = true;
    if (Display() != nullptr) Display()->SetFullScreen(true);
}

void TGLScreenSaver::StartPreview(uint32_t parent) {
    HideApplicationWindows();
    // A window of its own (-window) is an ordinary window with a task-bar button.
    if (FXScreenSaver != TXScreenSaverKind::xsWindow) HideTaskbarButton();
    HideOwnerForm();
    CloseEndsApplication = true;
    // The other program may close its window at any moment: that ends the
    // preview (Idle), it must not end the program in an X error.
    if (parent != 0) TolerateVanishedWindows();
    if (TCustomGLWindow* window = Window()) {
        window->SetParent(0);
        window->SetParentWindow(parent);
        window->Caption = Title;
        // A window of its own gets the size of a small screen, not the form's preview's.
        if (parent == 0) window->SetBounds(0, 0, kOwnWindowWidth, kOwnWindowHeight);
    }
}

void TGLScreenSaver::StartConfigure(uint32_t /*parent*/) {
    // The dialog's parent is another program's window: X has no way to
    // disable it for us, so only the task-bar button goes.
    HideApplicationWindows();
    HideTaskbarButton();
}

void TGLScreenSaver::StartAsProgram() {
    HideOwnerForm();
    std::string program = ProgramCopy();
    std::string first = FStart.Params.empty() ? std::string() : FStart.Params.front();
    try {
        TExecutePro execute(&Application());
        execute.WindowStyle = TExecWindowStyle::ewShow;
        execute.Wait = true;
        execute.Mode = TExecMode::emProcess;
        execute.DefaultDirectory = DataPath;
        // This copy only waits. It lowers its priority once the other copy
        // runs: started later, that copy would inherit the idle priority,
        // which a user's process cannot raise again.
        execute.OnStarted = [] { SetProcessPriority(ProcessPriority::Idle); };
        std::vector<std::string> arguments{program};
        arguments.insert(arguments.end(), FStart.Params.begin(), FStart.Params.end());
        // A copy that cannot be started is shown by the runner itself.
        execute.Execute(arguments);
    } catch (const std::exception&) {
        throw Error("TGLScreenSaver.StartAsProgram error: run " + program + " " + first);
    }
    CloseRequest();
}

// --- Installing ---

void TGLScreenSaver::InstallAsDefault() {
    FSaverMode = TSaverMode::ssInstall;
    if (FindProgramOnPath("xscreensaver").empty()) {
        ShowMessageBox(Title, kXScreenSaverMissingText, MessageBoxIcon::Information);
        return;
    }
    std::string file = XScreenSaverUserFile();
    if (file.empty()) throw Error("TGLScreenSaver.InstallAsDefault error: the home folder is unknown");
    std::string defaultsFile = XScreenSaverDefaultsFile();
    std::string defaults = defaultsFile.empty() ? std::string() : ReadWholeFile(defaultsFile).value_or("");
    TXScreenSaverEntry entry{true, "GL", Title, ShellWord(ExeName) + " -root"};
    if (auto text = AddXScreenSaverProgram(ReadWholeFile(file).value_or(""), defaults, entry))
        ReplaceFileAtomically(file, *text);
    for (const char* name : kXScreenSaverSettingsPrograms) {
        std::string settings = FindProgramOnPath(name);
        if (settings.empty()) continue;
        ChildProcess::Spawn({{settings}});  // runs on its own; reaped when it ends
        return;
    }
    ShowMessageBox(Title, Title + " is now one of XScreenSaver's screen savers (" + file + ").",
                   MessageBoxIcon::Information);
}

// --- Password ---

bool TGLScreenSaver::UsePassword() {
    try {
        std::unique_ptr<SettingsKey> key = SettingsKey::OpenForRead(kDesktopKey);
        if (!key) return false;
        std::optional<std::string> value = key->ReadString(kUsePasswordValue);
        return value && StrToInt(*value) != 0;
    } catch (const std::exception&) {
        return false;  // a value that is no number asks for nothing
    }
}

bool TGLScreenSaver::VerifyPassword() {
    // Without the desktop's password service the password counts as accepted.
    if (!ScreenSaverPasswordAvailable()) return true;
    if (PasswordQuery) PasswordQuery();
    ShowCursor(true);
    PasswordAnswer answer = PasswordAnswer::NoService;
    try {
        answer = VerifyScreenSaverPassword(0);
    } catch (...) {
        ShowCursor(false);
        throw;
    }
    ShowCursor(false);
    return answer != PasswordAnswer::Refused;
}

void TGLScreenSaver::ChangePassword() {
    Application().ShowMainForm = false;
    ChangeScreenSaverPassword(FHostWindow);  // nothing where the desktop has no such dialog
    CloseRequest();
}

// --- Ending input ---

bool TGLScreenSaver::EndsRun(const platform::Message& msg) {
    switch (msg.message) {
    case WM_MOUSEMOVE:
        return MouseMoved(LoWord(msg.lParam), HiWord(msg.lParam));
    case WM_KEYDOWN:
        return !Contains(kKeysThatPass, uint32_t(msg.wParam));
    default:
        return Contains(kEndingMouseMessages, msg.message);
    }
}

void TGLScreenSaver::Message(platform::Message& msg, bool& handled) {
    if (Display() == nullptr || !Display()->FullScreen()) {
        TCustomGLApplication::Message(msg, handled);
        return;
    }
    try {
        if (!EndsRun(msg)) {
            TCustomGLApplication::Message(msg, handled);
            return;
        }
        handled = true;
        EndRun();
    } catch (const std::exception&) {
        // Ending the run must never end the program in an error box.
    }
}

void TGLScreenSaver::CaptureFailed(const std::exception& e) {
    TCustomGLApplication::CaptureFailed(e);
    ResetExitTest();
}

void TGLScreenSaver::EndRun() {
    if (FSaverMode != TSaverMode::ssRun) {
        // A full-screen preview from the settings form: the form is back.
        Display()->SetFullScreen(false);
        return;
    }
    if (UsePassword()) {
        SwapPending();
        ShowCursor(true);
        bool accepted = false;
        try {
            accepted = VerifyPassword();
        } catch (...) {
            ShowCursor(false);
            throw;
        }
        ShowCursor(false);
        if (!accepted) {
            ResetExitTest();
            return;
        }
    }
    Display()->SetFullScreen(false);
    CloseRequest();
}

// --- Frames and power ---

void TGLScreenSaver::Idle(bool& done) {
    if (HostWindowGone()) {
        // The program that showed the preview closed its window: so do we.
        done = false;
        CloseRequest();
        return;
    }
    TCustomGLApplication::Idle(done);
    if (FSaverMode == TSaverMode::ssConfigure) Timer().Clock().Sleep(4);
    if (FSaverMode == TSaverMode::ssRun) CheckPowerTimers();
}

bool TGLScreenSaver::HostWindowGone() {
    if (FSaverMode != TSaverMode::ssPreview || FHostWindow == 0 || Application().Terminated()) return false;
    if (Window() == nullptr) return false;
    // Looked at before the window is made anew (it would fail inside a
    // missing parent), when drawing found a window gone, and about once a
    // second while it shows.
    long double now = Timer().Started() ? Timer().Time().AsSeconds() : 0;
    bool due = !Window()->HandleAllocated() || TakeVanishedWindowNote() || FLastHostCheck < 0 ||
               now - FLastHostCheck >= kHostCheckSeconds;
    if (!due) return false;
    FLastHostCheck = now;
    return !NativeWindowExists(FHostWindow);
}

void TGLScreenSaver::CheckPowerTimers() {
    if (!Timer().Started()) return;
    long double t = Timer().Time().AsSeconds();
    if (FPowerOffTime > 0 && t > FPowerOffTime) PowerOffSystem();
    if (FMonitorOffTime > 0 && t > FMonitorOffTime) MonitorOff();
}

void TGLScreenSaver::SetPowerOffIndex(int index) {
    FPowerOffIndex = PowerIndex(index);
    FPowerOffTime = PowerTime(FPowerOffIndex);
    SetSuspendEnabled(FPowerOffIndex != 0);
}

void TGLScreenSaver::SetMonitorOffIndex(int index) {
    FMonitorOffIndex = PowerIndex(index);
    FMonitorOffTime = PowerTime(FMonitorOffIndex);
}

void TGLScreenSaver::PowerOffSystem() {
    FPowerOffTime = -1;  // fires once
    SetSuspendEnabled(true);
    if (FServices.SuspendSystem) FServices.SuspendSystem();
}

void TGLScreenSaver::MonitorOff() {
    FMonitorOffTime = -1;  // fires once
    Viewport().ClearMode = cmColor;
    if (Window() != nullptr) Window()->Color = 0;
    if (OnPowerOff) OnPowerOff();
    if (!FServices.MonitorsOff) return;
    std::optional<MonitorPowerSettings> before = FServices.MonitorsOff();
    if (!FUserMonitorPower) FUserMonitorPower = before;
}

void TGLScreenSaver::PowerOff() {
    SetSuspendEnabled(false);
    TCustomGLApplication::PowerOff();
    LeaveFullScreen();
    CloseRequest();
}

// --- Settings ---

void TGLScreenSaver::LoadOptions() {
    SetRetryOptions(true);
    EncodedNames = true;
    MouseMoveExit = LoadOptionBool(EncodeName(kMouseMoveExitName), MouseMoveExit);
    RunAsProgram = LoadOptionBool(EncodeName(kRunAsProgramName), false);
    SetPowerOffIndex(LoadOptionInteger(EncodeName(kPowerOffIndexName), FPowerOffIndex));
    SetMonitorOffIndex(LoadOptionInteger(EncodeName(kMonitorOffIndexName), FMonitorOffIndex));
    TCustomGLApplication::LoadOptions();
}

void TGLScreenSaver::SaveOptions() {
    SetRetryOptions(true);
    EncodedNames = true;
    WriteOptionBool(EncodeName(kMouseMoveExitName), MouseMoveExit);
    WriteOptionBool(EncodeName(kRunAsProgramName), RunAsProgram);
    WriteOptionInteger(EncodeName(kPowerOffIndexName), FPowerOffIndex);
    WriteOptionInteger(EncodeName(kMonitorOffIndexName), FMonitorOffIndex);
    TCustomGLApplication::SaveOptions();
}

}  // namespace calidor
