// TCustomAppOpenGL: the rendering context the OpenGL application creates. A
// change of renderer while active makes the application drop its output
// window (which stops OpenGL) and unloads the library, so that the next
// activation loads the library of the new mode.
#pragma once

#include "gl/CustomOpenGL.h"

namespace calidor {

// What the rendering context needs from the OpenGL application.
class IOpenGLApplication {
public:
    virtual ~IOpenGLApplication() = default;
    // Hides the output window and destroys its handle; the application stops
    // OpenGL when the handle goes.
    virtual void HideOutputWindow() = 0;
};

class TCustomAppOpenGL : public TCustomOpenGL {
public:
    explicit TCustomAppOpenGL(IOpenGLApplication* application,
                              platform::TimeSource& clock = platform::SystemTimeSource())
        : TCustomOpenGL(clock), application_(application) {}
    IOpenGLApplication* Application() const { return application_; }
    void SetRenderMode(TRenderMode mode) override;

private:
    IOpenGLApplication* application_;  // not owned
};

}  // namespace calidor
