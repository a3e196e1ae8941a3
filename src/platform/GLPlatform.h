// The window-system side of OpenGL: device contexts, pixel formats, rendering
// contexts, palettes, buffer swaps and the swap interval. On X11 this is GLX,
// resolved from the OpenGL library that the rendering context loads by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Library.h"

namespace calidor::platform {

// A drawable that OpenGL renders into: a window (or the screen's root) on a
// display connection. It refers to the window; it never owns it.
struct GLDeviceContext;
using DeviceContext = GLDeviceContext*;
// A window-system rendering context, made by GLWindowSystem::CreateContext.
struct GLContextObject;
using GLContextHandle = GLContextObject*;
// A colour map installed for a format that needs one.
struct GLPaletteObject;
using GLPaletteHandle = GLPaletteObject*;

// One pixel format (frame-buffer configuration) that a device context offers.
struct PixelFormatDescriptor {
    int formatNumber = 0;  // 1-based position in the device context's list
    int colorBits = 0;     // colour bits of one pixel, alpha not counted
    int redBits = 0, greenBits = 0, blueBits = 0;
    int redShift = 0, greenShift = 0, blueShift = 0;
    int alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
    int accumBits = 0;
    bool drawToWindow = false;
    bool drawToBitmap = false;  // X pixmaps
    bool doubleBuffer = false;
    bool supportGDI = false;    // never on X
    bool generic = false;       // software or non-conformant: not accelerated
    bool needPalette = false;   // pseudo-colour visual: needs a colour map
    unsigned long visualId = 0; // 0 when the format has no X visual
};

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0;
};

// Wraps an existing native window: `display` is the X Display*, `window` the
// X window id. Returns nullptr for a null display or window.
DeviceContext GetDeviceContext(void* display, unsigned long window);
// Forgets a device context made by GetDeviceContext (the window stays).
void ReleaseDeviceContext(DeviceContext dc);
// The default screen's device context (its root window) on a connection the
// platform opens once for the process; nullptr when there is no X display.
DeviceContext ScreenDeviceContext();
// The drawable's current client width and height in pixels (0 when unknown).
void GetClientSize(DeviceContext dc, int& width, int& height);
// The refresh rate in Hz of the monitor that shows the middle of the
// drawable; 0 when unknown.
int RefreshRate(DeviceContext dc);

// The window-system entries of one OpenGL library. Bind() resolves them from
// the library by export name; an entry the library lacks is taken from the
// system's own GLX library instead, as Windows falls back to GDI.
class GLWindowSystem {
public:
    GLWindowSystem();
    ~GLWindowSystem();
    GLWindowSystem(const GLWindowSystem&) = delete;
    GLWindowSystem& operator=(const GLWindowSystem&) = delete;

    // False when an essential entry (configs, contexts, swap) is missing.
    bool Bind(const Library& library);
    void Unbind();
    bool Bound() const;

    // The address of an OpenGL or window-system entry point by name, or
    // nullptr; valid for every context of this library.
    void* GetProcAddress(const char* name) const;

    // Every pixel format of the device context's screen, numbered from 1.
    std::vector<PixelFormatDescriptor> DescribePixelFormats(DeviceContext dc) const;
    // Records the format for the window. X fixes a window's visual at its
    // creation, so this fails when the window's visual is not the format's.
    bool SetPixelFormat(DeviceContext dc, const PixelFormatDescriptor& format) const;
    // A colour map with these entries installed on the window; nullptr when
    // the window's visual has no writable colour map.
    GLPaletteHandle CreatePalette(DeviceContext dc, const std::vector<PaletteEntry>& entries) const;
    void DeletePalette(GLPaletteHandle palette) const;

    // A context in the format set with SetPixelFormat; nullptr on failure.
    GLContextHandle CreateContext(DeviceContext dc) const;
    // Makes the context current on the drawable; (nullptr, nullptr) releases
    // the current one. False when the window system refuses.
    bool MakeCurrent(DeviceContext dc, GLContextHandle context) const;
    void DeleteContext(GLContextHandle context) const;
    void SwapBuffers(DeviceContext dc) const;

    // Swap-interval control, when the display offers a swap-control extension.
    bool HasSwapInterval(DeviceContext dc) const;
    int GetSwapInterval(DeviceContext dc) const;
    void SetSwapInterval(DeviceContext dc, int interval) const;

    // The window system's extension names, blank-separated ("" when none).
    std::string ExtensionsString(DeviceContext dc) const;

private:
    struct Entries;
    std::unique_ptr<Entries> entries_;
};

// A plain mapped top-level X window, for tests and tools that need a real
// drawable; the program's output window is made by the window layer.
class NativeGLWindow {
public:
    // Opens its own display connection and creates a window of the given
    // size in the visual `visualId` (0: the screen's default visual).
    // Returns nullptr when there is no display or no such visual.
    static std::unique_ptr<NativeGLWindow> Create(int width, int height, unsigned long visualId = 0);
    ~NativeGLWindow();
    NativeGLWindow(const NativeGLWindow&) = delete;
    NativeGLWindow& operator=(const NativeGLWindow&) = delete;

    DeviceContext Dc() const { return dc_; }
    void* NativeDisplay() const { return display_; }
    unsigned long NativeWindow() const { return window_; }
    // Resizes the window and waits until the server has done so.
    void Resize(int width, int height);

private:
    NativeGLWindow() = default;
    void* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long colormap_ = 0;
    DeviceContext dc_ = nullptr;
};

}  // namespace calidor::platform
