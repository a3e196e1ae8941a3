// TGLScreenShot: a copy of the window's frame buffer as tightly packed RGB rows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/GLPlatform.h"

namespace calidor {

class TGLScreenShot {
public:
    // Reads the whole client area of the window (the context must be current
    // on it) and counts the capture.
    void Capture(platform::DeviceContext window);
    // Row y of the capture; row 0 is the bottom row of the window, as OpenGL
    // reads it. nullptr outside 0..Height-1.
    const uint8_t* GetRow(int32_t y) const;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t RowSize() const { return rowSize_; }
    int32_t BytesPerPixel() const { return bytesPerPixel_; }
    int32_t CaptureCount() const { return captureCount_; }
    void SetCaptureCount(int32_t count) { captureCount_ = count; }
    size_t BufferSize() const { return pixels_.size(); }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t rowSize_ = 0;
    int32_t bytesPerPixel_ = 3;
    std::vector<uint8_t> pixels_;
    int32_t captureCount_ = 0;
};

}  // namespace calidor
