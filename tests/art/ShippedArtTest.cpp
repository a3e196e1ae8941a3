// The art shipped in data/: the flame model is the documented one, and every
// mesh reads, draws with 16-bit indices and names pictures that exist, decode
// and need no stretching or loss of detail at medium quality.
#include "assets/File3DM.h"
#include "assets/JpegFile.h"
#include "core/Error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace calidor {
namespace {

namespace fs = std::filesystem;

// CALIDOR_TEST_DATA names the tests folder when set. Otherwise the path "tests" is taken relative
// to the working directory.
fs::path TestsFolder() {
    const char* root = std::getenv("CALIDOR_TEST_DATA");
    return root ? fs::path(root) : fs::path("tests");
}

// The shipped art lives in data/, a sibling of the tests folder.
fs::path DataFolder() { return TestsFolder() / ".." / "data"; }

std::vector<uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// n & (n - 1) clears the lowest set bit, so the result is zero only when n has exactly one bit
// set. For example, 256 & 255 is 0, but 384 & 383 is 256. The n > 0 test rules out zero and
// negative values.
bool PowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// The shipped flame model is compared field by field, both its single object and its single
// standard material, with the fixture kept under tests/support/fixtures.
TEST(ShippedArt, TheFlameModelIsTheDocumentedOne) {
    T3DMFile shipped, documented;
    shipped.LoadFromFile((DataFolder() / "Flame.3dm").string());
    documented.LoadFromFile((TestsFolder() / "support" / "fixtures" / "Flame.3dm").string());
    ASSERT_EQ(shipped.ObjectCount(), 1);
    ASSERT_EQ(documented.ObjectCount(), 1);
    const T3DMObject &a = shipped.Object(0), &b = documented.Object(0);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Vertices, b.Vertices);
    EXPECT_EQ(a.VertexFaces, b.VertexFaces);
    EXPECT_EQ(a.Normals, b.Normals);
    EXPECT_EQ(a.TextureCoords, b.TextureCoords);
    EXPECT_EQ(a.TextureCoordFaces, b.TextureCoordFaces);
    EXPECT_EQ(a.MaterialIDs, b.MaterialIDs);
    EXPECT_EQ(a.MaterialName, b.MaterialName);
    EXPECT_EQ(a.HasTransform, b.HasTransform);
    EXPECT_EQ(a.Matrix, b.Matrix);

    ASSERT_EQ(shipped.Materials.Count(), 1);
    // dynamic_cast gives null for a material that is not a standard one, and the ASSERT stops the
    // test before either pointer is used.
    auto* m = dynamic_cast<T3DMMaterialStandard*>(shipped.Materials.Item(0));
    auto* n = dynamic_cast<T3DMMaterialStandard*>(documented.Materials.Item(0));
    ASSERT_TRUE(m && n);
    EXPECT_EQ(m->Name(), n->Name());
    EXPECT_EQ(m->ShaderType, n->ShaderType);
    EXPECT_EQ(m->Opacity, n->Opacity);
    EXPECT_EQ(m->Ambient, n->Ambient);
    EXPECT_EQ(m->Diffuse, n->Diffuse);
    EXPECT_EQ(m->Specular, n->Specular);
    EXPECT_EQ(m->SelfIllumColor, n->SelfIllumColor);
    EXPECT_EQ(m->SpecularLevel, n->SpecularLevel);
    EXPECT_EQ(m->Glossiness, n->Glossiness);
    EXPECT_EQ(m->DiffuseMap, n->DiffuseMap);
    EXPECT_EQ(m->OpacityMap, n->OpacityMap);
    EXPECT_EQ(m->BumpMap, n->BumpMap);
    EXPECT_EQ(m->ReflectionMap, n->ReflectionMap);
    EXPECT_EQ(m->TwoSided, n->TwoSided);
}

// The picture a material names: in data/, a JPEG whose sides are powers of two
// up to 1024 (so it is used as it is), the larger side 1024 or at most 256
// (the sizes that medium quality does not halve).
void ExpectUsablePicture(const std::string& name, const std::string& mesh) {
    SCOPED_TRACE(mesh + " names " + name);
    const fs::path file = DataFolder() / name;
    // An ASSERT failure returns only from this helper, so the caller goes on checking the mesh's
    // other pictures.
    ASSERT_TRUE(fs::exists(file));
    TBitmap picture;
    ASSERT_NO_THROW(picture = DecodeJpeg(ReadAll(file)));
    EXPECT_TRUE(PowerOfTwo(picture.Width()) && picture.Width() <= 1024) << picture.Width();
    EXPECT_TRUE(PowerOfTwo(picture.Height()) && picture.Height() <= 1024) << picture.Height();
    const int32_t larger = std::max(picture.Width(), picture.Height());
    // For example, 1024 x 512 and 256 x 128 pass, while 512 x 512 fails because its larger side is
    // neither 1024 nor at most 256.
    EXPECT_TRUE(larger == 1024 || larger <= 256) << larger;
}

TEST(ShippedArt, EveryMeshReadsAndNamesUsablePictures) {
    int meshes = 0;
    // Only files directly in data/ with the .3dm extension are checked. Subfolders are not
    // searched.
    for (const auto& entry : fs::directory_iterator(DataFolder())) {
        if (entry.path().extension() != ".3dm") continue;
        ++meshes;
        const std::string mesh = entry.path().filename().string();
        SCOPED_TRACE(mesh);
        T3DMFile file;
        ASSERT_NO_THROW(file.LoadFromFile(entry.path().string()));
        ASSERT_GT(file.ObjectCount(), 0);
        // The set checks a picture once per mesh, even when several objects or maps name it.
        std::set<std::string> maps;
        for (int32_t i = 0; i < file.ObjectCount(); ++i) {
            const T3DMObject& object = file.Object(i);
            SCOPED_TRACE(object.Name);
            // The object's material is looked up by name. A missing or non-standard material gives
            // null and ends this mesh's check.
            auto* material = dynamic_cast<T3DMMaterialStandard*>(file.Materials.FindByName(object.MaterialName));
            ASSERT_NE(material, nullptr);
            EXPECT_FALSE(material->DiffuseMap.empty()) << "every surface is textured";
            maps.insert(material->DiffuseMap);
            if (!material->OpacityMap.empty()) maps.insert(material->OpacityMap);
            // Each corner is one output vertex at most, and they must fit 16-bit indices.
            EXPECT_LT(object.VertexFaces.size() * 3, 65536u);
            // Equal lengths make face index f valid in all three per-face arrays.
            ASSERT_EQ(object.TextureCoordFaces.size(), object.VertexFaces.size());
            ASSERT_EQ(object.MaterialIDs.size(), object.VertexFaces.size());
            for (size_t f = 0; f < object.VertexFaces.size(); ++f)
                for (int c = 0; c < 3; ++c) {
                    // Each corner's vertex index and texture-coordinate index is passed to the
                    // object's accessors, which must not throw.
                    EXPECT_NO_THROW(object.Vertex(object.VertexFaces[f][size_t(c)]));
                    EXPECT_NO_THROW(object.TextureCoord(object.TextureCoordFaces[f][size_t(c)]));
                }
        }
        for (const std::string& map : maps) ExpectUsablePicture(map, mesh);
    }
    // The failure message names the three meshes the count expects.
    EXPECT_GE(meshes, 3) << "the flame, the masonry and the logs";
}

}  // namespace
}  // namespace calidor
