// TGLViewport: the GL-level viewport (pixel rectangle, orthographic box,
// perspective frustum, projection choice and camera) that Apply turns into
// glViewport, the projection matrix and the view matrix. TGLViewportList:
// the context's viewports.
#pragma once

#include <cstdint>

#include "gl/GLItems.h"
#include "gl/VectorMath.h"

namespace calidor {

class TGLViewportList;

struct TGLBox {
    double left, right, bottom, top, nearZ, farZ;
};

class TGLViewport : public TGLItem {
public:
    explicit TGLViewport(TGLViewportList* owner);

    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetFrustum(double left, double right, double bottom, double top, double nearZ, double farZ);
    void SetOrtho(double left, double right, double bottom, double top, double nearZ, double farZ);
    // The box (0, width, 0, height, near, far).
    void SetOrthoSize(double width, double height, double nearZ, double farZ);
    // top = tan(fov / 2) x near, right = top x aspect; fov is the full
    // vertical angle in degrees.
    void SetPerspective(double fov, double aspect, double nearZ, double farZ);
    // glViewport, the projection, then the modelview := the view matrix.
    void Apply() const;
    // glLoadName with the object's identity, for selection mode.
    void LoadName(const void* object) const;
    TMatrix ViewMatrix() const { return LookAtMatrix(Position, Direction, Up); }

    int32_t X = 0, Y = 0, Width = 100, Height = 100;
    TGLBox Ortho{-1, 1, -1, 1, 1, 100};
    TGLBox Frustum{-1, 1, -1, 1, 1, 100};
    bool Perspective = true;
    TVector Up{0, 1, 0};
    TVector Direction{0, 0, -1};
    TVector Position{0, 0, 0};
};

class TGLViewportList : public TGLItemList {
public:
    explicit TGLViewportList(TCustomOpenGL* openGL) : TGLItemList(openGL, 16) {}
    ~TGLViewportList() override { Clear(); }
    TGLViewport* Add();
    TGLViewport* Item(int index) const { return static_cast<TGLViewport*>(TGLItemList::Item(index)); }
};

}  // namespace calidor
