// TDArray and its typed variants: bounds, growth and the flat assigns.
#include <gtest/gtest.h>

#include "core/Error.h"
#include "gl/DArrays.h"

namespace calidor {
namespace {

// Indices -1, 2 (equal to the count) and 100 all lie outside a two-element array, and GetItem and
// SetItem each throw their own message. SetVector then writes element 1 within bounds.
TEST(DArray, GetAndSetOutsideTheBoundsRaise) {
    TGLVectorDArray vectors;
    vectors.SetCount(2);
    TVector v{};
    for (int index : {-1, 2, 100}) {
        try {
            vectors.GetItem(index, &v);
            ADD_FAILURE() << "GetItem " << index;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "TDArray GetItem: index out of bounds.");
        }
        try {
            vectors.SetItem(index, &v);
            ADD_FAILURE() << "SetItem " << index;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "TDArray SetItem: index out of bounds.");
        }
    }
    vectors.SetVector(1, 1, 2, 3);
    EXPECT_EQ(vectors.Get(1), (TVector{1, 2, 3}));
}

// Grow(2) on two elements keeps them and zero-fills the new ones. SetCount(0) frees the storage,
// so Data is nullptr, and growing from there starts from zeros again.
TEST(DArray, GrowsWithZerosAndFreesAtZero) {
    TGLColorDArray colors;
    colors.SetCount(2);
    colors.Set(0, 0x11223344u);
    colors.Set(1, 0x55667788u);
    colors.Grow(2);
    ASSERT_EQ(colors.Count(), 4);
    EXPECT_EQ(colors.Get(0), 0x11223344u);  // old elements kept
    EXPECT_EQ(colors.Get(1), 0x55667788u);
    EXPECT_EQ(colors.Get(3), 0u);
    colors.SetCount(0);
    EXPECT_EQ(colors.Count(), 0);
    EXPECT_EQ(colors.Data(), nullptr);
    colors.Grow(3);
    ASSERT_EQ(colors.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(colors.Get(i), 0u);
}

// Grow and Shrink do nothing for a zero or negative count. Shrinking past the count clamps at zero
// and frees the storage. An ElementSize of 2 matches 16-bit indices.
TEST(DArray, GrowAndShrinkIgnoreNonPositiveCounts) {
    TGLIndexDArray indices;
    indices.Grow(0);
    indices.Grow(-4);
    EXPECT_EQ(indices.Count(), 0);
    indices.Grow(5);
    indices.Shrink(-1);
    EXPECT_EQ(indices.Count(), 5);
    indices.Shrink(2);
    EXPECT_EQ(indices.Count(), 3);
    indices.Shrink(10);
    EXPECT_EQ(indices.Count(), 0);
    EXPECT_EQ(indices.Data(), nullptr);
    EXPECT_EQ(indices.ElementSize(), 2);
}

// Assign takes a count of flat values. Seven floats make 7 / 3 = 2 vectors and five make 5 / 2 = 2
// coordinates, and the leftovers are dropped. Clear zeroes the elements but keeps the count. A
// coordinate is two floats, 8 bytes.
TEST(DArray, TypedAssignsFromFlatArrays) {
    const float values[] = {1, 2, 3, 4, 5, 6, 7};
    TGLVectorDArray vectors;
    vectors.Assign(values, 7);  // the incomplete seventh value is dropped
    ASSERT_EQ(vectors.Count(), 2);
    EXPECT_EQ(vectors.Get(1), (TVector{4, 5, 6}));
    vectors.Clear();
    EXPECT_EQ(vectors.Count(), 2);
    EXPECT_EQ(vectors.Get(1), (TVector{0, 0, 0}));

    TGLTextureCoordDArray coords;
    coords.Assign(values, 5);
    ASSERT_EQ(coords.Count(), 2);
    EXPECT_EQ(coords.Get(1), (TTexCoord{3, 4}));
    EXPECT_EQ(coords.ElementSize(), 8);

    const uint16_t raw[] = {0, 1, 65535};
    TGLIndexDArray indices;
    indices.Assign(raw, 3);
    ASSERT_EQ(indices.Count(), 3);
    EXPECT_EQ(indices.Get(2), 65535);
}

}  // namespace
}  // namespace calidor
