// The overlay sprite list (see SpriteList.h).
#include "scene/SpriteList.h"

#include "gl/CustomOpenGL.h"
#include "scene/MainScene.h"
#include "scene/ResourceLoader.h"

namespace calidor {

// An overlay list is visible from the moment it is made.
TMainSpriteList::TMainSpriteList() { SetVisible(true); }

// Base keys are read first, then the overlay's own; each read is given the present value as its
// default.
void TMainSpriteList::LoadFromLoader(TResourceLoader& loader) {
    TResource::LoadFromLoader(loader);
    Position = loader.ReadVector("Position", Position);
    ViewWidth = float(loader.ReadFloat("ViewWidth", ViewWidth));
    ViewHeight = float(loader.ReadFloat("ViewHeight", ViewHeight));
    Lighting = loader.ReadBool("Lighting", Lighting);
}

void TMainSpriteList::SaveToLoader(TResourceLoader& loader) {
    TResource::SaveToLoader(loader);
    loader.WriteVector("Position", Position);
    loader.WriteFloat("ViewWidth", ViewWidth);
    loader.WriteFloat("ViewHeight", ViewHeight);
    loader.WriteBool("Lighting", Lighting);
}

// The context is touched only when the list sits in a scene that has one, but fog is switched off
// in either case.
void TMainSpriteList::BeginRender() {
    if (TCustomOpenGL* context = Scene() ? Scene()->Context() : nullptr) {
        context->SetLighting(Lighting);
        context->SetCullFace(false);
        context->SetDepthTest(false);
    }
    glDisable(GL_FOG);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With the 1024 by 768 defaults, a point at (512, 384) lands in the middle of the viewport.
    // The z range of -100 to 100 keeps flat sprites inside the clip volume.
    glOrtho(0, ViewWidth, 0, ViewHeight, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Position moves the whole overlay, and its z is not used.
    glTranslatef(Position.x, Position.y, 0);
}

// The pops must pair with exactly one BeginRender. Lighting and fog stay as BeginRender set them.
void TMainSpriteList::EndRender() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (TCustomOpenGL* context = Scene() ? Scene()->Context() : nullptr) {
        context->SetDepthTest(true);
        context->SetCullFace(true);
    }
}

}  // namespace calidor
