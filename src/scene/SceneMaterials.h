// The scene's materials: a TSceneMaterial holds one or more TGroupMaterials,
// each wrapping a GL material of the context; meshes and sprites draw each of
// their groups with one group material.
#pragma once

#include "gl/GLItems.h"
#include "gl/GLMaterials.h"
#include "gl/VectorMath.h"
#include "scene/MainObject.h"
#include "scene/RenderState.h"

#include <memory>
#include <vector>

namespace calidor {

class TSceneMaterial;

class TGroupMaterial : public IRenderMaterial {
public:
    TGroupMaterial(TSceneMaterial& material, int index, TGLItemPtr<TGLMaterial> glMaterial);
    ~TGroupMaterial() override;
    TGroupMaterial(const TGroupMaterial&) = delete;
    TGroupMaterial& operator=(const TGroupMaterial&) = delete;

    // Sends every parameter of the GL material and marks it applied.
    void Apply();
    // The diffuse alpha is below 0.99: the group is drawn blended.
    bool IsTransparent() const;

    void ApplyMaterial() override { Apply(); }
    // Applied, and no parameter changed since.
    bool MaterialApplied() const override { return Applied && glMaterial_->DirtyMask() == 0; }
    float DiffuseAlpha() const override { return glMaterial_->Diffuse().a; }

    TGLMaterial& GLMaterial() const { return *glMaterial_; }
    int Index() const { return index_; }
    TSceneMaterial& Material() const { return material_; }

    TColor VertexColor{1, 1, 1, 1};
    bool Applied = false;

private:
    TSceneMaterial& material_;
    int index_;
    TGLItemPtr<TGLMaterial> glMaterial_;
};

class TSceneMaterial : public TMainObject {
public:
    // A material's groups are numbered 1 to 1000 by the faces of meshes; a
    // scene file that asks for more is refused.
    static constexpr int kMaxGroups = 1000;

    const char* ClassName() const override { return "TSceneMaterial"; }

    // A new group with a new GL material of the scene's context, appended.
    TGroupMaterial& AddGroupMaterial();
    int GroupCount() const { return int(groups_.size()); }
    // The group at a 0-based index, or null outside the groups.
    TGroupMaterial* Group(int index) const;

    // "Count" groups appended, each from its numbered keys ("Ambient1", ...).
    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;

    bool UseVertexColor = true;

private:
    std::vector<std::unique_ptr<TGroupMaterial>> groups_;
};

}  // namespace calidor
