// TGLViewport: bounds, projection boxes and the look-at camera sent to GL.
#include "gl/GLViewport.h"

#include <cmath>
#include <numbers>

#include "gl/GLApi.h"

namespace calidor {

// Each viewport starts with a 100 x 100 pixel rectangle at (0, 0), and with the same default box
// for orthographic and perspective projection, as set in the header's field initialisers.
TGLViewport::TGLViewport(TGLViewportList* owner) : TGLItem(owner) {}

void TGLViewport::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    X = x;
    Y = y;
    Width = width;
    Height = height;
}

void TGLViewport::SetFrustum(double left, double right, double bottom, double top, double nearZ, double farZ) {
    Frustum = {left, right, bottom, top, nearZ, farZ};
}

void TGLViewport::SetOrtho(double left, double right, double bottom, double top, double nearZ, double farZ) {
    Ortho = {left, right, bottom, top, nearZ, farZ};
}

void TGLViewport::SetOrthoSize(double width, double height, double nearZ, double farZ) {
    SetOrtho(0, width, 0, height, nearZ, farZ);
}

void TGLViewport::SetPerspective(double fov, double aspect, double nearZ, double farZ) {
    // For fov 90, near 1 and aspect 1.5: tan(45°) x 1 gives top = 1, and right = 1.5, so the
    // frustum is (-1.5, 1.5, -1, 1, 1, far).
    const double top = std::tan(fov / 2 * std::numbers::pi / 180.0) * nearZ;
    const double right = top * aspect;
    // Only the frustum is set here; Apply uses it only while Perspective is true, and this call
    // does not change that flag.
    SetFrustum(-right, right, -top, top, nearZ, farZ);
}

void TGLViewport::Apply() const {
    glViewport(X, Y, Width, Height);
    glMatrixMode(GL_PROJECTION);
    // glFrustum and glOrtho multiply onto the current matrix, so the projection is reset first;
    // without it, each Apply would compound onto the last one.
    glLoadIdentity();
    if (Perspective)
        glFrustum(Frustum.left, Frustum.right, Frustum.bottom, Frustum.top, Frustum.nearZ, Frustum.farZ);
    else
        glOrtho(Ortho.left, Ortho.right, Ortho.bottom, Ortho.top, Ortho.nearZ, Ortho.farZ);
    // Apply leaves GL in modelview mode with the camera as the base matrix, so object transforms
    // multiplied later act before the view.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const TMatrix view = ViewMatrix();
    // glMultMatrixf reads 16 floats in column-major order, which is the layout TMatrix already
    // has.
    glMultMatrixf(view.data());
}

void TGLViewport::LoadName(const void* object) const {
    // The selection buffer holds 32-bit names; the object's address stands
    // for its identity.
    glLoadName(static_cast<GLuint>(reinterpret_cast<uintptr_t>(object)));
}

// The new viewport is built with this list as its owner, and the unique_ptr goes to Adopt; the
// caller gets back the pointer that Adopt returns.
TGLViewport* TGLViewportList::Add() { return Adopt(std::make_unique<TGLViewport>(this)); }

}  // namespace calidor
