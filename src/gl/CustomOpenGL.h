// TCustomOpenGL: one OpenGL rendering context on the output window. It loads
// the OpenGL library by name, fills the entry-point table, chooses a pixel
// format, creates and makes current the context, swaps, and owns the lists
// of GL objects (lights, materials, primitives, textures, viewports) and the
// frame-buffer capture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gl/GLApi.h"
#include "gl/PixelFormats.h"
#include "gl/SwapPacer.h"
#include "platform/Clock.h"
#include "platform/GLPlatform.h"
#include "platform/Library.h"

namespace calidor {

class TGLLightList;
class TGLMaterialList;
class TGLPrimitiveList;
class TGLTextureList;
class TGLViewportList;
class TGLScreenShot;

using DeviceContext = platform::DeviceContext;

enum TRenderMode : uint8_t { rmOpenGL = 0, rmDirectX = 1, rmGeneric = 2 };

// Whether the current context's GL_EXTENSIONS contains `name` anywhere (a
// substring test, so "GL_EXT_bgra" also matches a longer name holding it).
// Reads the string on every call.
bool GLExtensionSupported(const char* name);
// Tests only: answer GLExtensionSupported from this text instead of the
// driver's (nullptr restores the driver's string).
void OverrideGLExtensions(const char* extensions);

// Splits an extension string at blanks and commas.
std::vector<std::string> SplitExtensions(const char* text);

class TCustomOpenGL {
public:
    // The library of rmOpenGL, and the default of the alternative renderer
    // that rmDirectX loads (Mesa's own GLX vendor library).
    static constexpr const char* kOpenGLLibrary = "libGL.so.1";
    static constexpr const char* kDefaultAlternativeLibrary = "libGLX_mesa.so.0";

    // `clock` times the swaps that WaitSync paces (tests pass their own).
    explicit TCustomOpenGL(platform::TimeSource& clock = platform::SystemTimeSource());
    virtual ~TCustomOpenGL();
    TCustomOpenGL(const TCustomOpenGL&) = delete;
    TCustomOpenGL& operator=(const TCustomOpenGL&) = delete;

    // Loads the library, selects the format, creates and makes current the
    // context. Never raises: test Active() afterwards (ActivationError() then
    // holds the reason of a failure).
    void Activate(DeviceContext dc);
    // Destroys the context and forgets the formats; the library stays loaded.
    void Deactivate();
    bool Active() const { return active_; }
    const std::string& ActivationError() const { return activationError_; }

    // glFlush, swap interval per WaitSync, present, toggle SwapParity. With
    // WaitSync, where the window system does not hold swaps to the refresh
    // rate (no swap control, or an interval that does not hold), the swap
    // waits here until the monitor's next refresh is due.
    void SwapBuffers(DeviceContext dc);
    // Presents once more when an odd number of swaps left a frame pending
    // (at once: it is no new frame).
    void SwapIfPending(DeviceContext dc);
    // Milliseconds until SwapBuffers may present without waiting (0 when it
    // may now), so that a frame loop can spend them on its messages instead.
    uint32_t SwapDelay();
    // How swaps are held to the refresh rate; set up at each activation.
    const TSwapPacer& Pacer() const { return pacer_; }
    bool SwapParity() const { return swapParity_; }

    // State switches: they issue the GL call every time (no shadow state).
    void SetBlend(bool on);
    void SetCullFace(bool on);
    void SetDepthTest(bool on);
    void SetLighting(bool on);
    void SetTexture2D(bool on);
    void SetPerspectiveHint(bool nicest);

    // glGetIntegerv; raises "TCustomOpenGL.GetInt error: OpenGL is not activated!".
    int32_t GetInt(GLenum name) const;

    const std::string& Version() const { return version_; }
    std::string GetRendererName();
    std::string GetVendorName();
    const std::vector<std::string>& Extensions() const { return extensions_; }
    const std::vector<std::string>& WGLExtensions() const { return wglExtensions_; }

    // Reading the mode falls back to rmGeneric when the formats are known and
    // none is accelerated.
    TRenderMode RenderMode();
    virtual void SetRenderMode(TRenderMode mode);
    // Whether any accelerated format exists (enumerates the screen's formats
    // when no format is known yet).
    bool HardwareAccelerated();
    bool WaitSync() const { return waitSync_; }
    void SetWaitSync(bool on) { waitSync_ = on; }

    // The library rmDirectX loads; a user setting, used when the library is
    // loaded next. rmOpenGL loads kOpenGLLibrary.
    const std::string& AlternativeLibrary() const { return alternativeLibrary_; }
    void SetAlternativeLibrary(const std::string& name) { alternativeLibrary_ = name; }
    // The library loaded (or the last one tried), "" when none.
    const std::string& LibraryName() const { return libraryName_; }

    // The X visual of the format this context would choose, for a window that
    // is created before activation (X fixes a window's visual at creation).
    // Loads the library and enumerates the screen's formats when needed;
    // 0 when no format can be chosen.
    unsigned long PreferredVisualId();

    TGLLightList& Lights() const { return *lights_; }
    TGLMaterialList& Materials() const { return *materials_; }
    TGLPrimitiveList& Primitives() const { return *primitives_; }
    TGLTextureList& Textures() const { return *textures_; }
    TGLViewportList& Viewports() const { return *viewports_; }
    TGLScreenShot& ScreenShot() const { return *screenShot_; }

    // The entry-point table of this context (empty until the library is loaded).
    const GLEntryPoints& Entries() const { return entries_; }
    const std::vector<TPixelFormatInfo>& AcceleratedFormats() const { return accelerated_; }
    const std::vector<TPixelFormatInfo>& GenericFormats() const { return generic_; }
    bool FormatsEnumerated() const { return formatsEnumerated_; }
    bool LibraryLoaded() const { return libraryLoaded_; }

protected:
    // Frees any library held, loads `name` and resolves the table; raises on
    // a library that cannot be loaded or lacks the window-system entries.
    void LoadOpenGL(const std::string& name);
    void UnloadOpenGL();
    void LoadGLExtensions();
    void EnumPixelFormats(DeviceContext dc);
    void ClearPixelFormats();
    // Over the current list; a choice of the wanted format.
    TPixelFormatChoice FindPixelFormat(const TPixelFormatInfo& wanted);
    void CreateRC(DeviceContext dc);
    void DestroyRC();
    // The formats the device context offers; tests substitute made-up lists.
    virtual std::vector<platform::PixelFormatDescriptor> DescribePixelFormats(DeviceContext dc);
    // The library name for the current mode.
    std::string LibraryNameForMode() const;
    // The alternative library failed to activate and the mode went back to
    // rmOpenGL; the window was made in the visual the failed library chose.
    virtual void FellBackToOpenGL() {}

private:
    bool UsesGenericList();
    void ActivateSteps(DeviceContext dc);
    void Present(DeviceContext dc, bool paced);

    bool waitSync_ = true;
    std::string version_;
    std::string rendererName_;
    std::string vendorName_;
    std::vector<std::string> extensions_;
    std::vector<std::string> wglExtensions_;
    TRenderMode renderMode_ = rmOpenGL;
    std::unique_ptr<TGLLightList> lights_;
    std::unique_ptr<TGLMaterialList> materials_;
    std::unique_ptr<TGLPrimitiveList> primitives_;
    std::unique_ptr<TGLScreenShot> screenShot_;
    std::unique_ptr<TGLTextureList> textures_;
    std::unique_ptr<TGLViewportList> viewports_;
    std::vector<TPixelFormatInfo> accelerated_;
    std::vector<TPixelFormatInfo> generic_;
    int32_t acceleratedIndex_ = -1;
    int32_t genericIndex_ = -1;
    bool formatsEnumerated_ = false;
    bool active_ = false;
    bool libraryLoaded_ = false;
    platform::GLContextHandle context_ = nullptr;
    platform::GLPaletteHandle palette_ = nullptr;
    bool swapParity_ = true;
    bool swapControl_ = false;  // the window system offers a swap interval
    TSwapPacer pacer_;

    std::string alternativeLibrary_ = kDefaultAlternativeLibrary;
    std::string libraryName_;
    std::string activationError_;
    platform::Library library_;
    platform::GLWindowSystem windowSystem_;
    GLEntryPoints entries_;
};

}  // namespace calidor
