// The 3DM mesh loader (see MeshLoader3DM.h).
#include "scene/MeshLoader3DM.h"

#include "core/Convert.h"
#include "core/Error.h"
#include "gl/GLMaterials.h"
#include "scene/ResourceLoader.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneMeshes.h"
#include "scene/SceneTextures.h"

#include <limits>
#include <map>

namespace calidor {

namespace {

// Material numbers above this are no sub-materials.
constexpr int32_t kMaxFaceID = 1000;
// Indices are 16 bits wide.
constexpr int32_t kMaxGroupVertices = 65536;

// Every build error carries the object's name as well as the reason, and leaves by an Error
// exception, so a loop that calls this never continues past it.
[[noreturn]] void Fail(const T3DMObject& object, const std::string& reason) {
    throw Error("T3DMMeshLoader.BuildGroup error: " + object.Name + ": " + reason);
}

// A standard material serves every index. A multi-material gives its index-th entry when that
// entry is itself standard. Any other case gives null: an index below zero or past the end, or a
// material of another kind.
const T3DMMaterialStandard* SubMaterial(const T3DMMaterial& material, int index) {
    if (auto* standard = dynamic_cast<const T3DMMaterialStandard*>(&material)) return standard;
    auto* multi = dynamic_cast<const T3DMMaterialMultiSubObject*>(&material);
    if (!multi || index < 0 || index >= multi->SubMaterials.Count()) return nullptr;
    return dynamic_cast<const T3DMMaterialStandard*>(multi->SubMaterials.Item(index));
}

std::string TextureOf(const T3DMMaterialStandard& material) {
    return T3DMMeshLoader::TextureNameOf(material.DiffuseMap, material.OpacityMap);
}

// File colours run 0..255 and GL colours run 0..1, so each channel is divided by 255 after
// scaling; a channel of 255 with scale 0.5 gives 0.5.
TColor Scaled(const T3DMColor& c, float scale, float alpha) {
    return {c.r * scale / 255, c.g * scale / 255, c.b * scale / 255, alpha};
}

// Columns 0..3 are the file's rows 1..4: a point (x, y, z) becomes
// x row1 + y row2 + z row3 + row4.
TMatrix MatrixOf(const std::array<float, 12>& rows) {
    // Element column*4+row takes file value column*3+row, so the three values of each file row
    // fill one column's top three entries. The bottom row stays the identity's (0, 0, 0, 1), and
    // the fourth file row (values 9..11) lands in elements 12..14 as the translation.
    TMatrix m = IdentityMatrix();
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) m[size_t(column * 4 + row)] = rows[size_t(column * 3 + row)];
    return m;
}

void Transform(TGLVectorDArray& vertices, const TMatrix& matrix) {
    // An empty array is skipped before its items are handed to TransformVectors.
    if (vertices.Count() > 0) TransformVectors(vertices.Items(), size_t(vertices.Count()), matrix);
}

}  // namespace

// --- TVertIndices3DMList ---

int32_t TVertIndices3DMList::FindOrAdd(int32_t vertex, int32_t texCoord, float u, float v, int32_t color) {
    // Vertex numbers are 1-based; bucket vertex-1 holds the outputs already made for that vertex.
    if (vertex < 1 || size_t(vertex) > buckets_.size())
        throw Error("TVertIndices3DMList error: Vertex " + IntToStr(vertex) + " of " + IntToStr(int64_t(buckets_.size())));
    std::vector<int32_t>& bucket = buckets_[size_t(vertex - 1)];
    for (int32_t output : bucket) {
        const Record& r = records_[size_t(output)];
        // Colour is not compared. Without texture coordinates every corner passes texCoord 0, so
        // all corners of one vertex get that vertex's first output.
        if (r.TexCoord == texCoord || (r.U == u && r.V == v)) return output;
    }
    // New outputs take the next number, so outputs run densely from 0 in order of first use.
    const int32_t output = Count();
    records_.push_back({vertex, output, texCoord, color, u, v});
    bucket.push_back(output);
    return output;
}

void TVertIndices3DMList::Clear() {
    // The buckets are emptied but kept, so the list still accepts the same vertex range.
    for (auto& bucket : buckets_) bucket.clear();
    records_.clear();
}

// --- T3DMMeshLoader ---

std::string T3DMMeshLoader::TextureNameOf(const std::string& colourFile, const std::string& alphaFile) {
    if (alphaFile.empty()) return colourFile;
    // The stem ends at the first dot and the extension starts at the last: "a.b.jpg" gives
    // "aA.jpg", and "FLAME" with no dot gives "FLAMEA".
    const size_t lastDot = colourFile.rfind('.');
    return colourFile.substr(0, colourFile.find('.')) + "A" +
           (lastDot == std::string::npos ? std::string() : colourFile.substr(lastDot));
}

bool T3DMMeshLoader::Load(const std::string& fileName) {
    File.LoadFromFile(CombinePath(Path, fileName));
    return File.ObjectCount() > 0;
}

void T3DMMeshLoader::LoadMesh(const std::string& fileName, TSceneMesh& mesh) {
    // A file without objects leaves the mesh untouched, its source name included.
    if (!Load(fileName)) return;
    mesh.SetSourceName(fileName);
    TSceneMeshList* list = mesh.MeshList();
    // Materials and textures come first, because AddMesh and CreateGroup look them up by name.
    CreateMaterials(list);
    for (int32_t i = 0; i < File.ObjectCount(); ++i) AddMesh(mesh, list, File.Object(i));
}

void T3DMMeshLoader::CreateMaterials(TSceneMeshList* meshList) {
    // With no mesh list there is no container, so no scene material is created; CreateTextures
    // then returns early as well.
    TResource* container = meshList ? meshList->Materials : nullptr;
    for (int32_t i = 0; i < File.Materials.Count(); ++i) {
        const T3DMMaterial& material = *File.Materials.Item(i);
        TSceneMaterial* created = nullptr;
        if (container && !container->FindItem(material.Name())) {
            auto made = std::make_unique<TSceneMaterial>();
            made->Name = material.Name();
            created = static_cast<TSceneMaterial*>(container->AddItem(std::move(made)));
        }
        // A material that exists (one of the scene file, say) stays as it is.
        if (auto* standard = dynamic_cast<const T3DMMaterialStandard*>(&material)) {
            CreateTextures(meshList, *standard);
            // Only a scene material made here is filled, with one group material per standard
            // material.
            if (created) FillSceneMaterial(*created, *standard);
        } else if (auto* multi = dynamic_cast<const T3DMMaterialMultiSubObject*>(&material)) {
            for (int32_t s = 0; s < multi->SubMaterials.Count(); ++s) {
                auto* sub = dynamic_cast<const T3DMMaterialStandard*>(multi->SubMaterials.Item(s));
                if (!sub) continue;
                CreateTextures(meshList, *sub);
                // Each standard sub-material appends one group material, in sub-material order.
                if (created) FillSceneMaterial(*created, *sub);
            }
        }
    }
}

void T3DMMeshLoader::CreateTextures(TSceneMeshList* meshList, const T3DMMaterialStandard& material) {
    TSceneTextureList* textures = meshList ? meshList->Textures : nullptr;
    const std::string name = TextureOf(material);
    // Textures are keyed by the name's file part, so a texture already present under that name is
    // reused.
    if (!textures || name.empty() || textures->FindItem(FileNamePart(name))) return;
    if (!material.OpacityMap.empty())
        textures->AddAlphaTexture(name, material.DiffuseMap, material.OpacityMap);
    else if (material.Opacity == 99)  // black becomes transparent
        textures->AddSpriteTexture(name, material.DiffuseMap);
    else
        textures->AddTexture(name, material.DiffuseMap);
}

void T3DMMeshLoader::FillSceneMaterial(TSceneMaterial& sceneMaterial, const T3DMMaterialStandard& material) {
    TGLMaterial& gl = sceneMaterial.AddGroupMaterial().GLMaterial();
    // Opacity is a percentage: 50 gives alpha 0.5, while 99 and above give fully opaque.
    const float a = material.Opacity >= 99 ? 1.0f : material.Opacity * 0.01f;
    gl.SetAmbient(Scaled(material.Ambient, 1, a));
    gl.SetDiffuse(Scaled(material.Diffuse, 1, a));
    gl.SetEmission(Scaled(material.SelfIllumColor, 1, a));
    // SpecularLevel is a percentage too: a level of 50 halves every specular channel.
    gl.SetSpecular(Scaled(material.Specular, material.SpecularLevel * 0.01f, a));
    // A glossiness of 25 gives a shininess of 25 * 0.128 * 7 = 22.4.
    gl.SetShininess(material.Glossiness * 0.128f * 7);
    gl.SetFront(true);
    gl.SetBack(material.TwoSided);
}

void T3DMMeshLoader::AddMesh(TSceneMesh& mesh, TSceneMeshList* meshList, const T3DMObject& object) {
    TResource* container = meshList ? meshList->Materials : nullptr;
    // The scene material may be missing; its group count n then stays 0.
    mesh.Material = container ? dynamic_cast<TSceneMaterial*>(container->FindItem(object.MaterialName)) : nullptr;
    const int n = mesh.Material ? mesh.Material->GroupCount() : 0;
    const T3DMMaterial* material = File.Materials.FindByName(object.MaterialName);
    if (!material)
        throw Error("T3DMMeshLoader.AddMesh error: " + object.Name + " names material \"" + object.MaterialName +
                    "\", which the file does not have");
    // Groups in the order their numbers are first met, each with its faces.
    std::vector<std::pair<TMeshGroup*, std::vector<int32_t>>> groups;
    std::map<int32_t, size_t> groupOfID;
    for (int32_t f = 0; f < int32_t(object.VertexFaces.size()); ++f) {
        // A face the file gave no number has the first sub-material.
        const int32_t id = size_t(f) < object.MaterialIDs.size() ? object.MaterialIDs[size_t(f)] : 1;
        if (id > kMaxFaceID) throw Error("T3DMMeshLoader.AddMesh: FaceID>1000");
        // The first face with a given number creates its group; later faces of that number only
        // add their index.
        auto [at, first] = groupOfID.try_emplace(id, groups.size());
        // The sub-index is clamped to the last group material: id 3 with n = 2 gives 1. With n = 0
        // it is -1, which SubMaterial accepts only for a standard material.
        if (first) groups.emplace_back(&CreateGroup(mesh, *material, std::min(id - 1, n - 1)), std::vector<int32_t>());
        groups[at->second].second.push_back(f);
    }
    // Groups are built only once every face is assigned, so each group sees its whole face list.
    for (auto& [group, faces] : groups) BuildGroup(*group, faces, object);
    // The mesh list is flagged once any group of this mesh was put among the alpha groups.
    if (!mesh.AlphaGroups.Empty() && meshList) meshList->Alpha = true;
}

TMeshGroup& T3DMMeshLoader::CreateGroup(TSceneMesh& mesh, const T3DMMaterial& material, int subIndex) {
    TSceneTexture* texture = nullptr;
    const T3DMMaterialStandard* standard = SubMaterial(material, subIndex);
    TSceneMeshList* list = mesh.MeshList();
    if (standard && list && list->Textures)
        texture = dynamic_cast<TSceneTexture*>(list->Textures->FindItem(FileNamePart(TextureOf(*standard))));
    return mesh.AddGroup(0, subIndex, texture);
}

void T3DMMeshLoader::BuildGroup(TMeshGroup& group, const std::vector<int32_t>& faces, const T3DMObject& object) {
    TGLPrimitive& p = *group.Primitive;
    // The count is clamped to the int32_t range so that it fits the vertex numbers FindOrAdd
    // checks.
    const int32_t vertexCount = int32_t(std::min<size_t>(object.Vertices.size(), std::numeric_limits<int32_t>::max()));
    // Each group numbers its own outputs from 0, because indices are local to the group's
    // primitive.
    TVertIndices3DMList outputs(vertexCount);
    // Each face contributes three indices; k walks through them in face order.
    p.Indices.SetCount(int32_t(faces.size() * 3));
    int32_t k = 0;
    for (int32_t f : faces) {
        for (int c = 0; c < 3; ++c, ++k) {
            const int32_t vertex = object.VertexFaces[size_t(f)][size_t(c)];
            if (vertex < 1 || vertex > vertexCount)
                Fail(object, "face " + IntToStr(f) + " names vertex " + IntToStr(vertex) + " of " + IntToStr(vertexCount));
            const int32_t colour =
                object.HasColors && size_t(f) < object.ColorFaces.size() ? object.ColorFaces[size_t(f)][size_t(c)] : 0;
            int32_t output = 0;
            if (object.HasTextureCoords) {
                if (size_t(f) >= object.TextureCoordFaces.size()) Fail(object, "face " + IntToStr(f) + " has no texture face");
                const int32_t t = object.TextureCoordFaces[size_t(f)][size_t(c)];
                if (t < 1 || size_t(t) > object.TextureCoords.size())
                    Fail(object, "face " + IntToStr(f) + " names texture coordinate " + IntToStr(t));
                const TTexCoord& uv = object.TextureCoords[size_t(t - 1)];
                // The file's texture coordinate number t is what makes corners that share a
                // position still split into separate outputs.
                output = outputs.FindOrAdd(vertex, t, uv.u, uv.v, colour);
            } else {
                output = outputs.FindOrAdd(vertex, 0, 0, 0, colour);
            }
            // The check comes before the 16-bit store; output 65536 would wrap to 0.
            if (output >= kMaxGroupVertices) Fail(object, "more than 65536 vertices in one group");
            p.Indices[k] = uint16_t(output);
        }
    }

    const int32_t v = outputs.Count();
    p.Vertices.SetCount(v);
    if (object.HasTextureCoords) p.TexCoords[0].SetCount(v);
    for (int32_t i = 0; i < v; ++i) {
        const TVertIndices3DMList::Record& record = outputs.Item(i);
        // Each output takes the position of the 3DM vertex it was made from, and its coordinates
        // come from the record's texture number.
        p.Vertices[i] = object.Vertices[size_t(record.Vertex - 1)];
        if (object.HasTextureCoords) p.TexCoords[0][i] = object.TextureCoords[size_t(record.TexCoord - 1)];
    }

    for (int32_t i = 0; i < object.Frames.Count(); ++i) {
        const std::vector<TVector>& frame = object.Frames.Frame(i);
        // A frame shorter than the object's vertex list would be indexed past its end below.
        if (frame.size() < object.Vertices.size())
            Fail(object, "frame " + IntToStr(i) + " has " + IntToStr(int64_t(frame.size())) + " of " +
                             IntToStr(vertexCount) + " vertices");
        // A vertex frame and an empty normal frame are added as a pair, so index i of one matches
        // index i of the other; CalcNormals fills the normal frame.
        auto& vertices = *group.VertexFrames.emplace_back(std::make_unique<TGLVectorDArray>());
        group.NormalFrames.push_back(std::make_unique<TGLVectorDArray>());
        vertices.SetCount(v);
        // Frame positions are reordered by output number, the same order as p.Vertices.
        for (int32_t j = 0; j < v; ++j) vertices[j] = frame[size_t(outputs.Item(j).Vertex - 1)];
    }

    if (object.HasTransform) {
        // The object's transform, then the turn of the file's Z-up axes into
        // the scene's Y-up ones: (x, y, z) ends at (x, z, -y).
        const TMatrix matrix = MatrixMultiply(MatrixOf(object.Matrix), RotationXMatrix(270));
        // The base vertices and every frame get the same matrix, so the animation stays in the
        // space of the base mesh.
        Transform(p.Vertices, matrix);
        for (auto& frame : group.VertexFrames) Transform(*frame, matrix);
    }

    // Static groups take normals from their own vertices; animated groups get one normal set per
    // frame.
    if (group.VertexFrames.empty()) {
        p.CalcOwnNormals();
    } else {
        for (size_t i = 0; i < group.VertexFrames.size(); ++i) p.CalcNormals(*group.VertexFrames[i], *group.NormalFrames[i]);
    }
}

}  // namespace calidor
