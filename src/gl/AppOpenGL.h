// TCustomAppOpenGL: the rendering context the OpenGL application creates. A
// change of renderer while active, or a fall-back from a failed alternative
// renderer, makes the application drop its output window (which stops
// OpenGL), and the library of the old mode is unloaded, so that the next
// activation loads the library of the new mode in a window made for it.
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

protected:
    // The output window goes too: X fixed its visual when it was made, for
    // the failed library's choice; made anew, it takes the visual of the
    // ordinary library's choice (TCustomOpenGL::PreferredVisualId).
    void FellBackToOpenGL() override;

private:
    IOpenGLApplication* application_;  // not owned
};

}  // namespace calidor
