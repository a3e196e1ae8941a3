// TGLScreenSaver, the screen-saver host: decides the run mode from the command
// line, sets the mode up once the form has loaded (full screen, a preview
// inside another window, the settings dialog, a hand-over to the program
// copy), ends a full-screen run on input, runs the power timers, and installs
// the program as the desktop's screen saver.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/GLApp.h"
#include "app/SaverMode.h"
#include "platform/ScreenSaver.h"

namespace calidor {

// How the program was started.
struct TSaverStart {
    // The program file as it was started (a copy or a link named "*.scr"
    // runs as the screen saver; a name without an extension as the program).
    std::string ProgramFile;
    std::vector<std::string> Params;           // without the program itself
    std::optional<std::string> XScreenSaverWindow;  // $XSCREENSAVER_WINDOW
    // The running process: `programFile` (argv[0]; the running program's
    // file when empty), the parameters, and the environment.
    static TSaverStart FromProcess(const std::string& programFile, std::vector<std::string> params);
};

// What the host asks of the system for power management; tests give their own.
struct TSaverServices {
    std::function<bool()> SuspendSystem;  // suspend now
    // Switch the monitors off now; the power settings as they were before,
    // when the system has any.
    std::function<std::optional<platform::MonitorPowerSettings>()> MonitorsOff;
    std::function<void(const platform::MonitorPowerSettings&)> SetMonitorPower;
    std::function<void(bool running)> SaverRunning;  // "a screen saver runs"
    // The services of the platform.
    static TSaverServices System();
};

// The message box shown by InstallAsDefault when XScreenSaver is missing.
inline constexpr const char* kXScreenSaverMissingText =
    "XScreenSaver is not installed, so Calidor cannot become your screen saver yet.\n"
    "Install it (for example with \"sudo apt install xscreensaver\"), then press \"Default Screensaver\" again.";

class TGLScreenSaver : public TCustomGLApplication {
public:
    // Decides the mode and host window; raises ConvertError for a window
    // number that is no number. The password change (/a) runs here and ends
    // the program.
    TGLScreenSaver(TApplication& application, IMainForm* owner, TSaverStart start,
                   platform::TimeSource& clock = platform::SystemTimeSource(),
                   TSaverServices services = TSaverServices::System());
    ~TGLScreenSaver() override;

    // --- Run mode ---
    TSaverMode SaverMode() const { return FSaverMode; }
    // The window given on the command line (a native X window id), 0 when none.
    uint32_t HostWindow() const { return FHostWindow; }
    TXScreenSaverKind XScreenSaverKind() const { return FXScreenSaver; }
    const TSaverStart& StartedAs() const { return FStart; }
    // ".EXE" or ".SCR" as the mode decision compares it.
    const std::string& ProgramExtension() const { return FExtension; }

    // --- Published settings ---
    // Mouse movement ends a full-screen run.
    bool MouseMoveExit = false;
    // The ".scr" copy hands its run to the program copy.
    bool RunAsProgram = false;
    // Called just before the desktop's password dialog shows.
    std::function<void()> PasswordQuery;

    // --- Power timers (indices into PowerTimeTable) ---
    uint8_t PowerOffIndex() const { return FPowerOffIndex; }
    // Also allows the system to suspend while a power-off time is set.
    void SetPowerOffIndex(int index);
    uint8_t MonitorOffIndex() const { return FMonitorOffIndex; }
    void SetMonitorOffIndex(int index);
    // Seconds after the frame timer's start; -1: not armed.
    float PowerOffTime() const { return FPowerOffTime; }
    float MonitorOffTime() const { return FMonitorOffTime; }

    // --- Operations ---
    void HideOwnerForm();
    void StartFullScreen();
    void StartPreview(uint32_t parent);
    void StartConfigure(uint32_t parent);
    // Runs the program copy (the data folder's program without ".scr") with
    // this run's parameters at normal priority, waits for it at idle
    // priority, then closes. A copy that cannot be started is shown by the
    // command-line runner (TExecutePro); any other error raises
    // "TGLScreenSaver.StartAsProgram error: run <program> <first parameter>".
    void StartAsProgram();
    // The program file of the hand-over: DataPath + AppName.
    std::string ProgramCopy() const { return DataPath + AppName; }
    // Adds the program to XScreenSaver's list (~/.xscreensaver) and opens
    // XScreenSaver's settings; without XScreenSaver, says how to get it.
    // Raises calidor::Error when the list cannot be written.
    void InstallAsDefault();
    bool UsePassword();
    bool VerifyPassword();
    void ChangePassword();
    void ResetExitTest() { FMouseTest.Reset(); }
    bool MouseMoved(int32_t x, int32_t y) { return FMouseTest.MouseMoved(MouseMoveExit, x, y); }
    // Whether the message ends a full-screen run (the mouse test counts the move).
    bool EndsRun(const platform::Message& msg);
    void PowerOffSystem();
    // Switches the monitors off; the user's power settings come back when
    // the run ends (the host is destroyed).
    void MonitorOff();

    // --- Overrides ---
    void Setup() override;
    void Message(platform::Message& msg, bool& handled) override;
    void Idle(bool& done) override;
    void PowerOff() override;
    void LoadOptions() override;
    void SaveOptions() override;

protected:
    // Also starts the mouse test anew: reaching the box moved the mouse.
    void CaptureFailed(const std::exception& e) override;

private:
    void EndRun();
    void SetUpMode();
    void CheckPowerTimers();
    bool HostWindowGone();

    TSaverStart FStart;
    std::string FExtension;
    TSaverServices FServices;
    TSaverMode FSaverMode = TSaverMode::ssProgram;
    uint32_t FHostWindow = 0;
    TXScreenSaverKind FXScreenSaver = TXScreenSaverKind::xsNone;
    TMouseExitTest FMouseTest;
    uint8_t FPowerOffIndex = 0, FMonitorOffIndex = 0;
    float FPowerOffTime = -1, FMonitorOffTime = -1;
    bool FSaverRunningSet = false;
    // The monitors' power settings from before MonitorOff changed them.
    std::optional<platform::MonitorPowerSettings> FUserMonitorPower;
    long double FLastHostCheck = -1;
};

}  // namespace calidor
