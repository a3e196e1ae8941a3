// x11_host_window <x> <y> <width> <height>: stands in for another program's
// window that a preview draws into (a screen-saver dialog, XScreenSaver): a
// plain mapped window filled with blue (0x2040C0). Prints its id in decimal
// once it shows, then keeps it until killed.
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: x11_host_window <x> <y> <width> <height>\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    unsigned width = unsigned(std::atoi(argv[3])), height = unsigned(std::atoi(argv[4]));
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0, 0x2040C0);
    // No window manager places it: where it was asked to be is where it is.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    XClearWindow(display, window);
    XSync(display, False);
    std::printf("%lu\n", window);
    std::fflush(stdout);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == Expose) XClearWindow(display, window);
    }
}
