// WGL as the window-system half of an OpenGL library loaded by name: pixel
// formats, contexts, palettes, swaps and swap-interval control. The pixel-
// format and swap entries are taken from the library when it exports them
// (wglDescribePixelFormat, ...), else from GDI, as the system does.
#include <algorithm>
#include <cstring>

#include "platform/win32/WGLInternal.h"

namespace calidor::platform {

namespace {

// The value of a pixel format as WGL describes it (PIXELFORMATDESCRIPTOR).
PixelFormatDescriptor FromNative(int number, const PIXELFORMATDESCRIPTOR& pfd) {
    // Copies the descriptor's bit counts and shifts field by field and turns the dwFlags bits into
    // booleans.
    PixelFormatDescriptor f;
    f.formatNumber = number;
    f.colorBits = pfd.cColorBits;
    f.redBits = pfd.cRedBits;
    f.greenBits = pfd.cGreenBits;
    f.blueBits = pfd.cBlueBits;
    f.redShift = pfd.cRedShift;
    f.greenShift = pfd.cGreenShift;
    f.blueShift = pfd.cBlueShift;
    f.alphaBits = pfd.cAlphaBits;
    f.depthBits = pfd.cDepthBits;
    f.stencilBits = pfd.cStencilBits;
    f.accumBits = pfd.cAccumBits;
    f.drawToWindow = (pfd.dwFlags & PFD_DRAW_TO_WINDOW) != 0;
    f.drawToBitmap = (pfd.dwFlags & PFD_DRAW_TO_BITMAP) != 0;
    f.doubleBuffer = (pfd.dwFlags & PFD_DOUBLEBUFFER) != 0;
    f.supportGDI = (pfd.dwFlags & PFD_SUPPORT_GDI) != 0;
    // Only a generic format that is not also marked accelerated counts as generic. Generic with
    // PFD_GENERIC_ACCELERATED set gives false.
    f.generic = (pfd.dwFlags & PFD_GENERIC_FORMAT) != 0 && (pfd.dwFlags & PFD_GENERIC_ACCELERATED) == 0;
    f.needPalette = (pfd.dwFlags & PFD_NEED_PALETTE) != 0;
    // Windows has no visuals: the format's number stands for its identity.
    f.visualId = static_cast<unsigned long>(number);
    return f;
}

bool IsValidProc(PROC proc) {
    // Some drivers answer small numbers instead of null for unknown names.
    auto value = reinterpret_cast<intptr_t>(proc);
    // Any of the five values 0, 1, 2, 3 and -1 counts as no function.
    return value != 0 && value != 1 && value != 2 && value != 3 && value != -1;
}

}  // namespace

// A heap box handed out as the context handle. CreateContext allocates it and DeleteContext frees
// it.
struct GLContextObject {
    HGLRC context = nullptr;
};

// The heap box behind a palette handle. CreatePalette allocates it and DeletePalette deletes both
// the GDI palette and the box.
struct GLPaletteObject {
    HPALETTE palette = nullptr;
};

// Entry points taken from the bound library. They exist only between a successful Bind and Unbind.
// `library` is kept by pointer, so the library must outlive the binding.
struct GLWindowSystem::Entries {
    const Library* library = nullptr;
    PROC(WINAPI* getProcAddress)(LPCSTR) = nullptr;
    HGLRC(WINAPI* createContext)(HDC) = nullptr;
    BOOL(WINAPI* deleteContext)(HGLRC) = nullptr;
    BOOL(WINAPI* makeCurrent)(HDC, HGLRC) = nullptr;
    int(WINAPI* describePixelFormat)(HDC, int, UINT, PIXELFORMATDESCRIPTOR*) = nullptr;
    BOOL(WINAPI* setPixelFormat)(HDC, int, const PIXELFORMATDESCRIPTOR*) = nullptr;
    BOOL(WINAPI* swapBuffers)(HDC) = nullptr;

    template <typename F>
    void Resolve(F& entry, const char* name, F fallback = nullptr) {
        void* address = library->Symbol(name);
        entry = address ? reinterpret_cast<F>(address) : fallback;
    }

    template <typename F>
    F Proc(const char* name) const {
        PROC proc = getProcAddress ? getProcAddress(name) : nullptr;
        return IsValidProc(proc) ? reinterpret_cast<F>(reinterpret_cast<void*>(proc)) : nullptr;
    }
};

GLWindowSystem::GLWindowSystem() = default;
GLWindowSystem::~GLWindowSystem() = default;

// Unbinding first means a failed Bind leaves the object unbound. entries_ is set only when the
// four required wgl entries resolved.
bool GLWindowSystem::Bind(const Library& library) {
    Unbind();
    auto entries = std::make_unique<Entries>();
    Entries& e = *entries;
    e.library = &library;
    e.Resolve(e.getProcAddress, "wglGetProcAddress");
    e.Resolve(e.createContext, "wglCreateContext");
    e.Resolve(e.deleteContext, "wglDeleteContext");
    e.Resolve(e.makeCurrent, "wglMakeCurrent");
    e.Resolve(e.describePixelFormat, "wglDescribePixelFormat", &::DescribePixelFormat);
    e.Resolve(e.setPixelFormat, "wglSetPixelFormat", &::SetPixelFormat);
    e.Resolve(e.swapBuffers, "wglSwapBuffers", &::SwapBuffers);
    if (!e.getProcAddress || !e.createContext || !e.deleteContext || !e.makeCurrent) return false;
    entries_ = std::move(entries);
    return true;
}

void GLWindowSystem::Unbind() { entries_.reset(); }

bool GLWindowSystem::Bound() const { return entries_ != nullptr; }

// Tries wglGetProcAddress first, then the library's plain exports.
void* GLWindowSystem::GetProcAddress(const char* name) const {
    if (!entries_ || !name) return nullptr;
    // Extensions come from the current context; OpenGL 1.1 from the library's exports.
    if (auto proc = entries_->Proc<void*>(name)) return proc;
    return entries_->library->Symbol(name);
}

std::vector<PixelFormatDescriptor> GLWindowSystem::DescribePixelFormats(DeviceContext dc) const {
    std::vector<PixelFormatDescriptor> formats;
    if (!entries_ || !dc || !dc->hdc) return formats;
    PIXELFORMATDESCRIPTOR pfd{};
    // Pixel format numbers are 1-based. Describing format 1 returns the total count, so a count of
    // 0 gives an empty list.
    int count = entries_->describePixelFormat(dc->hdc, 1, sizeof(pfd), &pfd);
    for (int i = 1; i <= count; ++i) {
        if (!entries_->describePixelFormat(dc->hdc, i, sizeof(pfd), &pfd)) continue;
        // Formats without OpenGL or in colour-index mode have no place in an RGBA renderer.
        if (!(pfd.dwFlags & PFD_SUPPORT_OPENGL) || pfd.iPixelType != PFD_TYPE_RGBA) continue;
        formats.push_back(FromNative(i, pfd));
    }
    return formats;
}

bool GLWindowSystem::SetPixelFormat(DeviceContext dc, const PixelFormatDescriptor& format) const {
    if (!entries_ || !dc || !dc->hdc) return false;
    PIXELFORMATDESCRIPTOR pfd{};
    // Describing the format first fills `pfd` for the set call and rejects a number this DC does
    // not have.
    if (!entries_->describePixelFormat(dc->hdc, format.formatNumber, sizeof(pfd), &pfd)) return false;
    // A window keeps the format it was given first.
    int current = GetPixelFormat(dc->hdc);
    // Asking again for the format already set reports success without calling setPixelFormat.
    if (current != 0) return current == format.formatNumber;
    return entries_->setPixelFormat(dc->hdc, format.formatNumber, &pfd) != 0;
}

GLPaletteHandle GLWindowSystem::CreatePalette(DeviceContext dc, const std::vector<PaletteEntry>& entries) const {
    if (!dc || !dc->hdc || entries.empty()) return nullptr;
    // LOGPALETTE already holds one PALETTEENTRY, so the buffer has room for one entry more than
    // needed.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = WORD(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        logical->palPalEntry[i] = PALETTEENTRY{entries[i].red, entries[i].green, entries[i].blue, 0};
    HPALETTE palette = ::CreatePalette(logical);
    if (!palette) return nullptr;
    // FALSE selects the palette as a foreground palette before it is realized into the DC. The
    // caller owns the result and frees it with DeletePalette.
    SelectPalette(dc->hdc, palette, FALSE);
    RealizePalette(dc->hdc);
    return new GLPaletteObject{palette};
}

void GLWindowSystem::DeletePalette(GLPaletteHandle palette) const {
    if (!palette) return;
    DeleteObject(palette->palette);
    delete palette;
}

GLContextHandle GLWindowSystem::CreateContext(DeviceContext dc) const {
    if (!entries_ || !dc || !dc->hdc) return nullptr;
    HGLRC context = entries_->createContext(dc->hdc);
    return context ? new GLContextObject{context} : nullptr;
}

bool GLWindowSystem::MakeCurrent(DeviceContext dc, GLContextHandle context) const {
    if (!entries_) return false;
    // Null arguments are passed on as null, which makes no context current on the calling thread.
    return entries_->makeCurrent(dc ? dc->hdc : nullptr, context ? context->context : nullptr) != 0;
}

void GLWindowSystem::DeleteContext(GLContextHandle context) const {
    if (!context) return;
    // When unbound, only the box is freed, because there is no deleteContext to call.
    if (entries_) entries_->deleteContext(context->context);
    delete context;
}

void GLWindowSystem::SwapBuffers(DeviceContext dc) const {
    if (entries_ && dc && dc->hdc) entries_->swapBuffers(dc->hdc);
}

bool GLWindowSystem::HasSwapInterval(DeviceContext /*dc*/) const {
    // Both entries must resolve. The DC is not used; the answer depends on the context current at
    // the call.
    return entries_ && entries_->Proc<void*>("wglSwapIntervalEXT") && entries_->Proc<void*>("wglGetSwapIntervalEXT");
}

int GLWindowSystem::GetSwapInterval(DeviceContext /*dc*/) const {
    // Returns 0 when the extension is unavailable or unbound.
    auto get = entries_ ? entries_->Proc<int(WINAPI*)()>("wglGetSwapIntervalEXT") : nullptr;
    return get ? get() : 0;
}

void GLWindowSystem::SetSwapInterval(DeviceContext /*dc*/, int interval) const {
    if (auto set = entries_ ? entries_->Proc<BOOL(WINAPI*)(int)>("wglSwapIntervalEXT") : nullptr) set(interval);
}

std::string GLWindowSystem::ExtensionsString(DeviceContext dc) const {
    if (!entries_) return {};
    // The ARB entry is preferred because it takes the DC. The EXT entry is the fallback, and the
    // result is empty when neither exists or a null text comes back.
    if (auto arb = entries_->Proc<const char*(WINAPI*)(HDC)>("wglGetExtensionsStringARB")) {
        const char* text = arb(dc ? dc->hdc : nullptr);
        return text ? text : "";
    }
    if (auto ext = entries_->Proc<const char*(WINAPI*)()>("wglGetExtensionsStringEXT")) {
        const char* text = ext();
        return text ? text : "";
    }
    return {};
}

}  // namespace calidor::platform
