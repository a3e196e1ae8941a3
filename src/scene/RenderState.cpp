// The render-state cache (see RenderState.h).
#include "scene/RenderState.h"

#include "gl/GLApi.h"

namespace calidor {

void TRenderState::SetBlendMode(bool blend, bool alphaTest) {
    // Turning blending off brings depth writes back.
    if (blend != blend_) {
        if (blend) {
            glDepthMask(GL_FALSE);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
        } else {
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        blend_ = blend;
    }
    if (alphaTest != alphaTest_) {
        // This runs after the blend block, so when blending and alpha testing switch on together,
        // the depth mask ends up on.
        if (alphaTest) {
            glDepthMask(GL_TRUE);
            glAlphaFunc(GL_GREATER, 0.05f);
            glEnable(GL_ALPHA_TEST);
        } else {
            glDisable(GL_ALPHA_TEST);
        }
        alphaTest_ = alphaTest;
    }
}

void TRenderState::BindSceneTexture(IRenderTexture* texture) {
    if (texture == texture_) return;
    if (texture) {
        // 2-D texturing is enabled only on the change from no texture.
        if (!texture_) glEnable(GL_TEXTURE_2D);
        texture->BindTexture();
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    texture_ = texture;
}

void TRenderState::ApplyGroupMaterial(IRenderMaterial* material) {
    // A null material that is already cached returns here without sending the colour again.
    if (material == material_ && (!material || material->MaterialApplied())) return;
    if (material) {
        material->ApplyMaterial();
        SceneColor.a = material->DiffuseAlpha();
    } else {
        SceneColor.a = 1.0f;
    }
    glColor4fv(SceneColor.data());
    material_ = material;
}

void TRenderState::ResetRenderState() {
    // Only the cache is changed; the next request of each kind reaches GL whatever state GL is in.
    blend_ = false;
    alphaTest_ = false;
    texture_ = nullptr;
    material_ = nullptr;
}

TRenderState& RenderState() {
    static TRenderState state;
    return state;
}

}  // namespace calidor
