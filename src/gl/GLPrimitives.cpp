// TGLPrimitive: face normals, interpolation, transform and client-array
// drawing; TGLPrimitiveList.
#include "gl/GLPrimitives.h"

#include "core/Error.h"
#include "gl/CustomOpenGL.h"

namespace calidor {

namespace {

// The cross product is left unnormalised, so its length is twice the triangle's area and larger
// faces weigh more when normals are summed at shared vertices before CalcNormals normalises them.
TVector FaceNormal(const TVector& a, const TVector& b, const TVector& c) {
    return VectorCross(VectorSubtract(b, a), VectorSubtract(c, a));
}

}  // namespace

TGLPrimitive::TGLPrimitive(TGLPrimitiveList* owner) : TGLItem(owner) {}

TGLTextureCoordDArray& TGLPrimitive::GetTextureCoords(int index) {
    if (index < 0 || index > 2) throw Error("TGLPrimitive.GetTextureCoords error: Index out of bounds");
    return TexCoords[static_cast<size_t>(index)];
}

void TGLPrimitive::CalcNormals(const TGLVectorDArray& vertices, TGLVectorDArray& normals) const {
    const int32_t count = vertices.Count();
    normals.SetCount(count);
    normals.Clear();
    const TVector* v = vertices.Items();
    TVector* n = normals.Items();
    const bool indexed = Indices.Count() > 0;
    // Indexed triangles add each face normal to all three of their vertices, giving smooth shared
    // normals; e.g. indices 0,1,2,2,1,3 leave vertices 1 and 2 with the sum of both faces.
    // Trailing indices short of a full triangle are skipped.
    if (Mode == GL_TRIANGLES && indexed) {
        const uint16_t* index = Indices.Items();
        for (int32_t i = 0; i + 2 < Indices.Count(); i += 3) {
            const uint16_t a = index[i], b = index[i + 1], c = index[i + 2];
            // An index past the vertices would write outside the normals.
            if (a >= count || b >= count || c >= count) continue;
            const TVector normal = FaceNormal(v[a], v[b], v[c]);
            n[a] = VectorAdd(n[a], normal);
            n[b] = VectorAdd(n[b], normal);
            n[c] = VectorAdd(n[c], normal);
        }
    } else if (Mode == GL_TRIANGLES) {
        // Unindexed triangles and quads give every corner the same flat normal; quads take it from
        // their first three corners. Indexed quads and every other mode get no face normals here.
        for (int32_t i = 0; i + 2 < count; i += 3) n[i] = n[i + 1] = n[i + 2] = FaceNormal(v[i], v[i + 1], v[i + 2]);
    } else if (Mode == GL_QUADS && !indexed) {
        for (int32_t i = 0; i + 3 < count; i += 4)
            n[i] = n[i + 1] = n[i + 2] = n[i + 3] = FaceNormal(v[i], v[i + 1], v[i + 2]);
    }
    if (count > 0) NormalizeVectors(n, static_cast<size_t>(count));
}

void TGLPrimitive::NormalizeNormals() {
    if (Normals.Count() > 0) NormalizeVectors(Normals.Items(), static_cast<size_t>(Normals.Count()));
}

namespace {
void Interpolate(TGLVectorDArray& target, const TGLVectorDArray& a, const TGLVectorDArray& b, float t) {
    // Unequal counts leave the target untouched, its size included.
    if (a.Count() != b.Count()) return;
    target.SetCount(a.Count());
    if (a.Count() > 0) InterpolateVectors(a.Items(), b.Items(), target.Items(), static_cast<size_t>(a.Count()), t);
}
}  // namespace

void TGLPrimitive::InterpolateVertices(const TGLVectorDArray& a, const TGLVectorDArray& b, float t) {
    Interpolate(Vertices, a, b, t);
}

void TGLPrimitive::InterpolateNormals(const TGLVectorDArray& a, const TGLVectorDArray& b, float t) {
    // Returning here also skips the normalisation, so Normals stays exactly as it was.
    if (a.Count() != b.Count()) return;
    Interpolate(Normals, a, b, t);
    NormalizeNormals();
}

void TGLPrimitive::Transform(const TMatrix& matrix) {
    if (Vertices.Count() > 0) TransformVectors(Vertices.Items(), static_cast<size_t>(Vertices.Count()), matrix);
}

void TGLPrimitive::Render() const {
    const int32_t count = Vertices.Count();
    if (count == 0) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(TVector), Vertices.Data());

    // A per-vertex array is used only when its count equals the vertex count; a single colour
    // becomes the current colour, and any other count disables the array and leaves the current
    // colour as it was. Normals below follow the same rule.
    if (Colors.Count() == count) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TPackedColor), Colors.Data());
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        if (Colors.Count() == 1) glColor4ubv(static_cast<const GLubyte*>(Colors.Data()));
    }

    if (Normals.Count() == count) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, sizeof(TVector), Normals.Data());
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
        if (Normals.Count() == 1) glNormal3fv(&Normals.Items()[0].x);
    }

    const TGLTextureCoordDArray& coords = TexCoords[0];
    if (coords.Count() == 0) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    } else if (coords.Count() == count) {
        glTexCoordPointer(2, GL_FLOAT, sizeof(TTexCoord), coords.Data());
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // Any other count leaves the texture-coordinate array as it was.

    const GLEntryPoints& gl = CurrentGL();
    // The lock covers all vertices even for an indexed draw, and is taken only when the driver
    // supplied the entry points.
    if (gl.glLockArraysEXT) glLockArraysEXT(0, count);
    // Indices are 16-bit, so an indexed primitive can address at most 65536 vertices.
    if (Indices.Count() == 0)
        glDrawArrays(Mode, 0, count);
    else
        glDrawElements(Mode, Indices.Count(), GL_UNSIGNED_SHORT, Indices.Data());
    if (gl.glUnlockArraysEXT) glUnlockArraysEXT();
}

TGLPrimitive* TGLPrimitiveList::Add() { return Adopt(std::make_unique<TGLPrimitive>(this)); }

void TGLPrimitiveList::ContextCreated() {
    // MaxTextureUnits stays 1 when the extension is absent.
    MultiTextureSupported = GLExtensionSupported("GL_ARB_multitexture");
    MaxTextureUnits = 1;
    if (MultiTextureSupported) {
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        MaxTextureUnits = units;
    }
}

}  // namespace calidor
