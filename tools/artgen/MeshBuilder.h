// Building a 3DM object in the scene's own axes (Y up, Z towards the viewer):
// vertices with their texture coordinates, triangles, and subdivided flat
// patches (fine enough for the fixed-function per-vertex lighting to show the
// fire's light falling off across a wall).
#pragma once

#include <functional>
#include <string>

#include "File3dmWriter.h"

namespace calidor::artgen {

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float k);
Vec3 Cross(Vec3 a, Vec3 b);
float Dot(Vec3 a, Vec3 b);
Vec3 Normalised(Vec3 v);

// A material that shows its texture lit: grey ambient and diffuse colours
// (0..255, multiplied with the texture), an optional glow of its own.
Material3dm TexturedMaterial(std::string name, std::string map, float ambient, float diffuse, float selfIllum = 0);

// Texture coordinates of a point of a patch.
using UvOf = std::function<Vec2(Vec3 point)>;

class MeshBuilder {
public:
    MeshBuilder(std::string name, std::string materialName);

    // A vertex at a scene position with its own texture coordinate; the
    // 1-based number that faces use.
    int32_t Vertex(Vec3 position, Vec2 uv);
    // A triangle whose front is on the side `facing` points to (its corners
    // are put in counter-clockwise order seen from there).
    void Triangle(int32_t a, int32_t b, int32_t c, Vec3 facing);
    // The quad a, b, c, d (corners in order round it) as two triangles facing `facing`.
    void Quad(int32_t a, int32_t b, int32_t c, int32_t d, Vec3 facing);
    // The four-sided patch p00, p10, p11, p01 (corners in order round it),
    // facing `facing`, cut into nu x nv quads by bilinear interpolation.
    void Patch(Vec3 p00, Vec3 p10, Vec3 p11, Vec3 p01, int nu, int nv, Vec3 facing, const UvOf& uv);
    Vec3 Position(int32_t vertex) const { return FObject.Vertices[size_t(vertex - 1)]; }

    // The object with its vertices turned into the file's Z-up axes (the
    // reader turns them back).
    Object3dm Take();

private:
    Object3dm FObject;
};

}  // namespace calidor::artgen
