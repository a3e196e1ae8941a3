// GLX as the window-system half of an OpenGL library loaded by name: frame-
// buffer configs as pixel formats, contexts, swaps and swap-interval control.
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/linux/GLXInternal.h"

namespace calidor::platform {

namespace {

// The window system's own GLX library: the stand-in for entries that an
// OpenGL library does not export itself.
constexpr const char* kSystemGLX = "libGLX.so.0";

// Matches a whole word in a space-separated list, so a name is not found inside a longer one.
// Looking for GLX_EXT_swap_control in "GLX_EXT_swap_control_tear GLX_EXT_swap_control": the first
// hit is followed by '_' and is skipped by jumping past it. The second follows a space and ends
// the string, so the answer is true.
bool HasWord(const char* list, const char* word) {
    if (!list) return false;
    const size_t length = std::strlen(word);
    for (const char* p = list; (p = std::strstr(p, word)) != nullptr; p += length) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[length] == '\0' || p[length] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

// Names a renderer that draws on the CPU.
bool IsSoftwareRendererName(const char* renderer) {
    if (!renderer) return false;
    // A substring match: any renderer string that contains one of these names counts, wherever the
    // name appears.
    static const char* const kSoftware[] = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"};
    return std::any_of(std::begin(kSoftware), std::end(kSoftware),
                       [renderer](const char* name) { return std::strstr(renderer, name) != nullptr; });
}

// The shift is the index of the mask's lowest set bit: 0xFF0000 gives 16 and 0xFF00 gives 8. An
// empty mask gives 0.
int ShiftOf(unsigned long mask) { return mask ? std::countr_zero(mask) : 0; }

}  // namespace

// What a context handle points to. The connection is kept so the context can later be released and
// destroyed over it.
struct GLContextObject {
    Display* display = nullptr;
    GLXContext context = nullptr;
};

// What a palette handle points to; the caller owns it until DeletePalette frees the colour map and
// the record.
struct GLPaletteObject {
    Display* display = nullptr;
    ::Window window = 0;
    Colormap colormap = 0;
};

// The resolved GLX entry points of one binding. Bind stores a record only when every essential
// entry resolved, so a non-null entries_ means the essentials are callable. The other entries may
// be null and are checked before each use.
struct GLWindowSystem::Entries {
    Library systemGLX;  // loaded only when the OpenGL library lacks an entry
    PFNGLXGETPROCADDRESSPROC getProcAddress = nullptr;
    decltype(&::glXGetFBConfigs) getFBConfigs = nullptr;
    decltype(&::glXGetFBConfigAttrib) getFBConfigAttrib = nullptr;
    decltype(&::glXGetVisualFromFBConfig) getVisualFromFBConfig = nullptr;
    decltype(&::glXCreateNewContext) createNewContext = nullptr;
    decltype(&::glXDestroyContext) destroyContext = nullptr;
    decltype(&::glXMakeContextCurrent) makeContextCurrent = nullptr;
    decltype(&::glXSwapBuffers) swapBuffers = nullptr;
    decltype(&::glXQueryExtensionsString) queryExtensionsString = nullptr;
    decltype(&::glXQueryDrawable) queryDrawable = nullptr;
    decltype(&::glXCreatePbuffer) createPbuffer = nullptr;
    decltype(&::glXDestroyPbuffer) destroyPbuffer = nullptr;
    // The remembered interval for the swap control that cannot be read back.
    mutable int sgiInterval = 1;

    // Looks the name up in the given library first, then in the system GLX library. That library
    // is loaded resident on the first miss, so its code stays mapped even after this record is
    // gone. An entry found in neither place stays null.
    template <typename F>
    void Resolve(const Library& library, F& entry, const char* name) {
        void* address = library.Symbol(name);
        if (!address) {
            if (!systemGLX.Loaded()) systemGLX.Load(kSystemGLX, true);
            address = systemGLX.Symbol(name);
        }
        entry = reinterpret_cast<F>(address);
    }

    // False when the extension query was not resolved, so every feature gated on an extension is
    // then treated as absent.
    bool HasExtension(Display* display, int screen, const char* name) const {
        return queryExtensionsString && HasWord(queryExtensionsString(display, screen), name);
    }

    // Goes through glXGetProcAddressARB and returns null only when that entry is missing.
    template <typename F>
    F Proc(const char* name) const {
        return getProcAddress ? reinterpret_cast<F>(getProcAddress(reinterpret_cast<const GLubyte*>(name))) : nullptr;
    }

    bool SoftwareRenderer(Display* display, int screen, GLXFBConfig* configs, int count) const;
};

// Whether the screen's renderer draws on the CPU. Mesa answers directly
// (GLX_MESA_query_renderer); otherwise a throw-away context on a 1 x 1 pbuffer
// is asked for its renderer name.
bool GLWindowSystem::Entries::SoftwareRenderer(Display* display, int screen, GLXFBConfig* configs,
                                                int count) const {
    if (HasExtension(display, screen, "GLX_MESA_query_renderer")) {
        // Mesa's query returns true on success, and only then is its answer used; accelerated == 0
        // means software. When the query is missing or fails, the pbuffer probe below runs
        // instead.
        auto query = Proc<PFNGLXQUERYRENDERERINTEGERMESAPROC>("glXQueryRendererIntegerMESA");
        unsigned int accelerated = 1;
        if (query && query(display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated)) return accelerated == 0;
    }
    if (!createPbuffer || !destroyPbuffer) return false;
    // Only the first config that can back an RGBA pbuffer is probed, and its answer is returned
    // whatever the outcome. A pbuffer or context that cannot be made gives false.
    for (int i = 0; i < count; ++i) {
        int drawables = 0, renderType = 0;
        getFBConfigAttrib(display, configs[i], GLX_DRAWABLE_TYPE, &drawables);
        getFBConfigAttrib(display, configs[i], GLX_RENDER_TYPE, &renderType);
        if (!(drawables & GLX_PBUFFER_BIT) || !(renderType & GLX_RGBA_BIT)) continue;
        // The trap keeps a rejected pbuffer or context from ending the process.
        XErrorTrap trap(display);
        const int attributes[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
        GLXPbuffer pbuffer = createPbuffer(display, configs[i], attributes);
        GLXContext context = pbuffer ? createNewContext(display, configs[i], GLX_RGBA_TYPE, nullptr, True) : nullptr;
        bool software = false;
        if (context && makeContextCurrent(display, pbuffer, pbuffer, context)) {
            // glGetString is fetched through GLX and called while the probe context is current, so
            // it names that context's renderer.
            auto getString = Proc<const GLubyte* (*)(GLenum)>("glGetString");
            software = getString && IsSoftwareRendererName(reinterpret_cast<const char*>(getString(GL_RENDERER)));
            // The probe context is released before it is destroyed.
            makeContextCurrent(display, None, None, nullptr);
        }
        if (context) destroyContext(display, context);
        if (pbuffer) destroyPbuffer(display, pbuffer);
        return software;
    }
    return false;
}

GLWindowSystem::GLWindowSystem() = default;
GLWindowSystem::~GLWindowSystem() = default;

// Unbinding first means a failed bind leaves the object unbound rather than holding the old
// entries. The extension query, the drawable query and the pbuffer entries are optional; the rest
// are essential.
bool GLWindowSystem::Bind(const Library& library) {
    Unbind();
    auto entries = std::make_unique<Entries>();
    Entries& e = *entries;
    e.Resolve(library, e.getProcAddress, "glXGetProcAddressARB");
    e.Resolve(library, e.getFBConfigs, "glXGetFBConfigs");
    e.Resolve(library, e.getFBConfigAttrib, "glXGetFBConfigAttrib");
    e.Resolve(library, e.getVisualFromFBConfig, "glXGetVisualFromFBConfig");
    e.Resolve(library, e.createNewContext, "glXCreateNewContext");
    e.Resolve(library, e.destroyContext, "glXDestroyContext");
    e.Resolve(library, e.makeContextCurrent, "glXMakeContextCurrent");
    e.Resolve(library, e.swapBuffers, "glXSwapBuffers");
    e.Resolve(library, e.queryExtensionsString, "glXQueryExtensionsString");
    e.Resolve(library, e.queryDrawable, "glXQueryDrawable");
    e.Resolve(library, e.createPbuffer, "glXCreatePbuffer");
    e.Resolve(library, e.destroyPbuffer, "glXDestroyPbuffer");
    bool essentials = e.getProcAddress && e.getFBConfigs && e.getFBConfigAttrib && e.getVisualFromFBConfig &&
                      e.createNewContext && e.destroyContext && e.makeContextCurrent && e.swapBuffers;
    // On failure the half-filled record is destroyed here, along with any system GLX library it
    // loaded.
    if (!essentials) return false;
    entries_ = std::move(entries);
    return true;
}

void GLWindowSystem::Unbind() { entries_.reset(); }

bool GLWindowSystem::Bound() const { return entries_ != nullptr; }

// Forwards to glXGetProcAddressARB, which is always resolved while bound.
void* GLWindowSystem::GetProcAddress(const char* name) const {
    if (!entries_ || !name) return nullptr;
    return reinterpret_cast<void*>(entries_->getProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

// Each framebuffer config of the screen becomes a descriptor numbered in the order glXGetFBConfigs
// returns them. Skipped colour-index configs leave gaps in the numbers. CreateContext looks a
// config up by the same number in a fresh list, so both calls rely on that order.
std::vector<PixelFormatDescriptor> GLWindowSystem::DescribePixelFormats(DeviceContext dc) const {
    std::vector<PixelFormatDescriptor> formats;
    if (!entries_ || !dc) return formats;
    const Entries& e = *entries_;
    // Keeps X errors from the queries and from the software probe from ending the process.
    XErrorTrap trap(dc->display);
    int count = 0;
    GLXFBConfig* configs = e.getFBConfigs(dc->display, dc->screen, &count);
    if (!configs) return formats;
    // Computed once for the screen; when true, every descriptor below is marked generic.
    const bool software = e.SoftwareRenderer(dc->display, dc->screen, configs, count);
    for (int i = 0; i < count; ++i) {
        auto attribute = [&](int name) {
            int value = 0;
            e.getFBConfigAttrib(dc->display, configs[i], name, &value);
            return value;
        };
        // Colour-index configs have no place in an RGBA renderer.
        if (!(attribute(GLX_RENDER_TYPE) & GLX_RGBA_BIT)) continue;
        PixelFormatDescriptor f;
        // Numbers are 1-based: config 0 becomes format 1. This keeps 0 free for "no format", which
        // CreateContext refuses.
        f.formatNumber = i + 1;
        f.redBits = attribute(GLX_RED_SIZE);
        f.greenBits = attribute(GLX_GREEN_SIZE);
        f.blueBits = attribute(GLX_BLUE_SIZE);
        f.alphaBits = attribute(GLX_ALPHA_SIZE);
        f.depthBits = attribute(GLX_DEPTH_SIZE);
        f.stencilBits = attribute(GLX_STENCIL_SIZE);
        // The sum of the four accumulation channels, e.g. 16 + 16 + 16 + 16 = 64.
        f.accumBits = attribute(GLX_ACCUM_RED_SIZE) + attribute(GLX_ACCUM_GREEN_SIZE) +
                      attribute(GLX_ACCUM_BLUE_SIZE) + attribute(GLX_ACCUM_ALPHA_SIZE);
        const int drawables = attribute(GLX_DRAWABLE_TYPE);
        bool windowBit = (drawables & GLX_WINDOW_BIT) != 0;
        f.drawToBitmap = (drawables & GLX_PIXMAP_BIT) != 0;
        f.doubleBuffer = attribute(GLX_DOUBLEBUFFER) != 0;
        f.supportGDI = false;
        const int caveat = attribute(GLX_CONFIG_CAVEAT);
        // A slow or non-conformant caveat marks a config generic even on a hardware renderer.
        f.generic = software || caveat == GLX_SLOW_CONFIG || caveat == GLX_NON_CONFORMANT_CONFIG;
        // The colour bits are those of the pixel as the screen stores it
        // without alpha; the shifts come from the visual where there is one.
        f.colorBits = f.redBits + f.greenBits + f.blueBits;
        // A config without a visual keeps the descriptor's default visual id, window flag, palette
        // flag and shifts.
        if (XVisualInfo* visual = e.getVisualFromFBConfig(dc->display, configs[i])) {
            f.visualId = visual->visualid;
            // A window can only be made in a format that has a visual. One
            // whose visual stores more bits than the colour (an ARGB visual)
            // would make a compositing desktop show the window see-through
            // wherever the scene leaves alpha below 1: not a plain window.
            f.drawToWindow = windowBit && visual->depth <= f.colorBits;
            // A PseudoColor visual indexes a writable colour map, which CreatePalette fills.
            f.needPalette = visual->c_class == PseudoColor;
            f.redShift = ShiftOf(visual->red_mask);
            f.greenShift = ShiftOf(visual->green_mask);
            f.blueShift = ShiftOf(visual->blue_mask);
            XFree(visual);
        }
        formats.push_back(f);
    }
    XFree(configs);
    return formats;
}

// X fixes a window's visual when it creates the window, so this only checks. It succeeds only when
// the format has a visual and that visual is the window's own. The format number is recorded
// before the check, so CreateContext uses it even when this returns false.
bool GLWindowSystem::SetPixelFormat(DeviceContext dc, const PixelFormatDescriptor& format) const {
    if (!entries_ || !dc) return false;
    XErrorTrap trap(dc->display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dc->display, dc->window, &attributes) || trap.Failed()) return false;
    dc->formatNumber = format.formatNumber;
    return format.visualId != 0 && XVisualIDFromVisual(attributes.visual) == format.visualId;
}

// Works only for a window with a PseudoColor visual. AllocAll makes every cell of the new map
// writable, pixel i receives entry i, and entries beyond the map's size are dropped: 300 entries
// on a 256-cell map store 256. The map is installed on the window, and the caller owns the handle
// until DeletePalette.
GLPaletteHandle GLWindowSystem::CreatePalette(DeviceContext dc, const std::vector<PaletteEntry>& entries) const {
    if (!entries_ || !dc || entries.empty()) return nullptr;
    XErrorTrap trap(dc->display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dc->display, dc->window, &attributes) || trap.Failed()) return nullptr;
    if (attributes.visual->c_class != PseudoColor) return nullptr;
    Colormap colormap = XCreateColormap(dc->display, dc->window, attributes.visual, AllocAll);
    if (trap.Failed() || !colormap) return nullptr;
    const size_t size = std::min<size_t>(entries.size(), static_cast<size_t>(attributes.visual->map_entries));
    std::vector<XColor> colors(size);
    for (size_t i = 0; i < size; ++i) {
        colors[i].pixel = i;
        // Multiplying by 257 spreads 0..255 over X's 16-bit range: 255 becomes 65535 and 128
        // becomes 32896.
        colors[i].red = static_cast<unsigned short>(entries[i].red * 257);
        colors[i].green = static_cast<unsigned short>(entries[i].green * 257);
        colors[i].blue = static_cast<unsigned short>(entries[i].blue * 257);
        colors[i].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(dc->display, colormap, colors.data(), static_cast<int>(size));
    XSetWindowColormap(dc->display, dc->window, colormap);
    // The trap's sync catches errors from storing and installing the colours; on such an error the
    // colour map is freed.
    if (trap.Failed()) {
        XFreeColormap(dc->display, colormap);
        return nullptr;
    }
    return new GLPaletteObject{dc->display, dc->window, colormap};
}

// The trap swallows errors from freeing the map, and the record is deleted either way.
void GLWindowSystem::DeletePalette(GLPaletteHandle palette) const {
    if (!palette) return;
    {
        XErrorTrap trap(palette->display);
        XFreeColormap(palette->display, palette->colormap);
    }
    delete palette;
}

// Needs a format recorded by SetPixelFormat. It re-reads the config list and takes entry
// formatNumber - 1, so format 3 uses configs[2]; a number past the end of the list gives no
// context. The context shares no objects and asks for direct rendering.
GLContextHandle GLWindowSystem::CreateContext(DeviceContext dc) const {
    if (!entries_ || !dc || dc->formatNumber <= 0) return nullptr;
    const Entries& e = *entries_;
    XErrorTrap trap(dc->display);
    int count = 0;
    GLXFBConfig* configs = e.getFBConfigs(dc->display, dc->screen, &count);
    if (!configs) return nullptr;
    GLXContext context = nullptr;
    if (dc->formatNumber <= count)
        context = e.createNewContext(dc->display, configs[dc->formatNumber - 1], GLX_RGBA_TYPE, nullptr, True);
    XFree(configs);
    // An error reported by the server still discards a context that came back non-null.
    if (trap.Failed() || !context) {
        if (context) e.destroyContext(dc->display, context);
        return nullptr;
    }
    return new GLContextObject{dc->display, context};
}

// With both a window and a context, binds the context to the window for drawing and reading. If
// either is null, the thread's current context is released instead.
bool GLWindowSystem::MakeCurrent(DeviceContext dc, GLContextHandle context) const {
    if (!entries_) return false;
    if (!dc || !context) {
        // Releasing needs a connection; any will do, as GLX releases the
        // thread's current context whichever display is named.
        Display* display = context ? context->display : (dc ? dc->display : nullptr);
        if (!display) {
            // Falls back to the process-wide screen connection when neither argument carries one;
            // if that is missing too, the release fails.
            DeviceContext screen = ScreenDeviceContext();
            if (!screen) return false;
            display = screen->display;
        }
        XErrorTrap trap(display);
        return entries_->makeContextCurrent(display, None, None, nullptr) && !trap.Failed();
    }
    XErrorTrap trap(dc->display);
    Bool made = entries_->makeContextCurrent(dc->display, dc->window, dc->window, context->context);
    return made && !trap.Failed();
}

// Without a binding the GLX destroy entry is unavailable, so only the record is freed.
void GLWindowSystem::DeleteContext(GLContextHandle context) const {
    if (!context) return;
    if (entries_) {
        XErrorTrap trap(context->display);
        entries_->destroyContext(context->display, context->context);
    }
    delete context;
}

void GLWindowSystem::SwapBuffers(DeviceContext dc) const {
    // Every frame: no error trap here, whose server round trips would cost
    // frame time; the window outlives its context by design.
    if (!entries_ || !dc) return;
    entries_->swapBuffers(dc->display, dc->window);
}

bool GLWindowSystem::HasSwapInterval(DeviceContext dc) const {
    if (!entries_ || !dc) return false;
    const Entries& e = *entries_;
    // The EXT control counts only when glXQueryDrawable resolved, since reading its interval back
    // needs it. The MESA and SGI controls count on their extension alone.
    return (e.HasExtension(dc->display, dc->screen, "GLX_EXT_swap_control") && e.queryDrawable) ||
           e.HasExtension(dc->display, dc->screen, "GLX_MESA_swap_control") ||
           e.HasExtension(dc->display, dc->screen, "GLX_SGI_swap_control");
}

// Reads from the first available control, in the same order as HasSwapInterval. The SGI control
// has no getter, so the interval SetSwapInterval last stored is returned, starting at 1. That
// value also comes back when no control exists at all.
int GLWindowSystem::GetSwapInterval(DeviceContext dc) const {
    if (!entries_ || !dc) return 0;
    const Entries& e = *entries_;
    if (e.HasExtension(dc->display, dc->screen, "GLX_EXT_swap_control") && e.queryDrawable) {
        unsigned int value = 0;
        e.queryDrawable(dc->display, dc->window, GLX_SWAP_INTERVAL_EXT, &value);
        return static_cast<int>(value);
    }
    if (e.HasExtension(dc->display, dc->screen, "GLX_MESA_swap_control")) {
        if (auto get = e.Proc<PFNGLXGETSWAPINTERVALMESAPROC>("glXGetSwapIntervalMESA")) return get();
    }
    return e.sgiInterval;
}

// Uses the first control whose extension is listed and whose setter resolves, in the order EXT,
// MESA, SGI, and returns as soon as one is called. X errors are trapped and not reported.
void GLWindowSystem::SetSwapInterval(DeviceContext dc, int interval) const {
    if (!entries_ || !dc) return;
    const Entries& e = *entries_;
    XErrorTrap trap(dc->display);
    if (e.HasExtension(dc->display, dc->screen, "GLX_EXT_swap_control")) {
        if (auto set = e.Proc<PFNGLXSWAPINTERVALEXTPROC>("glXSwapIntervalEXT")) {
            set(dc->display, dc->window, interval);
            return;
        }
    }
    if (e.HasExtension(dc->display, dc->screen, "GLX_MESA_swap_control")) {
        if (auto set = e.Proc<PFNGLXSWAPINTERVALMESAPROC>("glXSwapIntervalMESA")) {
            set(static_cast<unsigned int>(interval));
            return;
        }
    }
    // The SGI control cannot switch synchronisation off (0 is an error).
    if (interval > 0 && e.HasExtension(dc->display, dc->screen, "GLX_SGI_swap_control")) {
        if (auto set = e.Proc<PFNGLXSWAPINTERVALSGIPROC>("glXSwapIntervalSGI")) {
            // The SGI setter returns 0 on success, and only then is the interval remembered for
            // GetSwapInterval.
            if (set(interval) == 0) e.sgiInterval = interval;
        }
    }
}

// Empty when unbound, when the query entry is missing or when the query returns null.
std::string GLWindowSystem::ExtensionsString(DeviceContext dc) const {
    if (!entries_ || !dc || !entries_->queryExtensionsString) return {};
    const char* text = entries_->queryExtensionsString(dc->display, dc->screen);
    return text ? text : "";
}

}  // namespace calidor::platform
