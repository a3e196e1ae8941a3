// TCustomAppOpenGL: renderer switching through the application.
#include "gl/AppOpenGL.h"

namespace calidor {

void TCustomAppOpenGL::SetRenderMode(TRenderMode mode) {
    if (mode != RenderMode() && Active()) {
        if (application_) application_->HideOutputWindow();
        // Without an application (or one that did not stop OpenGL) the
        // context must still not outlive the library it came from.
        if (Active()) Deactivate();
        UnloadOpenGL();
    }
    TCustomOpenGL::SetRenderMode(mode);
}

void TCustomAppOpenGL::FellBackToOpenGL() {
    if (application_) application_->HideOutputWindow();
}

}  // namespace calidor
