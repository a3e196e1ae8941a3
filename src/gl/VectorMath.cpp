// Vector and matrix helpers on three floats and column-major 4 x 4 matrices.
#include "gl/VectorMath.h"

#include <cmath>
#include <numbers>

namespace calidor {

TVector VectorSet(float x, float y, float z) { return {x, y, z}; }
TVector VectorNegate(const TVector& v) { return {-v.x, -v.y, -v.z}; }
TVector VectorSubtract(const TVector& a, const TVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVector VectorAdd(const TVector& a, const TVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TVector VectorScale(const TVector& v, float factor) { return {v.x * factor, v.y * factor, v.z * factor}; }
float VectorDot(const TVector& a, const TVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TVector VectorCross(const TVector& a, const TVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float VectorLength(const TVector& v) { return std::sqrt(VectorDot(v, v)); }
float VectorDistance(const TVector& a, const TVector& b) { return VectorLength(VectorSubtract(a, b)); }

TVector VectorNormalize(const TVector& v) {
    const float length = VectorLength(v);
    // Only an exact zero length is caught; returning the vector as is avoids dividing by zero.
    if (length == 0) return v;
    return VectorScale(v, 1.0f / length);
}

// This works in place because each element is read once before it is written, and no other element
// is read.
void NormalizeVectors(TVector* vectors, size_t count) { NormalizeVectors(vectors, vectors, count); }

void NormalizeVectors(const TVector* source, TVector* target, size_t count) {
    for (size_t i = 0; i < count; ++i) target[i] = VectorNormalize(source[i]);
}

TVector TransformVector(const TVector& v, const TMatrix& m) {
    // Elements 12, 13 and 14 add the translation, as if w were 1. For example,
    // TranslationMatrix(1, 2, 3) maps (0, 0, 0) to (1, 2, 3).
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]};
}

void TransformVectors(TVector* vectors, size_t count, const TMatrix& matrix) {
    for (size_t i = 0; i < count; ++i) vectors[i] = TransformVector(vectors[i], matrix);
}

void InterpolateVectors(const TVector* a, const TVector* b, TVector* target, size_t count, float t) {
    // t = 0 gives a and t = 1 gives b; values outside 0..1 extrapolate along the same line.
    for (size_t i = 0; i < count; ++i)
        target[i] = {a[i].x + t * (b[i].x - a[i].x), a[i].y + t * (b[i].y - a[i].y), a[i].z + t * (b[i].z - a[i].z)};
}

TMatrix IdentityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

TMatrix TranslationMatrix(float x, float y, float z) {
    TMatrix m = IdentityMatrix();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

TMatrix RotationXMatrix(float degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
    TMatrix m = IdentityMatrix();
    // Column 1 becomes (0, c, s), the image of the y axis. At 90 degrees, (0, 1, 0) transforms to
    // (0, 0, 1), turning y towards z.
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
    return m;
}

TMatrix MatrixMultiply(const TMatrix& a, const TMatrix& b) {
    // Column-major: result = b x a, so that a is applied first.
    TMatrix r{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // Entry (row, column) is the sum over k of b(row, k) x a(k, column), which is b x a,
            // so a acts on a vector first.
            for (int k = 0; k < 4; ++k) sum += b[k * 4 + row] * a[column * 4 + k];
            r[column * 4 + row] = sum;
        }
    return r;
}

TMatrix LookAtMatrix(const TVector& position, const TVector& direction, const TVector& up) {
    // The camera looks along -b. The right axis s comes from up x b, and u is rebuilt from b and
    // s, so the basis is orthonormal even when up is not perpendicular to direction.
    const TVector b = VectorNormalize(VectorNegate(direction));
    const TVector s = VectorNormalize(VectorCross(up, b));
    const TVector u = VectorNormalize(VectorCross(b, s));
    // Rows s, u, b in column-major storage.
    const TMatrix rotation{s.x, u.x, b.x, 0, s.y, u.y, b.y, 0, s.z, u.z, b.z, 0, 0, 0, 0, 1};
    // The eye is first moved to the origin, then rotated into camera axes. With the viewport
    // defaults (eye at 0, direction (0, 0, -1), up (0, 1, 0)), b = (0, 0, 1), s = (1, 0, 0) and u
    // = (0, 1, 0), so the result is the identity.
    return MatrixMultiply(TranslationMatrix(-position.x, -position.y, -position.z), rotation);
}

TColor PackedToColor(TPackedColor p) {
    // For example, 0x80FF0000 gives r = 0, g = 0, b = 1 and an alpha of about 0.502.
    return {(p & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, ((p >> 16) & 0xFF) / 255.0f, ((p >> 24) & 0xFF) / 255.0f};
}

TColor RGBToColor(uint32_t rgb) {
    TColor c = PackedToColor(rgb);
    // Alpha is set to 1 whatever the top byte of `rgb` holds.
    c.a = 1.0f;
    return c;
}

TPackedColor ColorToPacked(const TColor& color) {
    auto byte = [](float f) -> uint32_t {
        // Each channel is clamped to 0..1 and then rounded, so 0.5 becomes 128 (from 127.5) and
        // 1.2 becomes 255.
        const float clamped = f < 0 ? 0 : (f > 1 ? 1 : f);
        return static_cast<uint32_t>(std::lround(clamped * 255.0f));
    };
    return byte(color.r) | byte(color.g) << 8 | byte(color.b) << 16 | byte(color.a) << 24;
}

}  // namespace calidor
