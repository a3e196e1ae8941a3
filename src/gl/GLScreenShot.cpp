// Frame-buffer capture into packed RGB rows.
#include "gl/GLScreenShot.h"

#include "gl/GLApi.h"

namespace calidor {

void TGLScreenShot::Capture(platform::DeviceContext window) {
    pixels_.clear();
    pixels_.shrink_to_fit();
    int width = 0, height = 0;
    platform::GetClientSize(window, width, height);
    width_ = width;
    height_ = height;
    bytesPerPixel_ = 3;
    rowSize_ = width_ * bytesPerPixel_;
    ++captureCount_;
    pixels_.resize(static_cast<size_t>(rowSize_) * static_cast<size_t>(height_));
    if (pixels_.empty()) return;
    // Rows follow each other with no gap, so the read must not pad them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
}

const uint8_t* TGLScreenShot::GetRow(int32_t y) const {
    if (y < 0 || y >= height_ || pixels_.empty()) return nullptr;
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(rowSize_);
}

}  // namespace calidor
