// TGLMaterial (lazy parameter sending) and TGLMaterialList.
#include "gl/GLMaterials.h"

#include "gl/CustomOpenGL.h"

namespace calidor {

TGLMaterial::TGLMaterial(TGLMaterialList* owner) : TGLItem(owner) { Reset(); }

// Each setter marks its own bit, and SetBack and SetFront mark kAll, so after Reset every
// parameter goes out at the next Apply, shininess included even though it is assigned directly.
void TGLMaterial::Reset() {
    SetAmbient({0.2f, 0.2f, 0.2f, 1});
    SetDiffuse({0.8f, 0.8f, 0.8f, 1});
    SetSpecular({0, 0, 0, 0});
    SetEmission({0, 0, 0, 0});
    shininess_ = 0;
    SetBack(false);
    SetFront(true);
}

// With Front off the result is GL_BACK even when Back is off too; both on give GL_FRONT_AND_BACK.
GLenum TGLMaterial::Face() const {
    if (!front_) return GL_BACK;
    return back_ ? GL_FRONT_AND_BACK : GL_FRONT;
}

void TGLMaterial::Apply() {
    // A clean mask makes no GL call at all, so calling Apply again before each draw only sends
    // what changed since the last one.
    if (dirty_ == 0) return;
    const GLenum face = Face();
    struct Parameter {
        int32_t bit;
        GLenum name;
        const TColor* color;
    };
    const Parameter colours[] = {{kAmbient, GL_AMBIENT, &ambient_},
                                 {kDiffuse, GL_DIFFUSE, &diffuse_},
                                 {kSpecular, GL_SPECULAR, &specular_},
                                 {kEmission, GL_EMISSION, &emission_}};
    for (const Parameter& p : colours)
        if (dirty_ & p.bit) glMaterialfv(face, p.name, p.color->data());
    if (dirty_ & kShininess) glMaterialf(face, GL_SHININESS, shininess_);
    dirty_ = 0;
}

void TGLMaterial::ApplyAll() {
    dirty_ = kAll;
    Apply();
}

TGLMaterial* TGLMaterialList::Add() { return Adopt(std::make_unique<TGLMaterial>(this)); }

void TGLMaterialList::ContextCreated() {
    SeparateSpecularSupported = GLExtensionSupported("EXT_separate_specular_color");
    // The support flag is always recorded; the light model is changed only when SetupLightModel is
    // set.
    if (SetupLightModel) {
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    }
}

}  // namespace calidor
