// T3DMMeshLoader turns a 3DM file into the drawable groups of a scene mesh:
// it finds or creates the scene materials and textures the file's materials
// name, splits every object's faces into one group per material number,
// shares vertices between corners that agree on position and texture
// coordinate (TVertIndices3DMList), applies the object's transform and the
// turn from the file's Z-up to the scene's Y-up axes, copies the animation
// frames and computes normals.
#pragma once

#include "assets/File3DM.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace calidor {

class TSceneMaterial;
class TSceneMesh;
class TSceneMeshList;
struct TMeshGroup;

// Output vertex numbers for the corners of faces: one bucket of records per
// 3DM vertex, so a corner is compared only with corners of its own vertex.
class TVertIndices3DMList {
public:
    struct Record {
        int32_t Vertex;    // 1-based 3DM vertex
        int32_t Output;    // output vertex number
        int32_t TexCoord;  // 1-based texture coordinate, 0 without
        int32_t Color;     // 1-based colour, 0 without
        float U, V;
    };
    static_assert(sizeof(Record) == 24);

    explicit TVertIndices3DMList(int32_t vertexCount) : buckets_(size_t(std::max(vertexCount, 0))) {}
    // The output number of the first record of the vertex whose texture
    // coordinate number, or else whose (u, v), is the same; a new one when
    // there is none. A vertex outside the object raises Error.
    int32_t FindOrAdd(int32_t vertex, int32_t texCoord, float u, float v, int32_t color);
    int32_t Count() const { return int32_t(records_.size()); }
    const Record& Item(int32_t output) const { return records_.at(size_t(output)); }
    void Clear();

private:
    std::vector<std::vector<int32_t>> buckets_;  // per 3DM vertex: output numbers
    std::vector<Record> records_;                 // by output number
};

class T3DMMeshLoader {
public:
    // Loads the file into the mesh: its materials, textures and groups.
    void LoadMesh(const std::string& fileName, TSceneMesh& mesh);
    // Reads Path + fileName (fileName alone when it has a folder or drive
    // part); true when the file has at least one object.
    bool Load(const std::string& fileName);
    void CreateMaterials(TSceneMeshList* meshList);
    void CreateTextures(TSceneMeshList* meshList, const T3DMMaterialStandard& material);
    void FillSceneMaterial(TSceneMaterial& sceneMaterial, const T3DMMaterialStandard& material);
    void AddMesh(TSceneMesh& mesh, TSceneMeshList* meshList, const T3DMObject& object);
    TMeshGroup& CreateGroup(TSceneMesh& mesh, const T3DMMaterial& material, int subIndex);
    void BuildGroup(TMeshGroup& group, const std::vector<int32_t>& faces, const T3DMObject& object);

    // The texture a material's maps make: the colour file, or with an alpha
    // file the colour file's name with "A" before its extension
    // ("FLAME.jpg" gives "FLAMEA.jpg").
    static std::string TextureNameOf(const std::string& colourFile, const std::string& alphaFile);

    std::string Path = ".\\";
    T3DMFile File;
};

}  // namespace calidor
