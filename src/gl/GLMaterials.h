// TGLMaterial: a material whose changed parameters reach OpenGL at the next
// Apply (a dirty mask). TGLMaterialList: the context's materials.
#pragma once

#include <cstdint>

#include "gl/GLApi.h"
#include "gl/GLItems.h"
#include "gl/VectorMath.h"

namespace calidor {

class TGLMaterialList;

class TGLMaterial : public TGLItem {
public:
    // Dirty bits of the parameters.
    static constexpr int32_t kAmbient = 0x01, kDiffuse = 0x02, kSpecular = 0x08, kEmission = 0x10,
                             kShininess = 0x20, kAll = 0x3B;

    explicit TGLMaterial(TGLMaterialList* owner);

    void SetAmbient(const TColor& c) { Store(ambient_, c, kAmbient); }
    void SetDiffuse(const TColor& c) { Store(diffuse_, c, kDiffuse); }
    void SetSpecular(const TColor& c) { Store(specular_, c, kSpecular); }
    void SetEmission(const TColor& c) { Store(emission_, c, kEmission); }
    void SetShininess(float s) { Store(shininess_, s, kShininess); }
    // Changing the faces re-sends everything.
    void SetBack(bool on) { Store(back_, on, kAll); }
    void SetFront(bool on) { Store(front_, on, kAll); }

    const TColor& Ambient() const { return ambient_; }
    const TColor& Diffuse() const { return diffuse_; }
    const TColor& Specular() const { return specular_; }
    const TColor& Emission() const { return emission_; }
    float Shininess() const { return shininess_; }
    bool Back() const { return back_; }
    bool Front() const { return front_; }
    int32_t DirtyMask() const { return dirty_; }
    // GL_FRONT_AND_BACK, GL_FRONT, or GL_BACK (whenever Front is false).
    GLenum Face() const;

    // Sends the dirty parameters and clears the mask.
    void Apply();
    void ApplyAll();
    // The defaults, all marked dirty.
    void Reset();

private:
    template <typename T>
    void Store(T& field, const T& value, int32_t bit) {
        field = value;
        dirty_ |= bit;
    }

    TColor ambient_, diffuse_, specular_, emission_;
    float shininess_ = 0;
    int32_t dirty_ = 0;
    bool back_ = false;
    bool front_ = true;
};

class TGLMaterialList : public TGLItemList {
public:
    explicit TGLMaterialList(TCustomOpenGL* openGL) : TGLItemList(openGL, 1000) {}
    ~TGLMaterialList() override { Clear(); }
    TGLMaterial* Add();
    TGLMaterial* Item(int index) const { return static_cast<TGLMaterial*>(TGLItemList::Item(index)); }
    void ContextCreated() override;

    bool SeparateSpecularSupported = false;
    bool SetupLightModel = false;
};

}  // namespace calidor
