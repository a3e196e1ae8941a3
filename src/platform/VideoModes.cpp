// What the display-mode service computes the same way on every system.
#include "platform/VideoModes.h"

#include <algorithm>

namespace calidor::platform {

WindowBounds BoundsUnion(const std::vector<WindowBounds>& rectangles) {
    if (rectangles.empty()) return {};
    int left = rectangles[0].left, top = rectangles[0].top;
    int right = left + rectangles[0].width, bottom = top + rectangles[0].height;
    for (const WindowBounds& r : rectangles) {
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.left + r.width);
        bottom = std::max(bottom, r.top + r.height);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace calidor::platform
