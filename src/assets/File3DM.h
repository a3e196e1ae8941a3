// The 3DM mesh format: line-oriented text in sections that each start with a
// "#" header line giving the section's name and the number of lines that
// follow. T3DMFile reads a file into objects (vertices, faces, texture
// coordinates, colours, normals, a transform, per-face material numbers,
// vertex-animation frames) and materials (standard and multi/sub-object).
#pragma once

#include "gl/VectorMath.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace calidor {

class T3DMMaterialList;

// A colour on the 0-255 scale.
struct T3DMColor {
    float r = 0, g = 0, b = 0;
    bool operator==(const T3DMColor&) const = default;
};
// Three 1-based indices.
using T3DMFace = std::array<int32_t, 3>;

// One vertex list per animation frame.
class T3DMVertexFrameList {
public:
    // Grows with empty frames or drops the frames from n on.
    void SetCount(int32_t n);
    int32_t Count() const { return int32_t(frames_.size()); }
    std::vector<TVector>& Frame(int32_t index) { return frames_.at(size_t(index)); }
    const std::vector<TVector>& Frame(int32_t index) const { return frames_.at(size_t(index)); }

    bool Loop = false;

private:
    std::vector<std::vector<TVector>> frames_;
};

class T3DMObject {
public:
    std::vector<TVector> Vertices;
    std::vector<TVector> Normals;
    std::vector<T3DMColor> Colors;
    std::vector<TTexCoord> TextureCoords;
    std::vector<T3DMFace> VertexFaces, ColorFaces, TextureCoordFaces;
    std::string Name;
    bool HasNormals = false, HasTextureCoords = false, HasColors = false, HasTransform = false;
    // Four rows of three, as the file's matrix text lists them.
    std::array<float, 12> Matrix{};
    std::string MaterialName;
    std::vector<int32_t> MaterialIDs;  // one per face, 1-based sub-material numbers
    T3DMVertexFrameList Frames;

    // By 1-based number, as faces name them; a number outside the list
    // raises Error.
    const TVector& Vertex(int32_t number) const;
    const TTexCoord& TextureCoord(int32_t number) const;
    // By 0-based face number.
    const T3DMFace& Face(int32_t index) const;
    int32_t MaterialID(int32_t face) const;
};

class T3DMMaterial {
public:
    virtual ~T3DMMaterial();
    T3DMMaterial() = default;
    T3DMMaterial(const T3DMMaterial&) = delete;
    T3DMMaterial& operator=(const T3DMMaterial&) = delete;

    const std::string& Name() const { return name_; }
    // Re-files the material in its list under the new name.
    void SetName(std::string name);
    T3DMMaterialList* Owner() const { return owner_; }

private:
    friend class T3DMMaterialList;
    std::string name_;
    T3DMMaterialList* owner_ = nullptr;
};

class T3DMMaterialStandard : public T3DMMaterial {
public:
    bool Faceted = false, TwoSided = false;
    int32_t ShaderType = 0, OpacityType = 0, WireSize = 0;
    float Glossiness = 0, SpecularLevel = 0, Opacity = 0;  // Opacity in percent
    std::string DiffuseMap, ReflectionMap, OpacityMap, BumpMap;  // empty: no map
    T3DMColor Ambient, Diffuse, SelfIllumColor, Specular;
};

// The materials in order of addition, found by name without regard to case.
// A material destroyed any way leaves its list.
class T3DMMaterialList {
public:
    T3DMMaterialList() = default;
    ~T3DMMaterialList();
    T3DMMaterialList(const T3DMMaterialList&) = delete;
    T3DMMaterialList& operator=(const T3DMMaterialList&) = delete;

    // Takes the material; null raises "T3DMMaterialList error: Add a NIL Material".
    T3DMMaterial* Add(std::unique_ptr<T3DMMaterial> material);
    int32_t Count() const { return int32_t(items_.size()); }
    T3DMMaterial* Item(int32_t index) const { return items_.at(size_t(index)).get(); }
    T3DMMaterial* FindByName(std::string_view name) const;
    void Clear();

private:
    friend class T3DMMaterial;
    void Unfile(const T3DMMaterial* material);
    void File(T3DMMaterial* material);
    void Detach(T3DMMaterial* material);

    std::vector<std::unique_ptr<T3DMMaterial>> items_;
    std::vector<T3DMMaterial*> byName_;  // sorted by name, ignoring case
};

class T3DMMaterialMultiSubObject : public T3DMMaterial {
public:
    T3DMMaterialList SubMaterials;
};

class T3DMFile {
public:
    // Clears the model and reads the file: through the scene-file reader
    // with UseResourceReader (a file it lacks reads as empty), else from disk
    // (a missing file raises "T3DMFile.LoadFromFile error: Cannot open file ...").
    void LoadFromFile(const std::string& fileName);
    // Clears the model and parses the text. Lines running out inside a
    // section end the load quietly with what was read; anything else that
    // is wrong raises Error.
    void LoadFromText(std::string_view text);
    void Clear();

    int32_t ObjectCount() const { return int32_t(objects_.size()); }
    T3DMObject& Object(int32_t index) const { return *objects_.at(size_t(index)); }

    int32_t Version = 0;
    T3DMMaterialList Materials;
    bool UseResourceReader = false;

private:
    friend class T3DMParser;
    std::vector<std::unique_ptr<T3DMObject>> objects_;
};

}  // namespace calidor
