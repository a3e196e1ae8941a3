// The OpenGL entry-point table and the calls through it. The program never
// links OpenGL: a rendering context fills a table from the library it loads
// and makes it current with itself, as OpenGL has one current context per
// thread. glClear(...) and friends below call the current table's entry and
// do nothing (returning zero) when the entry is absent or nothing is current.
#pragma once

#include "gl/GLConstants.h"

#if defined(_WIN32)
#define CALIDOR_GLAPIENTRY __stdcall
#else
#define CALIDOR_GLAPIENTRY
#endif

namespace calidor {

// Every entry the program knows: the OpenGL 1.0-1.3 functions, resolved from
// the library by export name, and the extension functions, resolved through
// the window system once a context is current. Any entry may be null.
struct GLEntryPoints {
#define GL_CORE(ret, name, params, args) ret(CALIDOR_GLAPIENTRY* name) params = nullptr;
#define GL_EXT(ret, name, params, args) ret(CALIDOR_GLAPIENTRY* name) params = nullptr;
#include "gl/GLEntries.inc"
#undef GL_CORE
#undef GL_EXT
};

namespace gl_detail {
inline constexpr GLEntryPoints kNoEntries{};
// The table of the context that is current; the empty table when none is.
inline constinit const GLEntryPoints* currentEntries = &kNoEntries;
}  // namespace gl_detail

// The current table; test an optional entry here before relying on it
// (for example CurrentGL().glLockArraysEXT != nullptr).
inline const GLEntryPoints& CurrentGL() { return *gl_detail::currentEntries; }
// Called by the rendering context when it becomes current (nullptr: none).
inline void SetCurrentGL(const GLEntryPoints* entries) {
    gl_detail::currentEntries = entries ? entries : &gl_detail::kNoEntries;
}

#define GL_CORE(ret, name, params, args)                   \
    inline ret name params {                               \
        auto entry = gl_detail::currentEntries->name;      \
        if (entry) return entry args;                      \
        return static_cast<ret>(0);                        \
    }
#define GL_EXT GL_CORE
#include "gl/GLEntries.inc"
#undef GL_CORE
#undef GL_EXT

}  // namespace calidor
