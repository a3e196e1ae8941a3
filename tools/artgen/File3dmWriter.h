// Writing ASCII 3DM mesh files: standard materials and objects with vertices,
// faces, texture coordinates, a transform and (optionally) normals, in the
// sections and value forms that the program's 3DM reader takes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace calidor::artgen {

struct Vec3 {
    float X = 0, Y = 0, Z = 0;
};
struct Vec2 {
    float U = 0, V = 0;
};
using Triple = std::array<int32_t, 3>;  // 1-based indices

struct Material3dm {
    std::string Name;
    Vec3 Ambient, Diffuse, Specular, SelfIllum;  // colours on the 0..255 scale
    float SpecularLevel = 0, Glossiness = 10, Opacity = 100;
    bool TwoSided = false;
    std::string DiffuseMap, OpacityMap;  // empty: "undefined"
};

struct Object3dm {
    std::string Name, MaterialName;
    // The transform's four rows (x, y and z axes, then the translation).
    std::array<float, 12> Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::vector<Vec3> Vertices;  // file axes: Z is up
    std::vector<Vec3> Normals;   // none, or one per vertex
    std::vector<Vec2> TexCoords;
    std::vector<Triple> VertexFaces, TexFaces;  // one texture face per vertex face
};

// The text of the file, as bytes. Every face uses the object's one material.
std::vector<uint8_t> Write3dm(const std::vector<Material3dm>& materials, const std::vector<Object3dm>& objects);

}  // namespace calidor::artgen
