// TGLLight (index allocation, lazy parameters, presets) and TGLLightList.
#include "gl/GLLights.h"

#include "gl/CustomOpenGL.h"

namespace calidor {

TGLLight::TGLLight(TGLLightList* owner, int32_t lightIndex) : TGLItem(owner), lightIndex_(lightIndex) {}

TGLLightList* TGLLight::List() const { return static_cast<TGLLightList*>(Owner()); }

bool TGLLight::ContextActive() const { return OpenGL() && OpenGL()->Active(); }

void TGLLight::Apply() {
    // Dirty bits survive this return, so changes made without an active context go out on a later
    // Apply. Once sending, every parameter goes, not just the dirty ones.
    if (dirty_ == 0 || !ContextActive()) return;
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(lightIndex_);
    glLightfv(light, GL_AMBIENT, ambient_.data());
    glLightfv(light, GL_DIFFUSE, diffuse_.data());
    glLightfv(light, GL_SPECULAR, specular_.data());
    float homogeneous[4];
    // An infinite light is sent with w = 0 and the negated direction, which points from the scene
    // towards the light. A finite one is sent with w = 1 at its position.
    if (infinite_) {
        homogeneous[0] = -direction_.x;
        homogeneous[1] = -direction_.y;
        homogeneous[2] = -direction_.z;
        homogeneous[3] = 0;
    } else {
        homogeneous[0] = position_.x;
        homogeneous[1] = position_.y;
        homogeneous[2] = position_.z;
        homogeneous[3] = 1;
    }
    glLightfv(light, GL_POSITION, homogeneous);
    glLightfv(light, GL_SPOT_DIRECTION, &direction_.x);
    glLightf(light, GL_SPOT_EXPONENT, spotExponent_);
    glLightf(light, GL_SPOT_CUTOFF, spotCutoff_);
    glLightf(light, GL_CONSTANT_ATTENUATION, constantAttenuation_);
    glLightf(light, GL_LINEAR_ATTENUATION, linearAttenuation_);
    glLightf(light, GL_QUADRATIC_ATTENUATION, quadraticAttenuation_);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, localViewer_);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSide_);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    dirty_ = 0;
}

void TGLLight::Enable() {
    if (!ContextActive()) return;
    // An already enabled light keeps its index. A light without a list keeps the index from its
    // constructor.
    if (!enabled_ && List()) lightIndex_ = List()->AllocateIndex();
    // Forces a full send, as the newly chosen index may still hold another light's values.
    dirty_ = kAll;
    Apply();
    glEnable(GL_LIGHT0 + static_cast<GLenum>(lightIndex_));
    enabled_ = true;
}

void TGLLight::Disable() {
    if (!enabled_ || !ContextActive()) return;
    if (List()) List()->FreeIndex(lightIndex_);
    glDisable(GL_LIGHT0 + static_cast<GLenum>(lightIndex_));
    enabled_ = false;
}

void TGLLight::SetParallelStyle() {
    SetInfinite(true);
    // A point far along the direction; it matters only if the light is later made finite.
    SetPosition(VectorScale(direction_, 1e37f));
    SetSpotExponent(0);
    // Cutoff 180 with exponent 0 gives no spot cone, and attenuation 1, 0, 0 gives none.
    SetSpotCutoff(180);
    SetConstantAttenuation(1);
    SetLinearAttenuation(0);
    SetQuadraticAttenuation(0);
}

void TGLLight::SetParallelPointStyle() {
    SetInfinite(true);
    SetSpotExponent(0);
    SetSpotCutoff(180);
    SetConstantAttenuation(1);
    SetLinearAttenuation(0);
    SetQuadraticAttenuation(0);
}

void TGLLight::SetPointStyle() {
    SetInfinite(false);
    SetSpotExponent(0);
    SetSpotCutoff(180);
}

// Only makes the light finite; the spot and attenuation values stay as they were.
void TGLLight::SetDirectionalStyle() { SetInfinite(false); }

// Count() is read before the light joins the list, so the first light gets 0; Enable replaces it
// with an allocated index.
TGLLight* TGLLightList::Add() { return Adopt(std::make_unique<TGLLight>(this, Count())); }

int32_t TGLLightList::MaxLights() {
    // 0 means not asked yet, so a reported 0 is asked again on the next call.
    if (maxLights_ == 0) {
        // GetInt raises while no context is active.
        const int32_t reported = OpenGL() ? OpenGL()->GetInt(GL_MAX_LIGHTS) : 0;
        // The in-use mask has 32 bits.
        maxLights_ = reported > 32 ? 32 : reported;
    }
    return maxLights_;
}

int32_t TGLLightList::AllocateIndex() {
    const int32_t count = MaxLights();
    for (int32_t i = 0; i < count; ++i) {
        // With bits 0 and 2 in use and 8 lights, this returns 1 and the mask becomes bits 0 to 2.
        if (!(inUse_ & (1u << i))) {
            inUse_ |= 1u << i;
            return i;
        }
    }
    return 0;
}

void TGLLightList::FreeIndex(int32_t index) {
    if (index >= 0 && index < 32) inUse_ &= ~(1u << index);
}

void TGLLightList::SetAmbient(const TColor& color) {
    ambient_ = color;
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient_.data());
}

// Sends black, opaque ambient to each newly created GL context.
void TGLLightList::ContextCreated() { SetAmbient({0, 0, 0, 1}); }

}  // namespace calidor
