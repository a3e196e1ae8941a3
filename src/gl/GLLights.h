// TGLLight: a light that takes a free GL light index from its list when
// enabled and sends its parameters lazily (a dirty mask); the four presets.
// TGLLightList: the context's lights, the index allocation and the global
// ambient colour.
#pragma once

#include <cstdint>

#include "gl/GLApi.h"
#include "gl/GLItems.h"
#include "gl/VectorMath.h"

namespace calidor {

class TGLLightList;

class TGLLight : public TGLItem {
public:
    static constexpr int32_t kAmbient = 0x0001, kDiffuse = 0x0002, kSpecular = 0x0008, kInfinite = 0x0040,
                             kPosition = 0x0080, kDirection = 0x0100, kSpotExponent = 0x0200,
                             kSpotCutoff = 0x0400, kConstantAttenuation = 0x0800,
                             kLinearAttenuation = 0x1000, kQuadraticAttenuation = 0x2000, kTwoSide = 0x4000,
                             kLocalViewer = 0x8000, kAll = 0xFFCB;

    TGLLight(TGLLightList* owner, int32_t lightIndex);

    void SetAmbient(const TColor& c) { Store(ambient_, c, kAmbient); }
    void SetDiffuse(const TColor& c) { Store(diffuse_, c, kDiffuse); }
    void SetSpecular(const TColor& c) { Store(specular_, c, kSpecular); }
    void SetPosition(const TVector& v) { Store(position_, v, kPosition); }
    void SetDirection(const TVector& v) { Store(direction_, v, kDirection); }
    void SetSpotExponent(float v) { Store(spotExponent_, v, kSpotExponent); }
    void SetSpotCutoff(float v) { Store(spotCutoff_, v, kSpotCutoff); }
    void SetConstantAttenuation(float v) { Store(constantAttenuation_, v, kConstantAttenuation); }
    void SetLinearAttenuation(float v) { Store(linearAttenuation_, v, kLinearAttenuation); }
    void SetQuadraticAttenuation(float v) { Store(quadraticAttenuation_, v, kQuadraticAttenuation); }
    void SetInfinite(bool on) { Store(infinite_, on, kInfinite); }
    void SetLocalViewer(bool on) { Store(localViewer_, on, kLocalViewer); }
    void SetTwoSide(bool on) { Store(twoSide_, on, kTwoSide); }

    const TColor& Ambient() const { return ambient_; }
    const TColor& Diffuse() const { return diffuse_; }
    const TColor& Specular() const { return specular_; }
    const TVector& Position() const { return position_; }
    const TVector& Direction() const { return direction_; }
    float SpotExponent() const { return spotExponent_; }
    float SpotCutoff() const { return spotCutoff_; }
    float ConstantAttenuation() const { return constantAttenuation_; }
    float LinearAttenuation() const { return linearAttenuation_; }
    float QuadraticAttenuation() const { return quadraticAttenuation_; }
    bool Infinite() const { return infinite_; }
    bool LocalViewer() const { return localViewer_; }
    bool TwoSide() const { return twoSide_; }
    int32_t LightIndex() const { return lightIndex_; }
    int32_t DirtyMask() const { return dirty_; }
    bool Enabled() const { return enabled_; }

    // Takes a GL light index (when not yet enabled), sends everything and
    // switches the light on; nothing without an active context.
    void Enable();
    void Disable();
    // Sends every parameter when anything changed (and a context is active).
    void Apply();

    void SetParallelStyle();
    void SetParallelPointStyle();
    void SetPointStyle();
    void SetDirectionalStyle();

private:
    template <typename T>
    void Store(T& field, const T& value, int32_t bit) {
        field = value;
        dirty_ |= bit;
    }
    TGLLightList* List() const;
    bool ContextActive() const;

    TColor ambient_{0, 0, 0, 1};
    TColor diffuse_{1, 1, 1, 1};
    TColor specular_{1, 1, 1, 1};
    TVector position_{0, 0, 0};
    TVector direction_{-1, -1, -1};
    float spotExponent_ = 0;
    float spotCutoff_ = 180;
    float constantAttenuation_ = 1;
    float linearAttenuation_ = 0;
    float quadraticAttenuation_ = 0;
    bool infinite_ = true;
    bool localViewer_ = false;
    bool twoSide_ = false;
    int32_t lightIndex_;
    int32_t dirty_ = kAll;
    bool enabled_ = false;
};

class TGLLightList : public TGLItemList {
public:
    explicit TGLLightList(TCustomOpenGL* openGL) : TGLItemList(openGL, 16) {}
    ~TGLLightList() override { Clear(); }
    // A new light whose LightIndex is the current count.
    TGLLight* Add();
    TGLLight* Item(int index) const { return static_cast<TGLLight*>(TGLItemList::Item(index)); }

    // GL_MAX_LIGHTS, asked on first use; raises the GetInt error without an
    // active context.
    int32_t MaxLights();
    // The lowest free index below MaxLights; 0 (shared) when all are in use.
    int32_t AllocateIndex();
    void FreeIndex(int32_t index);
    uint32_t IndicesInUse() const { return inUse_; }
    // Stores the colour and sends it as GL_LIGHT_MODEL_AMBIENT.
    void SetAmbient(const TColor& color);
    const TColor& Ambient() const { return ambient_; }
    void ContextCreated() override;

private:
    int32_t maxLights_ = 0;
    uint32_t inUse_ = 0;
    TColor ambient_{0, 0, 0, 1};
};

}  // namespace calidor
