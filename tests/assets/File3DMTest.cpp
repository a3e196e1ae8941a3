// The 3DM reader: the program's flame model, the section and count rules,
// materials standard and multi/sub-object, animation frames, the material
// list, and bad files ending in an Error or quietly with what was read.
#include "assets/File3DM.h"
#include "assets/ResourceFile.h"
#include "assets/TempFolder.h"
#include "core/Error.h"
#include "support/Errors.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace calidor {
namespace {

using test::ErrorOf;
using test::FixtureFile;

// Returns the file on the heap so a test can keep it and later replace it with another parse; any
// Error raised by LoadFromText reaches the caller, which is how the ErrorOf cases below see it.
std::unique_ptr<T3DMFile> Parsed(std::string_view text) {
    auto file = std::make_unique<T3DMFile>();
    file->LoadFromText(text);
    return file;
}

// Checks every field of the fixture as written. Vertex, TextureCoord and MaterialID take indices
// counted from 1, as the face lists do, so Vertex(4) is the last of the four vertices.
TEST(File3DM, TheFlameModelReadsAsItIsWritten) {
    T3DMFile file;
    file.LoadFromFile(FixtureFile("Flame.3dm"));
    EXPECT_EQ(file.Version, 1);
    ASSERT_EQ(file.ObjectCount(), 1);
    const T3DMObject& flame = file.Object(0);
    EXPECT_EQ(flame.Name, "Flame01");
    EXPECT_EQ(flame.Vertices, (std::vector<TVector>{{-100, 0, 200}, {-100, 0, 0}, {100, 0, 0}, {100, 0, 200}}));
    EXPECT_EQ(flame.VertexFaces, (std::vector<T3DMFace>{{1, 2, 3}, {1, 3, 4}}));
    EXPECT_EQ(flame.Normals.size(), 4u);
    EXPECT_TRUE(flame.HasNormals);
    EXPECT_EQ(flame.TextureCoords,
              (std::vector<TTexCoord>{{0.0f, 0.9995f}, {0.0f, 0.0f}, {0.9995f, 0.0f}, {0.9995f, 0.9995f}}));
    EXPECT_TRUE(flame.HasTextureCoords);
    EXPECT_EQ(flame.TextureCoordFaces.size(), 2u);
    EXPECT_EQ(flame.MaterialIDs, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(flame.MaterialName, "Flame01");
    EXPECT_TRUE(flame.HasTransform);
    // Twelve floats: three rows of three, then a row of zeros, all read from the Transform
    // section.
    EXPECT_EQ(flame.Matrix, (std::array<float, 12>{2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0})) << "not the Scale line";
    EXPECT_FALSE(flame.HasColors);
    EXPECT_EQ(flame.Frames.Count(), 0);
    EXPECT_EQ(flame.Vertex(4), (TVector{100, 0, 200}));
    EXPECT_EQ(flame.TextureCoord(1), (TTexCoord{0.0f, 0.9995f}));
    EXPECT_EQ(flame.MaterialID(1), 1);
    // Vertex(5) on four vertices fails, and the message gives the 0-based position 4, one past the
    // last valid position 3.
    EXPECT_EQ(ErrorOf([&] { flame.Vertex(5); }), "T3DMObject error: Vertex 4 out of bounds");

    ASSERT_EQ(file.Materials.Count(), 1);
    // Materials holds base-class pointers, so the cast checks the kind. ASSERT_NE stops the test
    // before a null cast result is dereferenced.
    auto* material = dynamic_cast<T3DMMaterialStandard*>(file.Materials.Item(0));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->Name(), "Flame01");
    EXPECT_EQ(material->ShaderType, 1);
    EXPECT_FLOAT_EQ(material->Opacity, 100);
    EXPECT_EQ(material->Ambient, (T3DMColor{45.6662f, 16.6665f, 16.6665f}));
    EXPECT_EQ(material->Diffuse, (T3DMColor{129, 129, 129}));
    EXPECT_EQ(material->Specular, (T3DMColor{229.5f, 229.5f, 229.5f}));
    EXPECT_FLOAT_EQ(material->SpecularLevel, 5);
    EXPECT_FLOAT_EQ(material->Glossiness, 25);
    EXPECT_EQ(material->DiffuseMap, "FLAME.jpg");
    EXPECT_EQ(material->OpacityMap, "FLAME.jpg");
    EXPECT_EQ(material->BumpMap, "") << "undefined is no map";
    EXPECT_EQ(material->ReflectionMap, "");
    EXPECT_FALSE(material->TwoSided);
    EXPECT_FALSE(material->Faceted);
    // FindByName must return the very pointer stored at Item(0), found under an upper-case
    // spelling of "Flame01".
    EXPECT_EQ(file.Materials.FindByName("FLAME01"), material) << "names are found without regard to case";
}

// Each "#Name N" header is followed by N lines of its own. Blank lines do not count: "#Unknown 3"
// uses up "#Object 1", "Name Hidden" and "[9,9,9]" across the blank line, so the object Hidden is
// never made.
TEST(File3DM, SectionsReadTheirCountOfLines) {
    auto file = Parsed(
        "#Header 2\r\nVersion 7\r\nVersion 9\r\n"  // reading stops at the Version line
        "\r\n"
        "#Unknown 3\n#Object 1\nName Hidden\n\n[9,9,9]\n"  // three non-empty lines, "#" or not
        "#Object 1\nName Seen\n"
        "#FaceMatID 1\n1 \n   \t\n2\n"  // fewer read than present: the rest is skipped
        "#Vertices 1\n  [1.5,-2,3e2]  \n");
    // The header counts two lines, yet the second Version value never replaces the first.
    EXPECT_EQ(file->Version, 7);
    // Only one object, because the first "#Object" header was taken as a line of the Unknown
    // section.
    ASSERT_EQ(file->ObjectCount(), 1);
    EXPECT_EQ(file->Object(0).Name, "Seen");
    // Trailing spaces on a count line are tolerated, and the vertex line's outer spaces and "3e2"
    // (300) read too.
    EXPECT_EQ(file->Object(0).MaterialIDs, std::vector<int32_t>{1}) << "\"1 \" reads as 1";
    EXPECT_EQ(file->Object(0).Vertices, (std::vector<TVector>{{1.5f, -2, 300}}));
}

TEST(File3DM, ALargerCountReadsOnIntoTheNextSection) {
    EXPECT_EQ(ErrorOf([] { Parsed("#Object 1\nName A\n#Vertices 2\n[1,2,3]\n#Normals 1\n[0,0,1]\n"); }),
              "T3DMFile error: line 5: '#Normals 1' is not a bracketed triple");
    // Key lines read on into the next section: its header is taken for a key.
    auto file = Parsed("#Header 3\nCreator X\n#Object 1\nName A\n#Object 1\nName B\n");
    ASSERT_EQ(file->ObjectCount(), 1);
    EXPECT_EQ(file->Object(0).Name, "B");
    // Lines running out end the load quietly with what was read.
    file = Parsed("#Object 1\nName A\n#Vertices 2000000000\n[1,2,3]\n[4,5,6]\n");
    EXPECT_EQ(file->Object(0).Vertices.size(), 2u);
}

TEST(File3DM, ValuesHaveTheirSyntaxes) {
    auto file = Parsed(
        "#Object 1\nName V\n"
        "#TextureCoords 2\n[0.25,0.75]\n[0.5,1,9]\n"
        "#Colors 1\n(color 255 127.5 0)\n"
        "#ColorFaces 1\n[1,1,1]\n"
        "#Transform 1\n(matrix3 [1,2,3] [4,5,6] [7,8\n"  // ends early: the rest keep their values
        "#Material 1\nName Brick\n");
    const T3DMObject& o = file->Object(0);
    // A third number in a texture-coordinate line is read past and dropped: "[0.5,1,9]" gives
    // (0.5, 1).
    EXPECT_EQ(o.TextureCoords, (std::vector<TTexCoord>{{0.25f, 0.75f}, {0.5f, 1}}));
    EXPECT_EQ(o.Colors, (std::vector<T3DMColor>{{255, 127.5f, 0}}));
    EXPECT_TRUE(o.HasColors);
    EXPECT_EQ(o.ColorFaces.size(), 1u);
    // The three complete triples fill entries 0 to 8, but the unclosed "[7,8" gives only the 7.
    // Entries 7 to 11 keep their starting zeros.
    EXPECT_EQ(o.Matrix, (std::array<float, 12>{1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0}));
    // A Material section inside an object sets only that object's MaterialName, here "Brick".
    EXPECT_EQ(o.MaterialName, "Brick");

    struct Bad {
        const char* text;
        const char* message;
    };
    // Some expected messages start with the "T3DMFile error:" prefix and some give only the tail,
    // because each is matched as a substring.
    const Bad cases[] = {
        {"#Vertices 1\n[1,2,3]\n", "T3DMFile error: line 1: Vertices before the first Object"},
        {"#Object x\n", "T3DMFile error: line 1: 'x' is not a valid integer value"},
        {"#Object\n", "T3DMFile error: line 1: '' is not a valid integer value"},
        {"#Object 1\nName A\n#Vertices 1\n[1,x,3]\n", "T3DMFile error: line 4: 'x' is not a valid floating point value"},
        {"#Object 1\nName A\n#VertexFaces 1\n[1,2.5,3]\n", "line 4: '2.5' is not a valid integer value"},
        {"#Object 1\nName A\n#Colors 1\n(colour 1 2 3)\n", "line 4: '(colour 1 2 3)' is not a colour"},
        {"#Object 1\nName A\n#Colors 1\n(color 1 2)\n", "line 4: '(color 1 2)' is not a colour"},
        {"#Object 1\nName A\n#TextureCoords 1\n[1]\n", "line 4: '[1]' is not a bracketed triple"},
        {"#MaterialStandard 1\nOpacity high\n", "line 2: 'high' is not a valid floating point value"},
    };
    for (const Bad& bad : cases) {
        // Each text is parsed on its own, and the message of its Error is captured; parsing
        // without an error gives a message that cannot contain the expected one.
        std::string message = ErrorOf([&] { Parsed(bad.text); });
        EXPECT_NE(message.find(bad.message), std::string::npos) << bad.text << " gave " << message;
    }
}

TEST(File3DM, MultiSubObjectMaterialsHoldStandardOnes) {
    // The multi-sub-object section reads Name and NumSubs, and the next NumSubs standard materials
    // become its sub-materials. Stone, after them, is a top-level material, so the file holds two.
    auto file = Parsed(
        "#MaterialMultiSubObject 2\nName Logs\nNumSubs 2\n"
        "#MaterialStandard 3\nName Bark\nTwoSided true\nDiffuseMap bark.jpg\n"
        "#MaterialStandard 2\nName EndGrain\nOpacity 99\n"
        "#MaterialStandard 1\nName Stone\n");
    ASSERT_EQ(file->Materials.Count(), 2);
    // Lookup of "logs" finds "Logs": names match regardless of case here as well.
    auto* logs = dynamic_cast<T3DMMaterialMultiSubObject*>(file->Materials.FindByName("logs"));
    ASSERT_NE(logs, nullptr);
    ASSERT_EQ(logs->SubMaterials.Count(), 2);
    auto* bark = dynamic_cast<T3DMMaterialStandard*>(logs->SubMaterials.Item(0));
    EXPECT_EQ(bark->Name(), "Bark");
    EXPECT_TRUE(bark->TwoSided);
    EXPECT_EQ(bark->DiffuseMap, "bark.jpg");
    // The second sub-material keeps its own Opacity of 99.
    EXPECT_FLOAT_EQ(dynamic_cast<T3DMMaterialStandard*>(logs->SubMaterials.Item(1))->Opacity, 99);
    EXPECT_NE(file->Materials.FindByName("Stone"), nullptr);

    // With NumSubs 1, the section after the header must be a MaterialStandard; an Object there
    // raises the error.
    EXPECT_EQ(ErrorOf([] { Parsed("#MaterialMultiSubObject 2\nName M\nNumSubs 1\n#Object 1\nName X\n"); }),
              "T3DMFile error: SubMaterial is not Standard");
}

TEST(File3DM, AnimationFramesHoldAVertexPerVertex) {
    const std::string object = "#Object 1\nName Wave\n#Vertices 2\n[0,0,0]\n[1,0,0]\n";
    // "#Animation 3" reads Length, Loop and Speed. Each "Frame k" line in AnimMesh is followed by
    // one vertex line per object vertex, two here.
    auto file = Parsed(object +
                           "#Animation 3\nLength 2\nLoop TRUE\nSpeed 5\n"
                           "#AnimMesh 1\nFrame 0\n[0,0,1]\n[1,0,1]\nFrame 1\n[0,0,2]\n[1,0,2]\n");
    const T3DMObject& wave = file->Object(0);
    ASSERT_EQ(wave.Frames.Count(), 2);
    // "TRUE" in capitals reads as true.
    EXPECT_TRUE(wave.Frames.Loop);
    EXPECT_EQ(wave.Frames.Frame(1), (std::vector<TVector>{{0, 0, 2}, {1, 0, 2}}));

    // Length 3, with frame 0 whole, frame 1 given one of its two vertices, and frame 2 not given
    // at all.
    file = Parsed(object + "#Animation 1\nLength 3\n#AnimMesh 1\nFrame 0\n[0,0,1]\n[1,0,1]\nFrame 1\n[0,0,2]\n");
    ASSERT_EQ(file->Object(0).Frames.Count(), 3) << "lines running out end the section";
    // Frame 1 keeps the single vertex read before the lines ran out, and frame 2 stays empty;
    // neither is padded.
    EXPECT_EQ(file->Object(0).Frames.Frame(1).size(), 1u);
    EXPECT_TRUE(file->Object(0).Frames.Frame(2).empty());

    // Inside AnimMesh, only "Frame" lines are accepted before the vertex lines.
    EXPECT_EQ(ErrorOf([&] { Parsed(object + "#Animation 1\nLength 1\n#AnimMesh 1\nMorph 0\n"); }),
              "T3DMFile.ReadAnimMesh error: It is not vertex frame animation!");
    file = Parsed(object + "#Animation 1\nLength 2000000000\n");
    // The text has seven lines, so at most 8 frames shows the stated length of two billion was not
    // taken as it stands.
    EXPECT_LE(file->Object(0).Frames.Count(), 8) << "no more frames than the file has lines";
}

TEST(File3DM, TheMaterialListFilesItsMaterialsByName) {
    T3DMMaterialList list;
    // Adding a null material raises an Error instead of storing it.
    EXPECT_EQ(ErrorOf([&] { list.Add(nullptr); }), "T3DMMaterialList error: Add a NIL Material");
    // Add returns the added material, so it can be renamed after the list holds it.
    T3DMMaterial* a = list.Add(std::make_unique<T3DMMaterialStandard>());
    a->SetName("Zinc");
    T3DMMaterial* b = list.Add(std::make_unique<T3DMMaterialStandard>());
    b->SetName("brass");
    EXPECT_EQ(list.FindByName("BRASS"), b);
    EXPECT_EQ(list.FindByName("zinc"), a);
    // After the rename, the old name no longer finds the material and the new one does, in any
    // case.
    a->SetName("Copper");
    EXPECT_EQ(list.FindByName("Zinc"), nullptr) << "renaming re-files";
    EXPECT_EQ(list.FindByName("copper"), a);
    EXPECT_EQ(list.Item(0), a) << "the order of addition stays";
    delete b;  // a material destroyed any way leaves its list
    // Deleting b drops the count from 2 to 1 and removes "brass" from the lookup.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FindByName("brass"), nullptr);
}

TEST(File3DM, FilesComeFromDiskOrTheReader) {
    T3DMFile file;
    // Without the resource reader, the path goes straight to the file system, and a file that
    // cannot be opened raises an Error naming the path.
    std::string message = ErrorOf([&] { file.LoadFromFile("/nonexistent/Flame.3dm"); });
    EXPECT_EQ(message, "T3DMFile.LoadFromFile error: Cannot open file /nonexistent/Flame.3dm");
    // With UseResourceReader set, LoadFromFile goes through the process-wide ResourceFileReader,
    // here in folder mode with an empty Path.
    file.UseResourceReader = true;
    ResourceFileReader().SourceKind = skFolder;
    ResourceFileReader().SetPath("");
    // In this mode a file the reader cannot find leaves an empty model instead of raising an
    // Error.
    file.LoadFromFile("/nonexistent/Flame.3dm");
    EXPECT_EQ(file.ObjectCount(), 0) << "a file the reader lacks is empty";
    file.LoadFromFile(FixtureFile("Flame.3dm"));
    EXPECT_EQ(file.ObjectCount(), 1);
}

TEST(File3DM, EveryTruncationEndsInAnErrorOrAModel) {
    testing::TempFolder folder;
    std::vector<unsigned char> bytes = testing::TempFolder::ReadFile(FixtureFile("Flame.3dm"));
    const std::string text(bytes.begin(), bytes.end());
    // Tries every prefix of the fixture, from empty to whole. Each must either parse or raise an
    // Error; any other exception, or a crash, fails the test.
    for (size_t size = 0; size <= text.size(); ++size) {
        try {
            Parsed(std::string_view(text).substr(0, size));
        } catch (const Error&) {
        }
    }
}

}  // namespace
}  // namespace calidor
