// The display controller (see DisplayControl.h).
#include "app/DisplayControl.h"

namespace calidor {

// The stored mode is corrected to one in the depth lists. With depths {16, 32}, 800x600x24 takes
// depth index 0 (16). If 800x600 is not listed at 16, the mode takes the first size of the 16-bit
// list.
void TFullScreenMode::Changed() {
    const TColorDepthModes& depths = FDisplay.Depths();
    // Before any enumeration there are no depths, and the mode stays as it was set.
    if (depths.Count() == 0) return;
    int d = depths.IndexOf(ColorDepth());
    if (d < 0) d = 0;
    const TColorDepthMode& depth = depths.Item(d);
    int32_t width = Width(), height = Height();
    // A depth with an empty size list keeps the requested size.
    if (depth.Modes.IndexOf(width, height, depth.Depth) < 0 && depth.Modes.Count() > 0) {
        width = depth.Modes.Item(0).Width();
        height = depth.Modes.Item(0).Height();
    }
    Store(width, height, depth.Depth);
}

// 640x480x16 stands until ReadDesktopMode reads the real desktop.
TCustomDisplayControl::TCustomDisplayControl(IVideoModeSystem& system)
    : FVideoModes(system), FDesktopMode(640, 480, 16), FDefaultMode(640, 480, 16), FFullScreenMode(*this) {}

TCustomDisplayControl::~TCustomDisplayControl() {
    if (OnFreeNotify) OnFreeNotify();
}

const TScreenMode& TCustomDisplayControl::ReadDesktopMode() {
    TVideoMode current = FVideoModes.ReadCurrent();
    FDesktopMode.SetMode(current.Width, current.Height, current.BitsPerPixel);
    // The default mode is the desktop's size at 16 bits, whatever the desktop's own depth is.
    FDefaultMode.SetMode(current.Width, current.Height, 16);
    return FDesktopMode;
}

void TCustomDisplayControl::Enumerate() {
    // The lists are cleared first, so enumerating again does not add each mode twice.
    FDepths.Clear();
    FVideoModes.Enumerate();
    ReadDesktopMode();
    for (int i = 0; i < FVideoModes.Count(); ++i) {
        const TVideoMode& mode = FVideoModes.Item(i);
        if (OnFilterMode && !OnFilterMode(mode)) continue;
        // A depth's group is created by the first accepted mode of that depth, so groups follow
        // the order in which the system lists depths.
        FDepths.Item(FDepths.FindOrAdd(mode.BitsPerPixel)).Modes.Add(mode.Width, mode.Height, mode.BitsPerPixel);
    }
    // After enumeration the choice restarts from the default mode, which Changed then fits to an
    // offered one.
    FFullScreenMode.Assign(FDefaultMode);
}

const TScreenMode& TCustomDisplayControl::FullScreenMode() {
    // The desktop is read anew on each call while DesktopOnly is set.
    if (FDesktopOnly) return ReadDesktopMode();
    return FFullScreenMode;
}

bool TCustomDisplayControl::SwitchTo(int32_t width, int32_t height, int32_t depth) {
    ShowCursor(false);
    FFullScreenMode.SetMode(width, height, depth);
    if (OnBeforeSwitch) OnBeforeSwitch();
    // With DesktopOnly set, the requested size is stored but the desktop's own mode is the one
    // that gets set.
    const TScreenMode& mode = FullScreenMode();
    bool result = FVideoModes.SetDisplayMode(mode.Width(), mode.Height(), mode.ColorDepth());
    // The full-screen flag follows what the system reports as switched, not the return value.
    FFullScreen = FVideoModes.Switched();
    if (OnAfterSwitch) OnAfterSwitch();
    return result;
}

void TCustomDisplayControl::Restore() {
    ShowCursor(true);
    if (OnBeforeSwitch) OnBeforeSwitch();
    FVideoModes.Restore();
    FFullScreen = FVideoModes.Switched();
    if (OnAfterSwitch) OnAfterSwitch();
}

std::vector<std::string> TCustomDisplayControl::DepthNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < FDepths.Count(); ++i) names.push_back(TScreenMode::DepthNameOf(FDepths.Item(i).Depth));
    return names;
}

// -1 when the full-screen depth is not among the enumerated depths.
int TCustomDisplayControl::DepthIndex() const { return FDepths.IndexOf(FFullScreenMode.ColorDepth()); }

std::vector<std::string> TCustomDisplayControl::SizeNames() const {
    std::vector<std::string> names;
    int d = DepthIndex();
    if (d < 0) return names;
    const TScreenModes& modes = FDepths.Item(d).Modes;
    for (int i = 0; i < modes.Count(); ++i) names.push_back(modes.Item(i).SizeText());
    return names;
}

int TCustomDisplayControl::SizeIndex() const {
    int d = DepthIndex();
    if (d < 0) return -1;
    return FDepths.Item(d).Modes.IndexOf(FFullScreenMode.Width(), FFullScreenMode.Height(),
                                         FFullScreenMode.ColorDepth());
}

TGLDisplay::~TGLDisplay() {
    // The switch callbacks are dropped first so that Restore calls none of them.
    if (FullScreen()) {
        // The callbacks point into objects that may already be gone.
        OnBeforeSwitch = nullptr;
        OnAfterSwitch = nullptr;
        Restore();
    }
}

void TGLDisplay::Loaded() {
    FLoading = false;
    if (EnumerateOnLoad) Enumerate();
    if (FullScreen()) {
        // The stored flag is cleared before switching, so it ends up reflecting whether the switch
        // really took place.
        SetFullScreenFlag(false);
        const TScreenMode& mode = FullScreenMode();
        SwitchTo(mode.Width(), mode.Height(), mode.ColorDepth());
    }
}

void TGLDisplay::SetFullScreen(bool on) {
    if (on == FullScreen()) return;
    // While loading, only the wish is recorded; Loaded performs the switch.
    if (FLoading) {
        SetFullScreenFlag(on);
        return;
    }
    if (on) {
        const TScreenMode& mode = FullScreenMode();
        SwitchTo(mode.Width(), mode.Height(), mode.ColorDepth());
    } else {
        Restore();
    }
}

}  // namespace calidor
