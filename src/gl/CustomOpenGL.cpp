// TCustomOpenGL: library loading and the entry-point table, pixel formats,
// context creation and activation, swaps, state switches and queries.
#include "gl/CustomOpenGL.h"

#include <cstring>
#include <optional>

#include "core/Error.h"
#include "gl/GLLights.h"
#include "gl/GLMaterials.h"
#include "gl/GLPrimitives.h"
#include "gl/GLScreenShot.h"
#include "gl/GLTextures.h"
#include "gl/GLViewport.h"

namespace calidor {

namespace {

// When set, GLExtensionSupported searches this text instead of asking the driver, so tests can run
// without a current context; reset puts the driver's string back in use.
std::optional<std::string> extensionsOverride;  // tests only

}  // namespace

bool GLExtensionSupported(const char* name) {
    if (!name) return false;
    // Same substring rule as the driver path, so an override of "GL_EXT_bgra_x" also answers true
    // for "GL_EXT_bgra".
    if (extensionsOverride) return extensionsOverride->find(name) != std::string::npos;
    // Without a current context glGetString may give null, which answers false below.
    const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return text && std::strstr(text, name) != nullptr;
}

void OverrideGLExtensions(const char* extensions) {
    if (extensions)
        extensionsOverride = extensions;
    else
        extensionsOverride.reset();
}

// Blanks and commas both end a name, and runs of them yield no empty names: "GL_A  GL_B,,GL_C"
// gives three names.
std::vector<std::string> SplitExtensions(const char* text) {
    std::vector<std::string> names;
    if (!text) return names;
    std::string current;
    // The loop also reads the terminating '\0', so the last name is flushed before the break.
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == ',' || *p == '\0') {
            if (!current.empty()) names.push_back(std::move(current));
            current.clear();
            if (*p == '\0') break;
        } else {
            current += *p;
        }
    }
    return names;
}

// Each list gets this context as its owner; the screen shot is the only member made without it.
TCustomOpenGL::TCustomOpenGL(platform::TimeSource& clock)
    : lights_(std::make_unique<TGLLightList>(this)),
      materials_(std::make_unique<TGLMaterialList>(this)),
      primitives_(std::make_unique<TGLPrimitiveList>(this)),
      screenShot_(std::make_unique<TGLScreenShot>()),
      textures_(std::make_unique<TGLTextureList>(this)),
      viewports_(std::make_unique<TGLViewportList>(this)),
      pacer_(clock) {
    materials_->SetupLightModel = true;
}

TCustomOpenGL::~TCustomOpenGL() {
    // Deactivate comes before unloading, so DestroyRC can still release textures and delete the
    // context through the loaded library.
    if (active_) Deactivate();
    if (libraryLoaded_) UnloadOpenGL();
    // The lists go before the table they would call through.
    viewports_.reset();
    textures_.reset();
    screenShot_.reset();
    primitives_.reset();
    materials_.reset();
    lights_.reset();
    ClearPixelFormats();
}

// ---- Library and entry points --------------------------------------------

void TCustomOpenGL::LoadOpenGL(const std::string& name) {
    // The name is recorded before the load, so after a failure LibraryName() reports the library
    // that was tried.
    UnloadOpenGL();
    libraryName_ = name;
    // Resident: the GL libraries hook into the display connection, which may
    // outlive our use of them.
    if (!library_.Load(name, true)) throw Error("TCustomOpenGL.LoadOpenGL error: " + library_.LastError());
    // A library without the window-system entries is freed at once; libraryLoaded_ is left false
    // here in every case, as callers set it only after this returns.
    if (!windowSystem_.Bind(library_)) {
        library_.Free();
        throw Error("TCustomOpenGL.LoadOpenGL error: " + name + " offers no window-system entries");
    }
    // Only the core entries are resolved from the library; the extension entries stay null until
    // LoadGLExtensions runs with a context current.
    GLEntryPoints entries;
#define GL_CORE(ret, entry, params, args) \
    entries.entry = reinterpret_cast<decltype(entries.entry)>(library_.Symbol(#entry));
#define GL_EXT(ret, entry, params, args)
#include "gl/GLEntries.inc"
#undef GL_CORE
#undef GL_EXT
    entries_ = entries;
}

void TCustomOpenGL::UnloadOpenGL() {
    // The current table is cleared when it is this one, so no GL call goes through entries of a
    // library about to be freed.
    if (&CurrentGL() == &entries_) SetCurrentGL(nullptr);
    entries_ = GLEntryPoints{};
    windowSystem_.Unbind();
    library_.Free();
    libraryLoaded_ = false;
    libraryName_.clear();
}

// Resolved through the window system's proc-address lookup; CreateRC calls it only after
// MakeCurrent succeeded.
void TCustomOpenGL::LoadGLExtensions() {
#define GL_CORE(ret, entry, params, args)
#define GL_EXT(ret, entry, params, args) \
    entries_.entry = reinterpret_cast<decltype(entries_.entry)>(windowSystem_.GetProcAddress(#entry));
#include "gl/GLEntries.inc"
#undef GL_CORE
#undef GL_EXT
}

std::string TCustomOpenGL::LibraryNameForMode() const {
    // rmOpenGL and rmGeneric both load the ordinary library; only rmDirectX loads the alternative
    // one.
    return renderMode_ == rmDirectX ? alternativeLibrary_ : std::string(kOpenGLLibrary);
}

// ---- Pixel formats -------------------------------------------------------

std::vector<platform::PixelFormatDescriptor> TCustomOpenGL::DescribePixelFormats(DeviceContext dc) {
    return windowSystem_.DescribePixelFormats(dc);
}

void TCustomOpenGL::EnumPixelFormats(DeviceContext dc) {
    // Formats are enumerated once per activation; an empty answer leaves formatsEnumerated_ false,
    // so the next call asks again.
    if (formatsEnumerated_) return;
    ClearPixelFormats();
    const auto descriptors = DescribePixelFormats(dc);
    for (const auto& descriptor : descriptors)
        (descriptor.generic ? generic_ : accelerated_).push_back(TPixelFormatInfo::FromDescriptor(descriptor));
    formatsEnumerated_ = !descriptors.empty();
}

void TCustomOpenGL::ClearPixelFormats() {
    accelerated_.clear();
    generic_.clear();
    acceleratedIndex_ = -1;
    genericIndex_ = -1;
    formatsEnumerated_ = false;
}

TRenderMode TCustomOpenGL::RenderMode() {
    // Reading the mode can change it: with formats known and none accelerated, rmDirectX or
    // rmOpenGL becomes rmGeneric and stays so until SetRenderMode.
    if (formatsEnumerated_ && (renderMode_ == rmOpenGL || renderMode_ == rmDirectX) && accelerated_.empty())
        renderMode_ = rmGeneric;
    return renderMode_;
}

void TCustomOpenGL::SetRenderMode(TRenderMode mode) { renderMode_ = mode; }

// The generic list is used also in rmOpenGL when no accelerated format exists, so a choice is
// still made.
bool TCustomOpenGL::UsesGenericList() { return RenderMode() == rmGeneric || accelerated_.empty(); }

TPixelFormatChoice TCustomOpenGL::FindPixelFormat(const TPixelFormatInfo& wanted) {
    return calidor::FindPixelFormat(UsesGenericList() ? generic_ : accelerated_, wanted);
}

bool TCustomOpenGL::HardwareAccelerated() {
    if (!formatsEnumerated_) {
        // Load or enumeration errors are swallowed and reported as no acceleration; a later call
        // tries again because the formats are still unknown.
        try {
            if (!libraryLoaded_) {
                LoadOpenGL(LibraryNameForMode());
                libraryLoaded_ = true;
            }
            EnumPixelFormats(platform::ScreenDeviceContext());
        } catch (const Error&) {
            return false;
        }
    }
    return !accelerated_.empty();
}

unsigned long TCustomOpenGL::PreferredVisualId() {
    HardwareAccelerated();  // enumerates the screen's formats when none are known
    const auto& formats = UsesGenericList() ? generic_ : accelerated_;
    const TPixelFormatChoice choice = calidor::FindPixelFormat(formats, DefaultPixelFormat);
    // No usable format in the list gives visual 0.
    if (choice.index < 0) return 0;
    return formats[static_cast<size_t>(choice.index)].Descriptor.visualId;
}

// ---- Context -------------------------------------------------------------

void TCustomOpenGL::CreateRC(DeviceContext dc) {
    const bool generic = UsesGenericList();
    const auto& formats = generic ? generic_ : accelerated_;
    // ActivateSteps sets both indices to the same choice, so whichever list is in use has its
    // selection.
    const int32_t index = generic ? genericIndex_ : acceleratedIndex_;
    if (index < 0 || index >= static_cast<int32_t>(formats.size()))
        throw Error("Create RC failed: FormatIndex is not selected!");
    const TPixelFormatInfo& format = formats[static_cast<size_t>(index)];
    if (format.FormatNumber == 0) throw Error("Create RC failed: Pixel Format is not choosed!");
    // The result is ignored here: a window in another visual shows up as a
    // context that cannot be created or made current.
    windowSystem_.SetPixelFormat(dc, format.Descriptor);
    // A palette is made only for formats that ask for one; DestroyRC deletes it.
    if (format.Descriptor.needPalette) {
        palette_ = windowSystem_.CreatePalette(dc, BuildPaletteEntries(format.Descriptor));
        if (!palette_) throw Error("Create RC failed: Palette is not created!");
    }
    context_ = windowSystem_.CreateContext(dc);
    if (!context_) throw Error("Create RC failed: Context is not created!");
    // A context that cannot be made current on this window is as good as none.
    if (!windowSystem_.MakeCurrent(dc, context_)) throw Error("Create RC failed: Context is not created!");
    // The table becomes current only after MakeCurrent succeeded; extensions are then resolved and
    // only then are the lists told of the new context.
    SetCurrentGL(&entries_);
    LoadGLExtensions();
    lights_->ContextCreated();
    materials_->ContextCreated();
    primitives_->ContextCreated();
    textures_->ContextCreated();
    viewports_->ContextCreated();
}

void TCustomOpenGL::DestroyRC() {
    if (context_) {
        // Textures are released while the context is still current, before it is unbound and
        // deleted.
        textures_->ReleaseAll();
        windowSystem_.MakeCurrent(nullptr, nullptr);
        if (&CurrentGL() == &entries_) SetCurrentGL(nullptr);
        windowSystem_.DeleteContext(context_);
        context_ = nullptr;
    }
    if (palette_) {
        windowSystem_.DeletePalette(palette_);
        palette_ = nullptr;
    }
}

void TCustomOpenGL::ActivateSteps(DeviceContext dc) {
    // libraryLoaded_ is set only after LoadOpenGL returns, so a failed load is retried at the next
    // activation.
    if (!libraryLoaded_) {
        LoadOpenGL(LibraryNameForMode());
        libraryLoaded_ = true;
    }
    if (!formatsEnumerated_) EnumPixelFormats(dc);
    const TPixelFormatChoice choice = FindPixelFormat(DefaultPixelFormat);
    acceleratedIndex_ = genericIndex_ = choice.index;
    CreateRC(dc);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    version_ = version ? version : "";
    // Cleared so GetRendererName and GetVendorName read the new context's strings on first use.
    rendererName_.clear();
    vendorName_.clear();
    extensions_ = SplitExtensions(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    const std::string windowExtensions = windowSystem_.ExtensionsString(dc);
    wglExtensions_ = SplitExtensions(windowExtensions.c_str());
    swapControl_ = windowSystem_.HasSwapInterval(dc);
    // The pacer is set up for this device's refresh rate and whether the window system can hold
    // swaps itself.
    pacer_.Reset(platform::RefreshRate(dc), swapControl_);
}

void TCustomOpenGL::Activate(DeviceContext dc) {
    // A second activation would leak the first context.
    if (active_) return;
    // active_ is set before the steps and taken back on failure.
    active_ = true;
    activationError_.clear();
    try {
        ActivateSteps(dc);
    } catch (const std::exception& failure) {
        activationError_ = failure.what();
        active_ = false;
        // Leave nothing half made: no context, no palette.
        DestroyRC();
        // The alternative library failed us (in rmDirectX, or in rmGeneric,
        // which reading the mode makes of it when no format is accelerated):
        // drop it, so that the next activation loads the ordinary one.
        bool alternative = !libraryName_.empty() && libraryName_ != kOpenGLLibrary;
        // Example: rmOpenGL that loaded the alternative library still falls back; rmOpenGL with
        // kOpenGLLibrary keeps its library for a retry.
        if (renderMode_ == rmDirectX || alternative) {
            UnloadOpenGL();
            ClearPixelFormats();
            // In TCustomAppOpenGL this override sees Active() false and only sets the mode, so the
            // output window goes through FellBackToOpenGL instead.
            SetRenderMode(rmOpenGL);
            FellBackToOpenGL();
        }
    }
}

void TCustomOpenGL::Deactivate() {
    if (!active_) return;
    DestroyRC();
    // Formats are forgotten so the next Activate enumerates against its own device context; the
    // library stays loaded.
    ClearPixelFormats();
    active_ = false;
}

// ---- Frames --------------------------------------------------------------

void TCustomOpenGL::SwapBuffers(DeviceContext dc) { Present(dc, true); }

void TCustomOpenGL::SwapIfPending(DeviceContext dc) {
    // swapParity_ starts true and flips on each present: after one SwapBuffers it is false, so
    // this presents once unpaced and makes it true again.
    if (!swapParity_) Present(dc, false);
}

void TCustomOpenGL::Present(DeviceContext dc, bool paced) {
    glFlush();
    // The interval is written only when it differs from what WaitSync needs, 1 with it and 0
    // without.
    if (swapControl_) {
        const int interval = windowSystem_.GetSwapInterval(dc);
        if (waitSync_ && interval != 1) windowSystem_.SetSwapInterval(dc, 1);
        if (!waitSync_ && interval != 0) windowSystem_.SetSwapInterval(dc, 0);
    }
    if (waitSync_ && paced) pacer_.Wait();
    windowSystem_.SwapBuffers(dc);
    // Swaps made without pacing are recorded too, so the pacer's next wait counts from the latest
    // present.
    if (waitSync_) pacer_.Swapped();
    swapParity_ = !swapParity_;
}

// 0 when inactive or without WaitSync, as SwapBuffers then never waits.
uint32_t TCustomOpenGL::SwapDelay() { return active_ && waitSync_ ? pacer_.Delay() : 0; }

// ---- Switches and queries --------------------------------------------------

namespace {
void Switch(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}
}  // namespace

void TCustomOpenGL::SetBlend(bool on) { Switch(GL_BLEND, on); }
void TCustomOpenGL::SetCullFace(bool on) { Switch(GL_CULL_FACE, on); }
void TCustomOpenGL::SetDepthTest(bool on) { Switch(GL_DEPTH_TEST, on); }
void TCustomOpenGL::SetLighting(bool on) { Switch(GL_LIGHTING, on); }
void TCustomOpenGL::SetTexture2D(bool on) { Switch(GL_TEXTURE_2D, on); }

void TCustomOpenGL::SetPerspectiveHint(bool nicest) {
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, nicest ? GL_NICEST : GL_FASTEST);
}

int32_t TCustomOpenGL::GetInt(GLenum name) const {
    // Checks only active_, not that the table is current.
    if (!active_) throw Error("TCustomOpenGL.GetInt error: OpenGL is not activated!");
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

std::string TCustomOpenGL::GetRendererName() {
    // Read once per context and cached; when inactive the last cached name is returned, or ""
    // after a new activation clears it.
    if (active_ && rendererName_.empty()) {
        const char* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        rendererName_ = text ? text : "";
    }
    return rendererName_;
}

std::string TCustomOpenGL::GetVendorName() {
    // Same caching as the renderer name, cleared at each activation.
    if (active_ && vendorName_.empty()) {
        const char* text = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
        vendorName_ = text ? text : "";
    }
    return vendorName_;
}

}  // namespace calidor
