// What the output-window and OpenGL-application tests share: pumping the
// message queue until something happened, a display-mode system the test
// controls, and reading a pixel of what a window shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/VideoModeClass.h"
#include "gl/GLApi.h"
#include "platform/Messages.h"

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

// The picture in the current context's back buffer, rows from the top, RGB.
// (What the X server shows of a window cannot be relied on while other
// tests' windows share the server and may cover it.)
inline std::vector<uint8_t> BackBufferPicture(int width, int height) {
    std::vector<uint8_t> bottomUp(size_t(width) * size_t(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> rgb(bottomUp.size());
    size_t row = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[size_t(height - 1 - y) * row], row, &rgb[size_t(y) * row]);
    return rgb;
}

// RGB of the back buffer's pixel at (x, y), counted from the bottom left.
inline std::array<uint8_t, 3> BackBufferPixel(int x, int y) {
    std::array<uint8_t, 3> rgb{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

}  // namespace calidor::test
