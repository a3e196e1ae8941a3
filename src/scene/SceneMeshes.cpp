// Meshes, sprites and their list (see SceneMeshes.h).
#include "scene/SceneMeshes.h"

#include "core/Error.h"
#include "gl/CustomOpenGL.h"
#include "scene/MainScene.h"
#include "scene/MeshLoader3DM.h"
#include "scene/RenderState.h"
#include "scene/ResourceLoader.h"
#include "scene/SceneHost.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneTextures.h"

#include <cmath>

namespace calidor {

namespace {

// Without a scene the mode is taken as disk only.
TSourceMode SourceModeOf(const TMainObject& object) { return object.Scene() ? object.Scene()->SourceMode : TSourceMode(smDisk); }

}  // namespace

// --- TMeshGroupList ---

TMeshGroup& TMeshGroupList::AddGroup() {
    groups_.push_back(std::make_unique<TMeshGroup>());
    return *groups_.back();
}

void TMeshGroupList::Draw() const {
    for (const auto& group : groups_) {
        // Material and texture go through the render state for each group, just before that
        // group's primitive is rendered.
        RenderState().ApplyGroupMaterial(group->Material);
        RenderState().BindSceneTexture(group->Texture);
        group->Primitive->Render();
    }
}

void TMeshGroupList::DrawPlain() const {
    for (const auto& group : groups_) group->Primitive->Render();
}

void TMeshGroupList::InterpolateVertices(int a, int b, float t) const {
    for (const auto& group : groups_) {
        const int frames = int(group->VertexFrames.size());
        // Frame indices outside this group's frames leave its vertices as they were, so groups
        // with fewer frames are not touched.
        if (a < 0 || b < 0 || a >= frames || b >= frames) continue;
        group->Primitive->InterpolateVertices(*group->VertexFrames[size_t(a)], *group->VertexFrames[size_t(b)], t);
        // The normals of the frames follow, so that lighting moves with them.
        if (int(group->NormalFrames.size()) == frames &&
            group->NormalFrames[size_t(a)]->Count() == group->Primitive->Vertices.Count())
            group->Primitive->InterpolateNormals(*group->NormalFrames[size_t(a)], *group->NormalFrames[size_t(b)], t);
    }
}

// --- TSceneMesh ---

TSceneMesh::~TSceneMesh() { ClearGroups(); }

TSceneMeshList* TSceneMesh::MeshList() const { return dynamic_cast<TSceneMeshList*>(Owner()); }

std::string TSceneMesh::ListPath() const { return Owner() ? Owner()->Path : std::string(".\\"); }

TMeshGroup& TSceneMesh::AddGroup(int frameCount, int groupIndex, TSceneTexture* texture) {
    // Both checks come before anything is added, so a failing call leaves the group lists
    // unchanged.
    if (!Material) throw Error("TSceneMesh.AddGroup error: Material is not assigned!");
    TCustomOpenGL* context = Scene() ? Scene()->Context() : nullptr;
    if (!context) throw Error("TSceneMesh.AddGroup error: MainScene is nil!");
    TGroupMaterial* material = Material->Group(groupIndex);
    // Either cause is enough: an alpha or sprite texture makes the group blended even with an
    // opaque material group, and a groupIndex outside the material's groups gives a null Material.
    const bool blended = (material && material->IsTransparent()) ||
                         (texture && (texture->Format() == tfAlphaFormat || texture->Format() == tfSprite));
    TMeshGroup& group = blended ? AlphaGroups.AddGroup() : OpaqueGroups.AddGroup();
    if (blended) Alpha = true;
    group.Texture = texture;
    group.Material = material;
    for (int i = 0; i < frameCount; ++i) group.VertexFrames.push_back(std::make_unique<TGLVectorDArray>());
    group.Primitive.reset(context->Primitives().Add());
    return group;
}

void TSceneMesh::ClearGroups() {
    OpaqueGroups.Clear();
    AlphaGroups.Clear();
}

void TSceneMesh::EnsureLoaded() {
    // A mesh with no source name never loads.
    if (loaded_ || sourceName_.empty()) return;
    T3DMMeshLoader loader;
    loader.Path = ListPath();
    loader.File.UseResourceReader = (SourceModeOf(*this) & smReader) != 0;
    try {
        loader.LoadMesh(sourceName_, *this);
    } catch (...) {
        // loaded_ stays false, so the next EnsureLoaded retries the whole file.
        ClearGroups();  // nothing half-built is drawn
        throw;
    }
    loaded_ = true;
    // The new frames are interpolated at once, so the first draw shows the position FrameIndex.
    SetFrame(FrameIndex);
}

int TSceneMesh::FrameCount() const {
    if (!OpaqueGroups.Empty()) return int(OpaqueGroups.Item(0).VertexFrames.size());
    if (!AlphaGroups.Empty()) return int(AlphaGroups.Item(0).VertexFrames.size());
    return 0;
}

void TSceneMesh::SetFrame(double position) {
    const int n = FrameCount();
    if (n == 0) return;
    // Positions wrap into 0 <= position < n, also below 0 and far beyond.
    double wrapped = std::isfinite(position) ? std::fmod(position, double(n)) : 0.0;
    // Adding n to a tiny negative remainder can round to exactly n, which the check below catches.
    if (wrapped < 0) wrapped += n;
    int k = int(std::floor(wrapped));
    double f = wrapped - k;
    if (k >= n) k = 0, f = 0;  // rounding up to n itself
    FramePosition = float(k + f);
    const int next = k + 1 == n ? 0 : k + 1;
    OpaqueGroups.InterpolateVertices(k, next, float(f));
    AlphaGroups.InterpolateVertices(k, next, float(f));
}

void TSceneMesh::SetSourceName(const std::string& name) {
    // Only a changed name clears loaded_, so the next render loads the new file; the current
    // groups are not cleared here.
    if (name == sourceName_) return;
    sourceName_ = name;
    loaded_ = false;
}

void TSceneMesh::SetFileIndex(int32_t index) {
    if (index == fileIndex_) return;
    fileIndex_ = index;
    // The index is stored even outside FileList, but then source and groups are kept.
    if (index < 0 || size_t(index) >= FileList.size()) return;
    SetSourceName(FileList[size_t(index)]);
    ClearGroups();
}

// Example: FPS 6 and 0.5 seconds advance the position by 3 frames from where it stands.
void TSceneMesh::Animate(float seconds) { SetFrame(double(seconds) * FPS + FramePosition); }

void TSceneMesh::ResetAnimation() { SetFrame(FrameIndex); }

void TSceneMesh::RenderOpaque() {
    EnsureLoaded();
    if (OpaqueGroups.Empty()) return;
    // The opaque list draws with blending off and the blended list with it on; the empty checks
    // skip the state change when there is nothing to draw.
    RenderState().SetBlendMode(false, false);
    OpaqueGroups.Draw();
}

void TSceneMesh::RenderAlpha() {
    EnsureLoaded();
    if (AlphaGroups.Empty()) return;
    RenderState().SetBlendMode(true, true);
    AlphaGroups.Draw();
}

void TSceneMesh::RenderNamed() {
    EnsureLoaded();
    OpaqueGroups.DrawPlain();
    AlphaGroups.DrawPlain();
}

void TSceneMesh::LoadFromLoader(TResourceLoader& loader) {
    TMainObject::LoadFromLoader(loader);
    // The old geometry goes and loading waits for the first render with the new settings.
    ClearGroups();
    loaded_ = false;
    FPS = float(loader.ReadFloat("FPS", 6));
    FrameIndex = float(loader.ReadFloat("FrameIndex", 0));
    SetSourceName(loader.ReadFileName("SourceName", ListPath(), ""));
    Material = dynamic_cast<TSceneMaterial*>(loader.ReadReference("Material", Material));
    FileListName = loader.ReadFileName("FileListName", ListPath(), "");
    if (!FileListName.empty()) {
        try {
            // The file list is read before FileIndex so that SetFileIndex can pick its entry.
            FileList = ReadFileList(FileListName, (SourceModeOf(*this) & smDisk) != 0);
        } catch (const Error& e) {
            // The error is rethrown with this class's prefix.
            throw Error("TSceneMesh.LoadFromLoader error: " + std::string(e.what()));
        }
    }
    SetFileIndex(loader.ReadInteger("FileIndex", fileIndex_));
}

void TSceneMesh::SaveToLoader(TResourceLoader& loader) {
    TMainObject::SaveToLoader(loader);
    loader.WriteReference("Material", Material);
    loader.WriteFloat("FPS", FPS);
    // The current position is stored as FrameIndex, so a reloaded scene starts where the animation
    // stood.
    loader.WriteFloat("FrameIndex", FramePosition);
    loader.WriteFileName("SourceName", ListPath(), sourceName_);
    loader.WriteInteger("FileIndex", fileIndex_);
    loader.WriteFileName("FileListName", ListPath(), FileListName);
}

// --- TSceneSprite ---

void TSceneSprite::UpdateSpriteMesh() {
    // Built once; Texture and the rectangle are read only then, so later changes need built_
    // cleared, as LoadFromLoader does.
    if (!built_) {
        if (!Texture) throw Error("TSceneSprite.UpdateSpriteMesh error: Texture=nil!");
        ClearGroups();
        RenderState().BindSceneTexture(Texture);  // loads the texture: its size is known from here
        // A group with no vertex frames: FrameCount gives 0, so SetFrame never interpolates the
        // quad.
        TGLPrimitive& quad = *AddGroup(0, 0, Texture).Primitive;
        quad.Mode = GL_TRIANGLES;
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        quad.Indices.Assign(indices, 6);
        const float x0 = float(OriginX), y0 = float(OriginY);
        const float x1 = float(OriginX + Width - 1), y1 = float(OriginY + Height - 1);
        const float corners[] = {x0, y1, 0, x0, y0, 0, x1, y0, 0, x1, y1, 0};
        quad.Vertices.Assign(corners, 12);
        quad.CalcOwnNormals();
        // Dividing by size minus 1 maps texel 0 to 0 and the last texel to 1; an unknown size
        // divides by 1.
        const float tw = Texture->SourceWidth() > 0 ? float(Texture->SourceWidth() - 1) : 1.0f;
        const float th = Texture->SourceHeight() > 0 ? float(Texture->SourceHeight() - 1) : 1.0f;
        const float left = float(StartU) / tw;
        // Example: a texture 256 high, StartV 0, Height 64: th = 255, bottom = (255 - 0 - 64 + 1)
        // / 255 = 192/255 and top = 63/255 + 192/255 = 1.
        const float bottom = float(th - float(StartV) - float(Height) + 1) / th;
        const float right = float(Width - 1) / tw + left;
        const float top = float(Height - 1) / th + bottom;
        const float coords[] = {left, top, left, bottom, right, bottom, right, top};
        quad.TexCoords[0].Assign(coords, 8);
        built_ = true;
    }
    // The quad sits in either list depending on the texture's format, so both are checked; one
    // colour entry is rewritten on every call, so a changed Color shows without a rebuild.
    for (TMeshGroupList* groups : {&OpaqueGroups, &AlphaGroups}) {
        if (groups->Empty()) continue;
        TGLColorDArray& colors = groups->Item(0).Primitive->Colors;
        colors.SetCount(1);
        colors.Set(0, Color);
    }
}

void TSceneSprite::RenderOpaque() {
    UpdateSpriteMesh();
    TSceneMesh::RenderOpaque();
}

void TSceneSprite::RenderAlpha() {
    UpdateSpriteMesh();
    TSceneMesh::RenderAlpha();
}

namespace {

// The sprite's integer keys.
constexpr std::pair<const char*, int32_t TSceneSprite::*> kSpriteKeys[] = {
    {"OriginX", &TSceneSprite::OriginX}, {"OriginY", &TSceneSprite::OriginY}, {"Width", &TSceneSprite::Width},
    {"Height", &TSceneSprite::Height},   {"StartU", &TSceneSprite::StartU},   {"StartV", &TSceneSprite::StartV}};

}  // namespace

void TSceneSprite::LoadFromLoader(TResourceLoader& loader) {
    TSceneMesh::LoadFromLoader(loader);
    Texture = dynamic_cast<TSceneTexture*>(loader.ReadReference("Texture", Texture));
    // One member-pointer table serves load and save, so the keys match; each read defaults to the
    // current value.
    for (auto [key, field] : kSpriteKeys) this->*field = loader.ReadInteger(key, this->*field);
    built_ = false;
}

void TSceneSprite::SaveToLoader(TResourceLoader& loader) {
    TSceneMesh::SaveToLoader(loader);
    loader.WriteReference("Texture", Texture);
    for (auto [key, field] : kSpriteKeys) loader.WriteInteger(key, this->*field);
}

// --- TSceneMeshList ---

void TSceneMeshList::Rebuild() {
    for (int i = 0; i < Count(); ++i)
        if (auto* mesh = dynamic_cast<TSceneMesh*>(Item(i))) mesh->EnsureLoaded();
}

void TSceneMeshList::LoadFromLoader(TResourceLoader& loader) {
    TResource::LoadFromLoader(loader);
    Materials = dynamic_cast<TResource*>(loader.ReadReference("Materials", Materials));
    Textures = dynamic_cast<TSceneTextureList*>(loader.ReadReference("Textures", Textures));
}

void TSceneMeshList::SaveToLoader(TResourceLoader& loader) {
    TResource::SaveToLoader(loader);
    loader.WriteReference("Materials", Materials);
    loader.WriteReference("Textures", Textures);
}

void TSceneMeshList::LoadSettings() {
    // Without a scene or application no mesh changes; each mesh with a file list takes its index
    // from the setting named after that list, 0 when absent.
    if (ISceneHost* host = Scene() ? Scene()->Application : nullptr)
        for (int i = 0; i < Count(); ++i) {
            auto* mesh = dynamic_cast<TSceneMesh*>(Item(i));
            if (mesh && !mesh->FileListName.empty())
                mesh->SetFileIndex(host->ReadOptionInteger(FileListSetting(mesh->FileListName), 0));
        }
    TResource::LoadSettings();
}

void TSceneMeshList::SaveSettings() {
    if (ISceneHost* host = Scene() ? Scene()->Application : nullptr)
        for (int i = 0; i < Count(); ++i) {
            auto* mesh = dynamic_cast<TSceneMesh*>(Item(i));
            if (mesh && !mesh->FileListName.empty())
                host->WriteOptionInteger(FileListSetting(mesh->FileListName), mesh->FileIndex());
        }
    TResource::SaveSettings();
}

}  // namespace calidor
