// The 3DM writer (see File3dmWriter.h).
#include "File3dmWriter.h"

#include <cstdio>
#include <stdexcept>

namespace calidor::artgen {

namespace {

// A number as the file writes it: at most four decimals, no trailing zeros.
std::string Number3dm(float v) {
    char text[48];
    // The value is rounded to four decimals, then trailing zeros and a bare point are stripped.
    // For example, 1.5f prints as "1.5000" and becomes "1.5", and 2.0f becomes "2.".
    std::snprintf(text, sizeof text, "%.4f", double(v));
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative value such as -0.00001 prints as "-0.0000", which strips to "-0", so it is
    // written as "0".
    if (s == "-0") s = "0";
    return s;
}

// Collects the whole file in memory, one newline-terminated line per call.
class Text {
public:
    void Line(const std::string& line) { FOut += line + "\n"; }
    // A section header is "#name count", where count is the number of lines that follow it in that
    // section.
    void Section(const char* name, size_t count) { Line(std::string("#") + name + " " + std::to_string(count)); }
    std::vector<uint8_t> Bytes() const { return {FOut.begin(), FOut.end()}; }

private:
    std::string FOut;
};

std::string Vector(float x, float y, float z) {
    return "[" + Number3dm(x) + "," + Number3dm(y) + "," + Number3dm(z) + "]";
}

// Indices are written unchanged, so callers must already pass them 1-based.
std::string Indices(const Triple& t) {
    return "[" + std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) + "]";
}

std::string Colour(const Vec3& c) {
    return "(color " + Number3dm(c.X) + " " + Number3dm(c.Y) + " " + Number3dm(c.Z) + ")";
}

std::string Map(const std::string& name) { return name.empty() ? "undefined" : name; }

void WriteMaterial(Text& out, const Material3dm& m) {
    // The 17 matches the seventeen lines written below, so adding or removing a line here means
    // changing this count.
    out.Section("MaterialStandard", 17);
    out.Line("Name " + m.Name);
    out.Line("ShaderType 1 Blinn");
    out.Line("Faceted False");
    out.Line("WireSize 1");
    out.Line(std::string("TwoSided ") + (m.TwoSided ? "True" : "False"));
    out.Line("OpacityType 0");
    out.Line("Opacity " + Number3dm(m.Opacity));
    out.Line("selfIllumColor " + Colour(m.SelfIllum));
    out.Line("Ambient " + Colour(m.Ambient));
    out.Line("Diffuse " + Colour(m.Diffuse));
    out.Line("Specular " + Colour(m.Specular));
    out.Line("SpecularLevel " + Number3dm(m.SpecularLevel));
    out.Line("Glossiness " + Number3dm(m.Glossiness));
    out.Line("DiffuseMap " + Map(m.DiffuseMap));
    out.Line("OpacityMap " + Map(m.OpacityMap));
    out.Line("BumpMap undefined");
    out.Line("ReflectionMap undefined");
}

void WriteObject(Text& out, const Object3dm& o) {
    // The check throws before any of this object is written. Write3dm then returns nothing at all,
    // even if earlier objects were already written.
    if (o.TexFaces.size() != o.VertexFaces.size() || (!o.Normals.empty() && o.Normals.size() != o.Vertices.size()))
        throw std::runtime_error("3DM object " + o.Name + " has mismatched lists");
    out.Section("Object", 1);
    out.Line("Name " + o.Name);
    const auto& m = o.Matrix;
    // As a modelling tool exports it: only the last line's matrix counts.
    out.Section("Transform", 4);
    // Position comes from the translation row. Rotation and Scale are always identity, whatever
    // the matrix holds.
    out.Line("Position " + Vector(m[9], m[10], m[11]));
    out.Line("Rotation (quat 0 0 0 1)");
    out.Line("Scale (matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0])");
    out.Line("Matrix (matrix3 " + Vector(m[0], m[1], m[2]) + " " + Vector(m[3], m[4], m[5]) + " " + Vector(m[6], m[7], m[8]) +
             " " + Vector(m[9], m[10], m[11]) + ")");
    out.Section("Vertices", o.Vertices.size());
    for (const Vec3& v : o.Vertices) out.Line(Vector(v.X, v.Y, v.Z));
    out.Section("VertexFaces", o.VertexFaces.size());
    for (const Triple& f : o.VertexFaces) out.Line(Indices(f));
    out.Section("Material", 1);
    out.Line("Name " + o.MaterialName);
    out.Section("FaceMatID", o.VertexFaces.size());
    // Each face gets ID 1, which refers to the single material named just above.
    for (size_t i = 0; i < o.VertexFaces.size(); ++i) out.Line("1");
    if (!o.Normals.empty()) {
        out.Section("Normals", o.Normals.size());
        for (const Vec3& n : o.Normals) out.Line(Vector(n.X, n.Y, n.Z));
    }
    out.Section("TextureCoords", o.TexCoords.size());
    // Each texture coordinate goes out as a three-component vector with a zero third component.
    for (const Vec2& t : o.TexCoords) out.Line(Vector(t.U, t.V, 0));
    out.Section("TextureCoordFaces", o.TexFaces.size());
    for (const Triple& f : o.TexFaces) out.Line(Indices(f));
}

}  // namespace

std::vector<uint8_t> Write3dm(const std::vector<Material3dm>& materials, const std::vector<Object3dm>& objects) {
    Text out;
    // The order is header, material count, every material, then every object.
    out.Section("Header", 1);
    out.Line("Version 1");
    out.Section("MaterialCount", 1);
    out.Line("Count " + std::to_string(materials.size()));
    for (const Material3dm& m : materials) WriteMaterial(out, m);
    for (const Object3dm& o : objects) WriteObject(out, o);
    return out.Bytes();
}

}  // namespace calidor::artgen
