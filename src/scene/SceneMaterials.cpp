// Scene materials and their groups (see SceneMaterials.h).
#include "scene/SceneMaterials.h"

#include "core/Convert.h"
#include "core/Error.h"
#include "gl/CustomOpenGL.h"
#include "scene/MainScene.h"
#include "scene/ResourceLoader.h"

namespace calidor {

// --- TGroupMaterial ---

TGroupMaterial::TGroupMaterial(TSceneMaterial& material, int index, TGLItemPtr<TGLMaterial> glMaterial)
    : material_(material), index_(index), glMaterial_(std::move(glMaterial)) {}

// Clears the render state's cache while it still points at this group, so a later apply is not
// skipped on the belief that a destroyed group is current.
TGroupMaterial::~TGroupMaterial() {
    // The cache must not keep a material that is gone.
    if (RenderState().Material() == this) RenderState().ResetRenderState();
}

void TGroupMaterial::Apply() {
    // ApplyAll sends every parameter, not only changed ones; with Applied set, MaterialApplied
    // stays true until a parameter change makes the GL material's dirty mask non-zero.
    glMaterial_->ApplyAll();
    Applied = true;
}

// A diffuse alpha of 0.995 still counts as opaque, while 0.98 makes a mesh put the group in its
// blended list.
bool TGroupMaterial::IsTransparent() const { return glMaterial_->Diffuse().a < 0.99f; }

// --- TSceneMaterial ---

TGroupMaterial& TSceneMaterial::AddGroupMaterial() {
    TCustomOpenGL* context = Scene() ? Scene()->Context() : nullptr;
    if (!context) throw Error("TSceneMaterial.AddGroupMaterial error: MainScene is nil!");
    // The GL material comes from the context's material list; the index passed is the count before
    // appending, so groups are numbered 0, 1, 2 in order of creation.
    TGLItemPtr<TGLMaterial> glMaterial(context->Materials().Add());
    groups_.push_back(std::make_unique<TGroupMaterial>(*this, GroupCount(), std::move(glMaterial)));
    return *groups_.back();
}

TGroupMaterial* TSceneMaterial::Group(int index) const {
    return index >= 0 && index < GroupCount() ? groups_[size_t(index)].get() : nullptr;
}

void TSceneMaterial::LoadFromLoader(TResourceLoader& loader) {
    TMainObject::LoadFromLoader(loader);
    const int32_t count = loader.ReadInteger("Count", 0);
    // Checked before any group is made, so a refused section adds nothing; a zero or negative
    // Count adds no groups.
    if (count > kMaxGroups)
        throw Error("TSceneMaterial.LoadFromLoader error: " + IntToStr(count) + " groups in " + loader.Section +
                    ", at most " + IntToStr(kMaxGroups));
    UseVertexColor = loader.ReadBool("UseVertexColor", UseVertexColor);
    for (int32_t k = 1; k <= count; ++k) {
        TGroupMaterial& group = AddGroupMaterial();
        TGLMaterial& gl = group.GLMaterial();
        // Keys are 1-based, so the first group made here reads Ambient1; each read defaults to the
        // new GL material's current value, so a missing key leaves it unchanged.
        const std::string n = IntToStr(k);
        gl.SetAmbient(loader.ReadColor("Ambient" + n, gl.Ambient()));
        gl.SetDiffuse(loader.ReadColor("Diffuse" + n, gl.Diffuse()));
        gl.SetSpecular(loader.ReadColor("Specular" + n, gl.Specular()));
        gl.SetEmission(loader.ReadColor("Emission" + n, gl.Emission()));
        group.VertexColor = loader.ReadColor("VertexColor" + n, group.VertexColor);
        gl.SetShininess(float(loader.ReadFloat("Shininess" + n, gl.Shininess())));
        gl.SetFront(loader.ReadBool("Front" + n, gl.Front()));
        gl.SetBack(loader.ReadBool("Back" + n, gl.Back()));
    }
}

void TSceneMaterial::SaveToLoader(TResourceLoader& loader) {
    TMainObject::SaveToLoader(loader);
    loader.WriteInteger("Count", GroupCount());
    loader.WriteBool("UseVertexColor", UseVertexColor);
    for (const auto& group : groups_) {
        const TGLMaterial& gl = group->GLMaterial();
        // Index is 0-based, so group 0 is written with suffix 1, matching the keys LoadFromLoader
        // reads.
        const std::string n = IntToStr(group->Index() + 1);
        loader.WriteColor("Ambient" + n, gl.Ambient());
        loader.WriteColor("Diffuse" + n, gl.Diffuse());
        loader.WriteColor("Specular" + n, gl.Specular());
        loader.WriteColor("Emission" + n, gl.Emission());
        loader.WriteColor("VertexColor" + n, group->VertexColor);
        loader.WriteFloat("Shininess" + n, gl.Shininess());
        loader.WriteBool("Front" + n, gl.Front());
        loader.WriteBool("Back" + n, gl.Back());
    }
}

}  // namespace calidor
