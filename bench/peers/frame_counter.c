/* A preloaded counter of the frames a program presents, the same for every
 * program it is put into: buffer swaps (GLX and EGL) and, for programs that
 * draw without OpenGL, X image puts. BENCH_FRAME_FILE names a file that it
 * maps and keeps up to date at every frame, so the count survives a program
 * that is killed: see struct counts. A program that loads the OpenGL library
 * itself and looks the swap up with dlsym gets the counting one. (dlsym with
 * RTLD_NEXT then answers for this library rather than its caller; none of the
 * measured programs asks that.) */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

/* EGL's types, declared here so that no EGL headers are needed. */
typedef void* EGLDisplay;
typedef void* EGLSurface;
typedef unsigned int EGLBoolean;

struct counts {
    uint64_t swaps;         /* glXSwapBuffers and eglSwapBuffers */
    uint64_t puts;          /* XPutImage and XShmPutImage */
    uint64_t first_swap_ns; /* CLOCK_REALTIME of the first swap, 0 before */
    uint64_t first_put_ns;  /* the same for the first put */
};

static struct counts* shared;
static struct counts unused;  /* without BENCH_FRAME_FILE */

static struct counts* counter(void) {
    if (shared) return shared;
    const char* path = getenv("BENCH_FRAME_FILE");
    int fd = path ? open(path, O_RDWR | O_CREAT, 0644) : -1;
    if (fd >= 0 && ftruncate(fd, sizeof(struct counts)) == 0) {
        void* map = mmap(NULL, sizeof(struct counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) shared = map;
    }
    if (fd >= 0) close(fd);
    if (!shared) shared = &unused;
    return shared;
}

static uint64_t now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

static void note(uint64_t* count, uint64_t* first) {
    if (*first == 0) *first = now_ns();
    ++*count;
}

static void* real_dlsym(void* handle, const char* name) {
    static void* (*real)(void*, const char*);
    if (!real) real = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!real) real = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    return real(handle, name);
}

typedef void (*glx_swap_fn)(Display*, GLXDrawable);
static glx_swap_fn next_glx_swap;

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    if (!next_glx_swap) next_glx_swap = (glx_swap_fn)real_dlsym(RTLD_NEXT, "glXSwapBuffers");
    note(&counter()->swaps, &counter()->first_swap_ns);
    next_glx_swap(display, drawable);
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    static EGLBoolean (*next)(EGLDisplay, EGLSurface);
    if (!next) next = (EGLBoolean (*)(EGLDisplay, EGLSurface))real_dlsym(RTLD_NEXT, "eglSwapBuffers");
    note(&counter()->swaps, &counter()->first_swap_ns);
    return next(display, surface);
}

int XPutImage(Display* d, Drawable w, GC gc, XImage* i, int sx, int sy, int dx, int dy, unsigned wd, unsigned h) {
    static int (*next)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
    if (!next) next = (int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned))real_dlsym(RTLD_NEXT, "XPutImage");
    note(&counter()->puts, &counter()->first_put_ns);
    return next(d, w, gc, i, sx, sy, dx, dy, wd, h);
}

Bool XShmPutImage(Display* d, Drawable w, GC gc, XImage* i, int sx, int sy, int dx, int dy, unsigned wd, unsigned h,
                  Bool send_event) {
    static Bool (*next)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool);
    if (!next) next = (Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool))real_dlsym(RTLD_NEXT, "XShmPutImage");
    note(&counter()->puts, &counter()->first_put_ns);
    return next(d, w, gc, i, sx, sy, dx, dy, wd, h, send_event);
}

/* A swap looked up by name is the counting one; the real one is kept for it. */
static void* counting_entry(const char* name, void* found) {
    if (!found || !name) return found;
    if (strcmp(name, "glXSwapBuffers") == 0) {
        if ((void*)found != (void*)glXSwapBuffers) next_glx_swap = (glx_swap_fn)found;
        return (void*)glXSwapBuffers;
    }
    return found;
}

void* dlsym(void* handle, const char* name) {
    return counting_entry(name, real_dlsym(handle, name));
}
