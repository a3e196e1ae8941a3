// How the screen saver was asked to run (from its command line and program
// name), the input that ends a full-screen run, and the power-off times.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calidor {

enum class TSaverMode : uint8_t {
    ssProgram = 0,
    ssRun = 1,
    ssPreview = 2,
    ssConfigure = 3,
    ssChangePassword = 4,
    ssInstall = 5,
};

// Whether the parameter is XScreenSaver's option `name` ("root" for -root):
// XScreenSaver up to version 5 spells its options with one dash, version 6
// with two, and each version's hacks take both.
bool IsXScreenSaverOption(std::string_view param, std::string_view name);

// How an XScreenSaver-style command line asked to be shown.
enum class TXScreenSaverKind : uint8_t {
    xsNone,      // no XScreenSaver option
    xsRoot,      // -root, or $XSCREENSAVER_WINDOW without a mode switch: draw full size into that window
    xsWindowId,  // -window-id ID: a preview inside window ID
    xsWindow,    // -window: the fire in a plain window of its own
};

struct TRunRequest {
    TSaverMode Mode = TSaverMode::ssProgram;
    uint32_t HostWindow = 0;
    TXScreenSaverKind XScreenSaver = TXScreenSaverKind::xsNone;
};

// The run mode from the program's extension (upper-cased, ".EXE" or ".SCR";
// a program file without an extension counts as ".EXE") and its parameters.
// foregroundWindow is the host window when the command line names none;
// rootWindow is drawn into for -root without $XSCREENSAVER_WINDOW.
// A window number that is not a decimal integer raises ConvertError; a
// preview without a window to draw into (/p with no number or 0, -window-id
// 0) raises calidor::Error with kNoPreviewWindowText.
struct TCommandLine {
    std::string ProgramExtension;
    std::vector<std::string> Params;
    std::optional<std::string> XScreenSaverWindow;  // $XSCREENSAVER_WINDOW
    uint32_t ForegroundWindow = 0;
    uint32_t RootWindow = 0;
};
TRunRequest DecideRunMode(const TCommandLine& commandLine);
inline constexpr const char* kNoPreviewWindowText =
    "The preview needs the window to draw into: give its X window id, as in \"/p 12345\" or "
    "\"-window-id 0x1a00007\" (\"-window\" shows the fire in a window of its own).";

// The extension as the mode decision compares it: ".EXE" for a file
// without one.
std::string ProgramExtensionOf(const std::string& programFile);

// The mouse-move part of the ending-input test: the first five moves after
// each reset are ignored, then the first point is the reference, and only a
// move of more than two pixels along both axes ends the run.
class TMouseExitTest {
public:
    void Reset() {
        FRefX = -1;
        FRefY = -1;
        FGrace = 5;
    }
    bool MouseMoved(bool mouseMoveExit, int32_t x, int32_t y);

private:
    int32_t FRefX = -1, FRefY = -1, FGrace = 5;
};

// Seconds after which the system is suspended or the monitor switched off,
// by the index chosen in the advanced settings; -1 is never.
inline constexpr std::array<float, 16> PowerTimeTable = {
    -1, 60, 120, 180, 300, 600, 900, 1200, 1500, 1800, 2700, 3600, 7200, 10800, 14400, 18000};
float PowerTime(int index);

}  // namespace calidor
