// Building 3DM objects (see MeshBuilder.h).
#include "MeshBuilder.h"

#include <cmath>
#include <utility>
#include <vector>

namespace calidor::artgen {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
Vec3 operator*(Vec3 a, float k) { return {a.X * k, a.Y * k, a.Z * k}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X}; }
float Dot(Vec3 a, Vec3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
Vec3 Normalised(Vec3 v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0 ? v * (1.0f / length) : v;
}

Material3dm TexturedMaterial(std::string name, std::string map, float ambient, float diffuse, float selfIllum) {
    Material3dm material;
    material.Name = std::move(name);
    material.DiffuseMap = std::move(map);
    material.Ambient = {ambient, ambient, ambient};
    material.Diffuse = {diffuse, diffuse, diffuse};
    material.SelfIllum = {selfIllum, selfIllum, selfIllum};
    return material;
}

MeshBuilder::MeshBuilder(std::string name, std::string materialName) {
    FObject.Name = std::move(name);
    FObject.MaterialName = std::move(materialName);
}

// Returns the new count, so indices start at 1, as the file's faces expect. The position and its
// texture coordinate share that index, which is why Triangle writes the same triple into both face
// lists.
int32_t MeshBuilder::Vertex(Vec3 position, Vec2 uv) {
    FObject.Vertices.push_back(position);
    FObject.TexCoords.push_back(uv);
    return int32_t(FObject.Vertices.size());
}

void MeshBuilder::Triangle(int32_t a, int32_t b, int32_t c, Vec3 facing) {
    const Vec3 pa = Position(a);
    // If the winding's normal points away from facing, swapping b and c turns the triangle round.
    // The stored order then always winds counter-clockwise as seen from the facing side.
    if (Dot(Cross(Position(b) - pa, Position(c) - pa), facing) < 0) std::swap(b, c);
    FObject.VertexFaces.push_back({a, b, c});
    FObject.TexFaces.push_back({a, b, c});
}

// Splits the quad along its a–c diagonal.
void MeshBuilder::Quad(int32_t a, int32_t b, int32_t c, int32_t d, Vec3 facing) {
    Triangle(a, b, c, facing);
    Triangle(a, c, d, facing);
}

// Lays a bilinear grid of (nu + 1) × (nv + 1) vertices across the four corners and takes each
// texture coordinate from its point. For example, nu = 8 and nv = 12 gives 117 vertices and 96
// quads, which make 192 triangles. Corners shared with another patch are duplicated, not merged.
void MeshBuilder::Patch(Vec3 p00, Vec3 p10, Vec3 p11, Vec3 p01, int nu, int nv, Vec3 facing, const UvOf& uv) {
    std::vector<int32_t> index;
    for (int j = 0; j <= nv; ++j) {
        const float t = float(j) / float(nv);
        const Vec3 left = p00 + (p01 - p00) * t, right = p10 + (p11 - p10) * t;
        for (int i = 0; i <= nu; ++i) {
            const Vec3 p = left + (right - left) * (float(i) / float(nu));
            index.push_back(Vertex(p, uv(p)));
        }
    }
    const int row = nu + 1;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            Quad(index[j * row + i], index[j * row + i + 1], index[(j + 1) * row + i + 1], index[(j + 1) * row + i],
                 facing);
}

Object3dm MeshBuilder::Take() {
    Object3dm object = std::move(FObject);
    // Scene (x, y, z) is file (x, -z, y): the reader's quarter turn about X
    // takes file (x, y, z) to scene (x, z, -y).
    for (Vec3& v : object.Vertices) v = {v.X, -v.Z, v.Y};
    // Resets the builder after the move, so the builder starts empty if it is used again.
    FObject = Object3dm{};
    return object;
}

}  // namespace calidor::artgen
