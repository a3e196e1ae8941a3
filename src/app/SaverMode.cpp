// Run-mode decision, mouse exit test and power times (see SaverMode.h).
#include "app/SaverMode.h"

#include "core/Convert.h"
#include "core/Error.h"

#include <cstdlib>

namespace calidor {

namespace {

// A switch starts with "/" or "-" and carries its letter second, in any case.
bool HasSwitch(const std::vector<std::string>& params, char letter) {
    for (const std::string& p : params) {
        if (p.size() < 2 || (p[0] != '/' && p[0] != '-')) continue;
        if (UpperCase(p.substr(1, 1))[0] == letter) return true;
    }
    return false;
}

TSaverMode WindowsMode(const std::string& extension, const std::vector<std::string>& params) {
    if (extension == ".EXE" && params.empty()) return TSaverMode::ssProgram;
    if (params.empty() || HasSwitch(params, 'C')) return TSaverMode::ssConfigure;
    if (HasSwitch(params, 'A')) return TSaverMode::ssChangePassword;
    if (HasSwitch(params, 'P') || HasSwitch(params, 'L')) return TSaverMode::ssPreview;
    if (HasSwitch(params, 'S')) return TSaverMode::ssRun;
    return TSaverMode::ssProgram;
}

uint32_t WindowNumber(const std::string& text) { return uint32_t(StrToInt(text)); }

uint32_t WindowsHostWindow(const TCommandLine& cl) {
    const std::vector<std::string>& params = cl.Params;
    if (params.size() >= 2) return WindowNumber(params[1]);
    if (!params.empty()) {
        size_t colon = params[0].find(':');
        if (colon != std::string::npos) return WindowNumber(params[0].substr(colon + 1, 20));
    }
    return cl.ForegroundWindow;
}

// XScreenSaver's window ids are written in decimal or as 0x... hexadecimal.
uint32_t XWindowNumber(const std::string& text) {
    std::string t = Trim(text);
    return uint32_t(StrToInt(t));
}

// A switch that chooses one of the Windows-style modes.
bool AsksForWindowsMode(const std::vector<std::string>& params) {
    for (char letter : {'C', 'A', 'P', 'L', 'S'})
        if (HasSwitch(params, letter)) return true;
    return false;
}

std::optional<TRunRequest> XScreenSaverRequest(const TCommandLine& cl) {
    const std::vector<std::string>& params = cl.Params;
    // A window named on the command line is the one to draw into, also
    // beside -root (XScreenSaver's settings preview passes both).
    for (size_t i = 0; i < params.size(); ++i) {
        if (!IsXScreenSaverOption(params[i], "window-id")) continue;
        if (i + 1 >= params.size()) throw ConvertError("'' is not a valid integer value");
        return TRunRequest{TSaverMode::ssPreview, XWindowNumber(params[i + 1]), TXScreenSaverKind::xsWindowId};
    }
    for (const std::string& p : params) {
        if (IsXScreenSaverOption(p, "root")) {
            uint32_t window = cl.XScreenSaverWindow ? XWindowNumber(*cl.XScreenSaverWindow) : cl.RootWindow;
            return TRunRequest{TSaverMode::ssPreview, window, TXScreenSaverKind::xsRoot};
        }
        if (IsXScreenSaverOption(p, "window"))
            return TRunRequest{TSaverMode::ssPreview, 0, TXScreenSaverKind::xsWindow};
    }
    // XScreenSaver (and the daemons that run its hacks) names the window it
    // wants drawn into in the environment; a Windows-style switch still wins.
    if (cl.XScreenSaverWindow && !AsksForWindowsMode(params))
        return TRunRequest{TSaverMode::ssPreview, XWindowNumber(*cl.XScreenSaverWindow), TXScreenSaverKind::xsRoot};
    return std::nullopt;
}

}  // namespace

bool IsXScreenSaverOption(std::string_view param, std::string_view name) {
    if (param.starts_with("--")) param.remove_prefix(1);
    return param.size() == name.size() + 1 && param[0] == '-' && param.substr(1) == name;
}

TRunRequest DecideRunMode(const TCommandLine& cl) {
    TRunRequest request;
    if (auto xscreensaver = XScreenSaverRequest(cl)) {
        request = *xscreensaver;
    } else {
        request.Mode = WindowsMode(cl.ProgramExtension, cl.Params);
        request.HostWindow = WindowsHostWindow(cl);
    }
    // Window 0 is none: such a preview would be a stray window of its own.
    bool ownWindow = request.XScreenSaver == TXScreenSaverKind::xsWindow;
    if (request.Mode == TSaverMode::ssPreview && request.HostWindow == 0 && !ownWindow)
        throw Error(kNoPreviewWindowText);
    return request;
}

std::string ProgramExtensionOf(const std::string& programFile) {
    size_t slash = programFile.find_last_of("/\\");
    std::string name = slash == std::string::npos ? programFile : programFile.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return ".EXE";
    return UpperCase(name.substr(dot));
}

bool TMouseExitTest::MouseMoved(bool mouseMoveExit, int32_t x, int32_t y) {
    if (!mouseMoveExit) return false;
    if (FGrace > 0) {
        --FGrace;
        return false;
    }
    if (FRefX == -1 && FRefY == -1) {
        FRefX = x;
        FRefY = y;
        return false;
    }
    if (std::abs(x - FRefX) > 2 && std::abs(y - FRefY) > 2) {
        Reset();
        return true;
    }
    return false;
}

float PowerTime(int index) {
    if (index < 0 || index >= int(PowerTimeTable.size())) return -1;
    return PowerTimeTable[size_t(index)];
}

}  // namespace calidor
