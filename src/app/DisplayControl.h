// The display controller: the system's modes grouped by colour depth, the
// chosen full-screen mode, and switching the screen into it and back.
#pragma once

#include "app/VideoModeClass.h"

#include <functional>
#include <string>
#include <vector>

namespace calidor {

class TCustomDisplayControl;

// The full-screen mode stays one that the display offers: an unknown depth
// becomes the first depth, an unknown size the first size of that depth.
class TFullScreenMode : public TScreenMode {
public:
    explicit TFullScreenMode(TCustomDisplayControl& display) : TScreenMode(640, 480, 16), FDisplay(display) {}

protected:
    void Changed() override;

private:
    TCustomDisplayControl& FDisplay;
};

class TCustomDisplayControl {
public:
    // Called before and after every switch, and to accept a mode for the
    // depth lists; the OpenGL application installs them.
    std::function<void()> OnBeforeSwitch;
    std::function<void()> OnAfterSwitch;
    std::function<bool(const TVideoMode&)> OnFilterMode;
    // Shows or hides the mouse cursor around switches.
    std::function<void(bool)> OnShowCursor;
    // Called when the control is destroyed (the application forgets it).
    std::function<void()> OnFreeNotify;

    explicit TCustomDisplayControl(IVideoModeSystem& system);
    virtual ~TCustomDisplayControl();
    TCustomDisplayControl(const TCustomDisplayControl&) = delete;
    TCustomDisplayControl& operator=(const TCustomDisplayControl&) = delete;

    void Enumerate();
    virtual bool SwitchTo(int32_t width, int32_t height, int32_t depth);
    virtual void Restore();
    const TScreenMode& ReadDesktopMode();

    std::vector<std::string> DepthNames() const;
    // The sizes of the full-screen mode's depth; empty when it is absent.
    std::vector<std::string> SizeNames() const;
    int DepthIndex() const;
    int SizeIndex() const;

    bool FullScreen() const { return FFullScreen; }
    bool DesktopOnly() const { return FDesktopOnly; }
    void SetDesktopOnly(bool value) { FDesktopOnly = value; }
    bool EnumerateOnLoad = true;

    // The desktop's own mode while DesktopOnly, else the stored choice.
    const TScreenMode& FullScreenMode();
    void SetFullScreenMode(const TScreenMode& mode) { FFullScreenMode.Assign(mode); }
    const TScreenMode& DesktopMode() const { return FDesktopMode; }
    const TScreenMode& DefaultMode() const { return FDefaultMode; }
    TColorDepthModes& Depths() { return FDepths; }
    const TColorDepthModes& Depths() const { return FDepths; }
    TVideoModesList& VideoModes() { return FVideoModes; }

protected:
    void SetFullScreenFlag(bool value) { FFullScreen = value; }
    void ShowCursor(bool visible) {
        if (OnShowCursor) OnShowCursor(visible);
    }

private:
    TVideoModesList FVideoModes;
    TColorDepthModes FDepths;
    bool FFullScreen = false;
    TScreenMode FDesktopMode;
    TScreenMode FDefaultMode;
    TFullScreenMode FFullScreenMode;
    bool FDesktopOnly = false;
};

class TGLDisplay : public TCustomDisplayControl {
public:
    using TCustomDisplayControl::TCustomDisplayControl;
    ~TGLDisplay() override;

    // Enumerates (when EnumerateOnLoad) and enters full screen when the
    // stored flag asks for it.
    void Loaded();
    bool IsLoading() const { return FLoading; }
    void SetFullScreen(bool on);

private:
    bool FLoading = true;
};

}  // namespace calidor
