// Meshes and sprites. A TSceneMesh is a drawable, optionally vertex-animated
// model: groups of a GL primitive, a group material and a scene texture,
// split into an opaque and a blended list, loaded from a 3DM file on first
// use and animated by interpolating stored vertex frames at FPS. A
// TSceneSprite is a mesh of one textured quad cut from a rectangle of texels.
// Both live in a TSceneMeshList, which names the material and texture
// containers the mesh loader fills.
#pragma once

#include "gl/DArrays.h"
#include "gl/GLItems.h"
#include "gl/GLPrimitives.h"
#include "scene/MainObject.h"

#include <memory>
#include <string>
#include <vector>

namespace calidor {

class TGroupMaterial;
class TSceneMaterial;
class TSceneMeshList;
class TSceneTexture;
class TSceneTextureList;

// One drawn part of a mesh.
struct TMeshGroup {
    TSceneTexture* Texture = nullptr;    // not owned; none draws untextured
    TGroupMaterial* Material = nullptr;  // a group of the mesh's material; none draws without one
    // A primitive of the context's list, destroyed with the group.
    TGLItemPtr<TGLPrimitive> Primitive;
    // One vertex array per animation frame, and the normals of each.
    std::vector<std::unique_ptr<TGLVectorDArray>> VertexFrames, NormalFrames;
};

class TMeshGroupList {
public:
    TMeshGroup& AddGroup();
    int Count() const { return int(groups_.size()); }
    bool Empty() const { return groups_.empty(); }
    TMeshGroup& Item(int index) const { return *groups_.at(size_t(index)); }
    void Clear() { groups_.clear(); }

    // Each group with its material and texture.
    void Draw() const;
    // Each group's primitive alone (the selection pass).
    void DrawPlain() const;
    // Every group's vertices (and normals) between frames a and b; a group
    // without both frames, or whose frames differ in length, keeps them.
    void InterpolateVertices(int a, int b, float t) const;

private:
    std::vector<std::unique_ptr<TMeshGroup>> groups_;
};

class TSceneMesh : public TMainObject {
public:
    ~TSceneMesh() override;
    const char* ClassName() const override { return "TSceneMesh"; }

    // A new group with frameCount empty vertex frames, material group
    // groupIndex and the texture; blended when that material group is
    // transparent or the texture has an alpha or sprite format. Without a
    // Material raises "TSceneMesh.AddGroup error: Material is not assigned!".
    TMeshGroup& AddGroup(int frameCount, int groupIndex, TSceneTexture* texture);
    void ClearGroups();
    // Loads the geometry from SourceName once.
    void EnsureLoaded();
    // Interpolates every group between the frames around the position, which
    // wraps around the frame count.
    void SetFrame(double position);
    void SetSourceName(const std::string& name);
    const std::string& SourceName() const { return sourceName_; }
    void SetFileIndex(int32_t index);
    int32_t FileIndex() const { return fileIndex_; }
    // The vertex frames of the first group (opaque first); 0 without groups.
    int FrameCount() const;
    bool Loaded() const { return loaded_; }
    // The list this mesh is an item of, or null; its Path is the base of file names.
    TSceneMeshList* MeshList() const;
    std::string ListPath() const;

    void Animate(float seconds) override;
    void ResetAnimation() override;
    void RenderOpaque() override;
    void RenderAlpha() override;
    void RenderNamed() override;
    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;

    TMeshGroupList OpaqueGroups, AlphaGroups;
    TSceneMaterial* Material = nullptr;  // not owned
    float FPS = 6;
    float FramePosition = 0;
    float FrameIndex = 0;
    std::string FileListName;
    std::vector<std::string> FileList;

private:
    std::string sourceName_;
    bool loaded_ = false;
    int32_t fileIndex_ = -1;
};

class TSceneSprite : public TSceneMesh {
public:
    const char* ClassName() const override { return "TSceneSprite"; }

    // Builds the quad on first use (loading the texture, which fixes its
    // size); every call gives it the colour Color.
    void UpdateSpriteMesh();
    bool Built() const { return built_; }

    void RenderOpaque() override;
    void RenderAlpha() override;
    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;

    TSceneTexture* Texture = nullptr;  // not owned
    int32_t OriginX = 0, OriginY = 0;
    int32_t Width = 256, Height = 256;
    int32_t StartU = 0, StartV = 0;
    TPackedColor Color = 0xFFFFFFFF;

private:
    bool built_ = false;
};

class TSceneMeshList : public TResource {
public:
    const char* ClassName() const override { return "TSceneMeshList"; }

    // Loads every mesh's geometry.
    void Rebuild() override;
    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    void LoadSettings() override;
    void SaveSettings() override;

    // Where the mesh loader finds or creates materials and textures (not owned).
    TResource* Materials = nullptr;
    TSceneTextureList* Textures = nullptr;
};

}  // namespace calidor
