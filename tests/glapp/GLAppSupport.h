// What the output-window and OpenGL-application tests share: pumping the
// message queue until something happened, a display-mode system the test
// controls, and reading a pixel of what a window shows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/VideoModeClass.h"
#include "gl/GLApi.h"
#include "platform/Messages.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace calidor::test {

// Dispatches messages until `done` answers true or `milliseconds` pass;
// returns what `done` answered last.
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 2000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    platform::Message msg;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (platform::PeekMessage(msg)) {
            if (msg.message != platform::WM_QUIT) platform::DispatchMessage(msg);
        } else {
            platform::WaitMessageTimeout(10);
        }
    }
    return true;
}

// Dispatches whatever is waiting now.
inline void PumpPending() {
    platform::Message msg;
    while (platform::PeekMessage(msg))
        if (msg.message != platform::WM_QUIT) platform::DispatchMessage(msg);
}

// A display with the modes the test gives it; switching only records.
class FakeVideoModes : public IVideoModeSystem {
public:
    std::vector<TVideoMode> offered;
    TVideoMode desktop{1280, 1024, 32, 60};
    TVideoMode current = desktop;
    int sets = 0, restores = 0;

    bool EnumMode(int index, TVideoMode& mode) override {
        if (index >= int(offered.size())) return false;
        mode = offered[size_t(index)];
        return true;
    }
    bool TestMode(const TVideoMode&) override { return true; }
    TVideoMode CurrentMode() override { return current; }
    bool SetMode(const TVideoMode& mode) override {
        ++sets;
        current = mode;
        return true;
    }
    void RestoreMode() override {
        ++restores;
        current = desktop;
    }
};

// RGB of the pixel at (x, y), counted from the top left, of what the native
// window shows on the X server (after glFinish, so that a swap has landed).
inline std::array<uint8_t, 3> ShownPixel(void* display, unsigned long window, int x, int y) {
    glFinish();
    auto* d = static_cast<Display*>(display);
    XSync(d, False);
    std::array<uint8_t, 3> rgb{};
    XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return rgb;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    rgb = {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
    return rgb;
}

// The whole picture a native window shows, rows from the top, RGB.
inline std::vector<uint8_t> ShownPicture(void* display, unsigned long window, int width, int height) {
    glFinish();
    auto* d = static_cast<Display*>(display);
    XSync(d, False);
    XImage* image = XGetImage(d, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* out = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            out[0] = uint8_t(pixel >> 16);
            out[1] = uint8_t(pixel >> 8);
            out[2] = uint8_t(pixel);
        }
    XDestroyImage(image);
    return rgb;
}

}  // namespace calidor::test
