// The small value types of the OpenGL layer (vector, colour, texture
// coordinate, matrix, packed colour) and the vector and matrix helpers.
// Matrices are 16 floats in OpenGL's column-major order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace calidor {

struct TVector {
    float x = 0, y = 0, z = 0;
    bool operator==(const TVector&) const = default;
};

struct TColor {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const TColor&) const = default;
    const float* data() const { return &r; }
};

struct TTexCoord {
    float u = 0, v = 0;
    bool operator==(const TTexCoord&) const = default;
};

// Red in the lowest byte, then green, blue and alpha.
using TPackedColor = uint32_t;

using TMatrix = std::array<float, 16>;

static_assert(sizeof(TVector) == 12 && sizeof(TColor) == 16 && sizeof(TTexCoord) == 8,
              "vertex data is handed to OpenGL as packed floats");

TVector VectorSet(float x, float y, float z);
TVector VectorNegate(const TVector& v);
TVector VectorSubtract(const TVector& a, const TVector& b);  // a - b
TVector VectorAdd(const TVector& a, const TVector& b);
TVector VectorScale(const TVector& v, float factor);
float VectorDot(const TVector& a, const TVector& b);
TVector VectorCross(const TVector& a, const TVector& b);
float VectorLength(const TVector& v);
float VectorDistance(const TVector& a, const TVector& b);
// Divides by the length; a zero vector is returned unchanged.
TVector VectorNormalize(const TVector& v);

// Element-wise normalisation; zero elements stay as they are.
void NormalizeVectors(TVector* vectors, size_t count);
void NormalizeVectors(const TVector* source, TVector* target, size_t count);
// Every vector := matrix x (x, y, z, 1), keeping x, y, z (no division by w).
void TransformVectors(TVector* vectors, size_t count, const TMatrix& matrix);
TVector TransformVector(const TVector& v, const TMatrix& matrix);
// target[i] := a[i] + t x (b[i] - a[i]).
void InterpolateVectors(const TVector* a, const TVector* b, TVector* target, size_t count, float t);

TMatrix IdentityMatrix();
// Identity with the translation in elements 12, 13, 14.
TMatrix TranslationMatrix(float x, float y, float z);
// Rotation about the X axis by degrees: 5 = cos, 6 = sin, 9 = -sin, 10 = cos.
TMatrix RotationXMatrix(float degrees);
// The product that applies a first, then b (b x a in column-major terms).
TMatrix MatrixMultiply(const TMatrix& a, const TMatrix& b);
// The view matrix of an eye at `position` looking along `direction` with `up`:
// rows s, u, b of the camera basis, times the translation by -position.
TMatrix LookAtMatrix(const TVector& position, const TVector& direction, const TVector& up);

// Each byte / 255.
TColor PackedToColor(TPackedColor packed);
// A 24-bit colour value (red in the low byte): alpha is 1.
TColor RGBToColor(uint32_t rgb);
TPackedColor ColorToPacked(const TColor& color);

}  // namespace calidor
