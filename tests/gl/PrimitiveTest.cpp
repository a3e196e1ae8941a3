// TGLPrimitive: face normals, interpolation, transform, and drawing read
// back from a real Mesa context.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Error.h"
#include "gl/GLPrimitives.h"
#include "support/GLTestContext.h"

namespace calidor {
namespace {

using test::GLContextTest;
using test::ReadPixel;

// The comparison allows a tolerance for results that pass through normalisation and trigonometry.
void ExpectNear(const TVector& actual, const TVector& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The list is bound to no context, so only the geometry code runs and GL is never called.
class PrimitiveTest : public ::testing::Test {
protected:
    TGLPrimitiveList list{nullptr};
    TGLPrimitive* p = list.Add();
    void SetVertices(std::initializer_list<float> values) {
        // Assign takes a flat x, y, z float array and the float count. For example, nine floats
        // give three vertices.
        p->Vertices.Assign(values.begin(), static_cast<int32_t>(values.size()));
    }
};

TEST_F(PrimitiveTest, TriangleGetsItsFaceNormalAtEveryCorner) {
    // The corners go counter-clockwise in the XY plane, so the cross product of the edges points
    // along +Z, and each corner gets that normal.
    SetVertices({0, 0, 0, 1, 0, 0, 0, 1, 0});
    p->CalcOwnNormals();
    ASSERT_EQ(p->Normals.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p->Normals.Get(i), (TVector{0, 0, 1}));
}

TEST_F(PrimitiveTest, SharedIndexedVerticesSumTheirFaceNormals) {
    // Two triangles folded along the edge 0-1: one faces +Z, the other +Y.
    SetVertices({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, -1});
    const uint16_t indices[] = {0, 1, 2, 0, 1, 3};
    p->Indices.Assign(indices, 6);
    p->CalcOwnNormals();
    // Vertices 0 and 1 belong to both triangles, so their normal is (0, 0, 1) + (0, 1, 0),
    // normalised to (0, h, h). Here h is 1/√2.
    const float h = 1 / std::sqrt(2.0f);
    ExpectNear(p->Normals.Get(0), {0, h, h});
    ExpectNear(p->Normals.Get(1), {0, h, h});
    ExpectNear(p->Normals.Get(2), {0, 0, 1});
    ExpectNear(p->Normals.Get(3), {0, 1, 0});
}

TEST_F(PrimitiveTest, NormalsPerMode) {
    struct Case {
        GLenum mode;
        bool indexed;
        TVector expected;  // at every vertex
    } cases[] = {
        {GL_QUADS, false, {0, 0, 1}},
        {GL_QUADS, true, {0, 0, 0}},
        {GL_TRIANGLE_STRIP, false, {0, 0, 0}},
        {GL_TRIANGLES, false, {0, 0, 1}},
    };
    // The same square is rebuilt each pass, and the indices are cleared so that only the indexed
    // case uses them.
    for (const Case& c : cases) {
        SetVertices({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
        p->Indices.SetCount(0);
        if (c.indexed) {
            const uint16_t indices[] = {0, 1, 2, 3};
            p->Indices.Assign(indices, 4);
        }
        p->Mode = c.mode;
        p->CalcOwnNormals();
        ASSERT_EQ(p->Normals.Count(), 4);
        // In GL_TRIANGLES the four vertices make one triangle plus a leftover vertex, so only the
        // first three normals are checked.
        const int complete = c.mode == GL_TRIANGLES ? 3 : 4;  // the incomplete triangle keeps zero
        for (int i = 0; i < complete; ++i) EXPECT_EQ(p->Normals.Get(i), c.expected) << c.mode << " " << i;
    }
}

TEST_F(PrimitiveTest, IndicesPastTheVerticesAreIgnored) {
    SetVertices({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // Index 500 is past the three vertices. The second triangle is skipped, while the first one
    // still gives +Z.
    const uint16_t indices[] = {0, 1, 2, 0, 1, 500};
    p->Indices.Assign(indices, 6);
    p->CalcOwnNormals();
    EXPECT_EQ(p->Normals.Get(0), (TVector{0, 0, 1}));
}

TEST_F(PrimitiveTest, InterpolationNeedsEqualCounts) {
    TGLVectorDArray a, b, shorter;
    const float va[] = {0, 0, 0, 2, 2, 2}, vb[] = {4, 8, 0, 2, 2, 6};
    a.Assign(va, 6);
    b.Assign(vb, 6);
    shorter.Assign(vb, 3);
    // t = 0 gives the first array and t = 1 gives the second, vertex by vertex.
    p->InterpolateVertices(a, b, 0);
    EXPECT_EQ(p->Vertices.Get(1), (TVector{2, 2, 2}));
    p->InterpolateVertices(a, b, 1);
    EXPECT_EQ(p->Vertices.Get(0), (TVector{4, 8, 0}));
    p->InterpolateVertices(a, b, 0.25f);
    // The result is a + 0.25 × (b − a): 0.25 × 4 = 1 and 0.25 × 8 = 2.
    EXPECT_EQ(p->Vertices.Get(0), (TVector{1, 2, 0}));
    p->InterpolateVertices(a, shorter, 0.5f);  // counts differ: untouched
    ASSERT_EQ(p->Vertices.Count(), 2);
    EXPECT_EQ(p->Vertices.Get(0), (TVector{1, 2, 0}));

    p->InterpolateNormals(a, b, 1);  // then normalised
    ExpectNear(p->Normals.Get(0), VectorNormalize({4, 8, 0}));
}

TEST_F(PrimitiveTest, TransformMovesEveryVertex) {
    SetVertices({1, 2, 3, 0, 0, 0});
    // A 270° turn about X takes (x, y, z) to (x, z, −y), and the translation is applied after it.
    // So (1, 2, 3) goes to (1, 3, −2) and then to (2, 3, −2).
    p->Transform(MatrixMultiply(RotationXMatrix(270), TranslationMatrix(1, 0, 0)));
    ExpectNear(p->Vertices.Get(0), {2, 3, -2});
    ExpectNear(p->Vertices.Get(1), {1, 0, 0});
}

TEST_F(PrimitiveTest, TextureCoordinateSetsAreBounded) {
    // Sets 0 to 2 are valid. Values outside that range throw instead of indexing TexCoords.
    EXPECT_EQ(&p->GetTextureCoords(2), &p->TexCoords[2]);
    for (int bad : {-1, 3}) {
        try {
            p->GetTextureCoords(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "TGLPrimitive.GetTextureCoords error: Index out of bounds");
        }
    }
}

// Drawing: 100 points, one per pixel along the bottom rows, in a pixel-exact
// orthographic projection.
class PrimitiveRenderTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One projection unit per pixel along each axis. The +0.5 offsets below put each point at
        // a pixel centre.
        glOrtho(0, 64, 0, 64, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        primitive = OpenGL().Primitives().Add();
        primitive->Mode = GL_POINTS;
        primitive->Vertices.SetCount(100);
        // Point i sits at column i % 50 and row i / 50, so points 0..49 are in row 0 and points
        // 50..99 are in row 1.
        for (int i = 0; i < 100; ++i) primitive->Vertices.SetVector(i, i % 50 + 0.5f, i / 50 + 0.5f, 0);
    }
    // The colour of point i after drawing.
    static std::array<uint8_t, 4> Point(int i) { return ReadPixel(i % 50, i / 50); }
    TGLPrimitive* primitive = nullptr;
};

TEST_F(PrimitiveRenderTest, OneColourPaintsEveryVertex) {
    primitive->Colors.SetCount(1);
    // The low byte is red and the high byte is alpha, as the read-backs show. A single colour is
    // used for every vertex.
    primitive->Colors.Set(0, 0xFF00FF00u);  // opaque green
    primitive->Render();
    for (int i : {0, 49, 50, 99}) EXPECT_EQ(Point(i), (std::array<uint8_t, 4>{0, 255, 0, 255})) << i;
}

TEST_F(PrimitiveRenderTest, ColoursOfAnotherCountLeaveTheCurrentColour) {
    glColor4ub(0, 0, 255, 255);
    // 99 colours for 100 vertices matches neither one colour nor one per vertex. Render leaves the
    // colour array off, and the glColor4ub colour applies.
    primitive->Colors.SetCount(99);
    for (int i = 0; i < 99; ++i) primitive->Colors.Set(i, 0xFF0000FFu);  // red, but one short
    primitive->Render();
    for (int i : {0, 98, 99}) EXPECT_EQ(Point(i), (std::array<uint8_t, 4>{0, 0, 255, 255})) << i;
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

TEST_F(PrimitiveRenderTest, OneColourPerVertexDrawsFromTheArray) {
    primitive->Colors.SetCount(100);
    // Red comes from the low byte, so point i gets red i × 2, at most 198, which fits in a byte.
    for (int i = 0; i < 100; ++i) primitive->Colors.Set(i, 0xFF000000u | static_cast<uint32_t>(i * 2));
    primitive->Render();
    for (int i : {0, 7, 99}) EXPECT_EQ(Point(i)[0], i * 2) << i;
}

TEST_F(PrimitiveRenderTest, IndicesPickTheVertices) {
    const uint16_t indices[] = {3, 60};
    // Only vertices 3 and 60 are drawn. Vertex 60 is column 10 of row 1.
    primitive->Indices.Assign(indices, 2);
    primitive->Colors.SetCount(1);
    primitive->Colors.Set(0, 0xFFFFFFFFu);
    primitive->Render();
    EXPECT_EQ(Point(3)[0], 255);
    EXPECT_EQ(Point(60)[0], 255);
    EXPECT_EQ(Point(4)[0], 0);
    EXPECT_NE(CurrentGL().glLockArraysEXT, nullptr);  // Mesa offers the lock; Render used it
}

TEST_F(PrimitiveRenderTest, NothingIsDrawnWithoutVertices) {
    primitive->Vertices.SetCount(0);
    primitive->Colors.SetCount(1);
    primitive->Colors.Set(0, 0xFFFFFFFFu);
    // With zero vertices, Render draws nothing and leaves the vertex array disabled.
    primitive->Render();
    EXPECT_EQ(Point(0)[0], 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

TEST_F(GLContextTest, PrimitiveListReadsMultitexturing) {
    // An extension string without GL_ARB_multitexture makes ContextCreated fall back to one unit.
    // The override is cleared afterwards so that Mesa's own string applies again.
    OverrideGLExtensions("GL_EXT_bgra");
    OpenGL().Primitives().ContextCreated();
    EXPECT_FALSE(OpenGL().Primitives().MultiTextureSupported);
    EXPECT_EQ(OpenGL().Primitives().MaxTextureUnits, 1);
    OverrideGLExtensions(nullptr);
    OpenGL().Primitives().ContextCreated();
    EXPECT_TRUE(OpenGL().Primitives().MultiTextureSupported);
    EXPECT_GE(OpenGL().Primitives().MaxTextureUnits, 2);
}

}  // namespace
}  // namespace calidor
