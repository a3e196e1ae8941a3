// TGLPrimitive: a vertex-array primitive (vertices, normals, one packed colour
// per vertex, three texture-coordinate sets, optional 16-bit indices) with
// face normals, interpolation between vertex sets, transform and drawing.
// TGLPrimitiveList: the context's primitives.
#pragma once

#include <array>

#include "gl/DArrays.h"
#include "gl/GLApi.h"
#include "gl/GLItems.h"

namespace calidor {

class TGLPrimitiveList;

class TGLPrimitive : public TGLItem {
public:
    explicit TGLPrimitive(TGLPrimitiveList* owner);

    TGLIndexDArray Indices;
    std::array<TGLTextureCoordDArray, 3> TexCoords;
    TGLVectorDArray Normals;
    TGLVectorDArray Vertices;
    TGLColorDArray Colors;
    GLenum Mode = GL_TRIANGLES;

    // Set i, 0..2; otherwise raises "TGLPrimitive.GetTextureCoords error: Index out of bounds".
    TGLTextureCoordDArray& GetTextureCoords(int index);
    // Face normals of `vertices` for the current Mode into `normals`
    // (resized to the vertex count), normalised.
    void CalcNormals(const TGLVectorDArray& vertices, TGLVectorDArray& normals) const;
    void CalcOwnNormals() { CalcNormals(Vertices, Normals); }
    void NormalizeNormals();
    // Vertices := a + t x (b - a) when a and b have equal counts; else nothing.
    void InterpolateVertices(const TGLVectorDArray& a, const TGLVectorDArray& b, float t);
    // The same for Normals, then normalised.
    void InterpolateNormals(const TGLVectorDArray& a, const TGLVectorDArray& b, float t);
    // Every vertex := matrix x (x, y, z, 1).
    void Transform(const TMatrix& matrix);
    // Draws from client arrays in one call (locked when the driver can).
    void Render() const;
};

class TGLPrimitiveList : public TGLItemList {
public:
    explicit TGLPrimitiveList(TCustomOpenGL* openGL) : TGLItemList(openGL, 100000) {}
    ~TGLPrimitiveList() override { Clear(); }
    TGLPrimitive* Add();
    TGLPrimitive* Item(int index) const { return static_cast<TGLPrimitive*>(TGLItemList::Item(index)); }
    void ContextCreated() override;

    bool MultiTextureSupported = false;
    int32_t MaxTextureUnits = 1;
};

}  // namespace calidor
