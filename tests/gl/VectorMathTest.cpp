// The vector and matrix helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "gl/VectorMath.h"

namespace calidor {
namespace {

void ExpectNear(const TVector& actual, const TVector& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(VectorMath, VectorOperations) {
    const TVector a{1, 2, 3}, b{4, 6, 3};
    EXPECT_EQ(VectorSubtract(b, a), (TVector{3, 4, 0}));
    EXPECT_EQ(VectorNegate(a), (TVector{-1, -2, -3}));
    EXPECT_FLOAT_EQ(VectorDot(a, b), 25);
    EXPECT_EQ(VectorCross({1, 0, 0}, {0, 1, 0}), (TVector{0, 0, 1}));
    EXPECT_FLOAT_EQ(VectorLength({3, 4, 0}), 5);
    EXPECT_FLOAT_EQ(VectorDistance(a, b), 5);
    ExpectNear(VectorNormalize({0, 3, 4}), {0, 0.6f, 0.8f});
    EXPECT_EQ(VectorNormalize({0, 0, 0}), (TVector{0, 0, 0}));
}

TEST(VectorMath, ArraysNormaliseInterpolateAndTransform) {
    TVector v[] = {{0, 0, 2}, {0, 0, 0}};
    NormalizeVectors(v, 2);
    EXPECT_EQ(v[0], (TVector{0, 0, 1}));
    EXPECT_EQ(v[1], (TVector{0, 0, 0}));

    const TVector a[] = {{0, 0, 0}, {1, 1, 1}}, b[] = {{2, 4, 6}, {1, 1, 1}};
    TVector out[2];
    InterpolateVectors(a, b, out, 2, 0.5f);
    EXPECT_EQ(out[0], (TVector{1, 2, 3}));
    EXPECT_EQ(out[1], (TVector{1, 1, 1}));

    TVector p[] = {{1, 2, 3}};
    TransformVectors(p, 1, TranslationMatrix(10, 20, 30));
    EXPECT_EQ(p[0], (TVector{11, 22, 33}));
}

TEST(VectorMath, MatricesAreColumnMajorAndProductAppliesTheFirstFirst) {
    const TMatrix r = RotationXMatrix(90);
    EXPECT_NEAR(r[5], 0, 1e-6f);
    EXPECT_NEAR(r[6], 1, 1e-6f);
    EXPECT_NEAR(r[9], -1, 1e-6f);
    EXPECT_NEAR(r[10], 0, 1e-6f);
    // Rotation about X by 90 takes y to z.
    ExpectNear(TransformVector({0, 1, 0}, r), {0, 0, 1});
    // Translate first, then rotate: (0, 1, 0) -> (0, 2, 0) -> (0, 0, 2).
    ExpectNear(TransformVector({0, 1, 0}, MatrixMultiply(TranslationMatrix(0, 1, 0), r)), {0, 0, 2});
    // Rotate first, then translate: (0, 1, 0) -> (0, 0, 1) -> (0, 1, 1).
    ExpectNear(TransformVector({0, 1, 0}, MatrixMultiply(r, TranslationMatrix(0, 1, 0))), {0, 1, 1});
    // 270 degrees: a file's (x, y, z) ends at (x, z, -y).
    ExpectNear(TransformVector({1, 2, 3}, RotationXMatrix(270)), {1, 3, -2});
}

TEST(VectorMath, LookAtIsTheConventionalView) {
    const TMatrix m = LookAtMatrix({0, 105, 240}, {0, 0, -1}, {0, 1, 0});
    ExpectNear(TransformVector({0, 105, 240}, m), {0, 0, 0});  // the eye goes to the origin
    ExpectNear(TransformVector({0, 105, 0}, m), {0, 0, -240});  // straight ahead is -Z
    ExpectNear(TransformVector({1, 106, 240}, m), {1, 1, 0});   // right is +X, up is +Y
    // Looking along +X: what lies ahead is -Z, and -Z of the world is to the left... right is +Z.
    const TMatrix side = LookAtMatrix({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    ExpectNear(TransformVector({5, 0, 0}, side), {0, 0, -5});
    ExpectNear(TransformVector({0, 0, 5}, side), {5, 0, 0});
}

TEST(VectorMath, ColourConversions) {
    const TColor c = PackedToColor(0x80FF0000u | 0x33u);
    EXPECT_FLOAT_EQ(c.r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 0);
    EXPECT_FLOAT_EQ(c.b, 1);
    EXPECT_FLOAT_EQ(c.a, 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(RGBToColor(0x0000FF).a, 1);
    EXPECT_FLOAT_EQ(RGBToColor(0x0000FF).r, 1);
    EXPECT_EQ(ColorToPacked(PackedToColor(0x80FF1033u)), 0x80FF1033u);
}

}  // namespace
}  // namespace calidor
