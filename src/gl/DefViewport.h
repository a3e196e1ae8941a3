// The application's viewport settings: TOpenGLVector, TOpenGLCamera and
// TDefViewport, whose Apply sizes the GL viewport to the output window or the
// screen each frame, picks the 4:3 or 16:9 picture, clears and projects.
#pragma once

#include <cstdint>

#include "gl/GLViewport.h"
#include "gl/VectorMath.h"

namespace calidor {

class TCustomOpenGL;

struct TOpenGLVector {
    float X = 0, Y = 0, Z = 0;
    void Assign(const TOpenGLVector& other) { *this = other; }
    TVector AsVector() const { return {X, Y, Z}; }
    void SetVector(const TVector& v) { X = v.x, Y = v.y, Z = v.z; }
};

class TOpenGLCamera {
public:
    // Looks from (0, 0, 200) at the origin with up (0, 1, 0).
    TOpenGLCamera();
    // Position := position; Direction := normalise(target - position);
    // Up := normalise(up). A zero vector stays zero.
    void SetView(const TVector& position, const TVector& target, const TVector& up);
    void Assign(const TOpenGLCamera& other);

    TOpenGLVector Direction;
    TOpenGLVector Position;
    TOpenGLVector Up;
};

enum TClearModeFlag : uint8_t { cmColor = 1, cmDepth = 2, cmStencil = 4, cmAccum = 8 };
using TClearMode = uint8_t;  // a set of TClearModeFlag bits

// What the default viewport needs from the OpenGL application and its
// output window and display. The application implements it.
class IViewportHost {
public:
    virtual ~IViewportHost() = default;
    // False when there is no output window or no display controller.
    virtual bool HasOutput() const = 0;
    virtual TCustomOpenGL* OpenGL() const = 0;
    virtual int32_t WindowWidth() const = 0;
    virtual int32_t WindowHeight() const = 0;
    // The output window's colour, packed RGB with red in the low byte.
    virtual uint32_t WindowColor() const = 0;
    // The output window's monitor choice (-1: none).
    virtual int32_t WindowMonitor() const = 0;
    virtual bool FullScreen() const = 0;
    virtual int32_t ScreenWidth() const = 0;
    virtual int32_t ScreenHeight() const = 0;
    virtual int32_t MonitorCount() const = 0;
    virtual int32_t MonitorWidth(int32_t index) const = 0;
    virtual int32_t MonitorHeight(int32_t index) const = 0;
    virtual int32_t DesktopWidth() const = 0;
    virtual int32_t DesktopHeight() const = 0;
};

class TDefViewport {
public:
    explicit TDefViewport(IViewportHost* host = nullptr);

    void SetHost(IViewportHost* host) { host_ = host; }
    IViewportHost* Host() const { return host_; }

    // The per-frame set-up; nothing when disabled or without output.
    void Apply();
    // left, right, bottom, top, near, far of the current settings (no GL).
    TGLBox GetFrustum();
    int32_t WindowWidth() const;
    int32_t WindowHeight() const;
    // Copies the camera, FOV, depths, Perspective, Enabled and Cleared (not
    // ClearMode, Stretch or WideScreen).
    void Assign(const TDefViewport& other);
    void SetCamera(const TOpenGLCamera& camera) { Camera.Assign(camera); }
    // The GL viewport, once the first Apply made it (nullptr before).
    TGLViewport* GLViewport() const { return glViewport_; }

    bool Perspective = true;
    double FarDepth = 10000.0;
    double NearDepth = 100.0;
    double FOV = 75.0;
    bool Cleared = true;
    bool Enabled = true;
    TOpenGLCamera Camera;
    TClearMode ClearMode = cmColor | cmDepth;
    bool WideScreen = false;
    bool Stretch = false;

private:
    struct Bounds {
        int32_t width, height;
    };
    Bounds MeasureBounds() const;
    void Clear() const;

    TGLViewport* glViewport_ = nullptr;  // owned by the context's Viewports
    TGLBox frustum_{};
    IViewportHost* host_;
};

}  // namespace calidor
