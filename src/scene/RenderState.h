// The process-wide render-state cache through which the scene classes switch
// blending, alpha testing, the bound scene texture and the group material, so
// that repeated requests cost no GL calls.
#pragma once

#include "gl/VectorMath.h"

namespace calidor {

// What the cache needs of a scene texture: binding it (and uploading first
// when needed). The scene texture class implements it.
class IRenderTexture {
public:
    virtual ~IRenderTexture() = default;
    virtual void BindTexture() = 0;
};

// What the cache needs of a group material. The material class implements it.
class IRenderMaterial {
public:
    virtual ~IRenderMaterial() = default;
    // Sends the material to OpenGL and marks it applied.
    virtual void ApplyMaterial() = 0;
    // False once the material changed after it was last applied.
    virtual bool MaterialApplied() const = 0;
    virtual float DiffuseAlpha() const = 0;
};

class TRenderState {
public:
    // Blending: depth mask off, source alpha / one minus source alpha;
    // alpha testing: depth mask on, pass alpha > 0.05. Each flag is sent only
    // when it differs from the cached one.
    void SetBlendMode(bool blend, bool alphaTest);
    // Binds a texture (enabling 2-D texturing when none was bound), or with
    // null disables 2-D texturing; nothing when it is the cached one.
    void BindSceneTexture(IRenderTexture* texture);
    // Applies a material (SceneColor's alpha := its diffuse alpha) unless it
    // is cached and still applied; null sets that alpha to 1. Then sends
    // SceneColor as the current colour.
    void ApplyGroupMaterial(IRenderMaterial* material);
    // Forgets the cached values without touching GL (the scene does this at
    // the start of every frame).
    void ResetRenderState();

    bool Blend() const { return blend_; }
    bool AlphaTest() const { return alphaTest_; }
    IRenderTexture* Texture() const { return texture_; }
    IRenderMaterial* Material() const { return material_; }

    // The colour lights and materials leave for the objects that draw next.
    TColor SceneColor{1, 1, 1, 1};

private:
    bool blend_ = false;
    bool alphaTest_ = false;
    IRenderTexture* texture_ = nullptr;
    IRenderMaterial* material_ = nullptr;
};

// The one cache of the process (one context is assumed).
TRenderState& RenderState();

}  // namespace calidor
