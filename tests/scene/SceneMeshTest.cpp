// Meshes loaded from 3DM files and sprites, on a real OpenGL context (Mesa):
// the flame model's material, texture and group, shared corners, the order
// of groups, the axis turn, frame animation, sprites' quads and passes, file
// lists, keys, and files that cannot make a mesh.
#include "SceneTestSupport.h"

#include "core/Error.h"
#include "gl/GLMaterials.h"
#include "scene/MeshLoader3DM.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneMeshes.h"
#include "scene/SceneTextures.h"
#include "support/Errors.h"
#include "support/Fixtures.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calidor {
namespace {

using test::Rgb;

using test::ErrorOf;

// Returns the text of the Flame.3dm fixture; tests write it into the scene folder themselves,
// because a mesh reads its source file only when it is first used.
std::string FlameModel() { return test::FixtureText("Flame.3dm"); }

// Compares each axis within 1e-3, which absorbs float rounding in positions and normals; `what`
// labels the failing value.
void ExpectNear(const TVector& got, const TVector& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

// Colours are checked within a tighter 1e-4 per channel, alpha included.
void ExpectNear(const TColor& got, const TColor& want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-4) << what;
    EXPECT_NEAR(got.g, want.g, 1e-4) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4) << what;
    EXPECT_NEAR(got.a, want.a, 1e-4) << what;
}

// Copies the index buffer into a std::vector so that a whole triangle list can be compared with
// one EXPECT_EQ against a literal.
std::vector<uint16_t> Indices(const TGLPrimitive& p) {
    return std::vector<uint16_t>(p.Indices.Items(), p.Indices.Items() + p.Indices.Count());
}

// Each test gets a fresh GL context and scene, so meshes, materials and textures made by one test
// never reach another.
class SceneMeshes : public ::testing::Test {
protected:
    void SetUp() override {
        // The context is made first because the scene is given a pointer into it; a failed context
        // stops the test before any GL call.
        gl_ = std::make_unique<test::GLTestContext>();
        ASSERT_TRUE(gl_->Ok()) << gl_->Error();
        scene_ = std::make_unique<test::LoadedScene>(&gl_->OpenGL());
        // A 256x256 gradient (red = x, green = y, blue 40) that the flame model's maps name; its
        // width is checked once the texture is made.
        scene_->folder.Write("FLAME.jpg", test::Jpeg(256, 256, [](int x, int y) {
            return Rgb{uint8_t(x), uint8_t(y), 40};
        }));
    }
    void TearDown() override {
        // The scene holds a pointer into the context, so it is destroyed first.
        scene_.reset();
        gl_.reset();
    }

    // Textures, Materials and a mesh list "Meshes" holding the given items
    // (sections [Meshes1], ...); the material list holds the given sections.
    void Load(const std::vector<std::string>& meshes, const std::vector<std::string>& materials = {},
              const std::vector<std::string>& textures = {}) {
        // Builds the scene text: three items in the order textures, materials, meshes, each
        // followed by its own Count and sections. For example, Load({"A"}) gives
        // "[MainScene3]…Count=1\n[Meshes1]\nA\n", and the mesh list finds its material and texture
        // lists by the names Materials and Textures.
        std::string text = "[MainScene]\nCount=3\n[MainScene1]\nType=TSceneTextureList\nName=Textures\nColorBit=32bit\n";
        // Numbers the sections from 1, so an empty vector writes only "Count=0".
        auto items = [&](const std::string& list, const std::vector<std::string>& sections) {
            text += "Count=" + std::to_string(sections.size()) + "\n";
            for (size_t i = 0; i < sections.size(); ++i)
                text += "[" + list + std::to_string(i + 1) + "]\n" + sections[i] + "\n";
        };
        items("Textures", textures);
        text += "[MainScene2]\nType=TSceneMaterialList\nName=Materials\n";
        items("Materials", materials);
        text += "[MainScene3]\nType=TSceneMeshList\nName=Meshes\nMaterials=Materials\nTextures=Textures\n";
        items("Meshes", meshes);
        scene_->Load(text);
    }
    // Paths are "List/Name"; the type defaults to TSceneMesh so most lookups need no template
    // argument.
    template <typename T = TSceneMesh>
    T* Find(const std::string& path) {
        return scene_->Find<T>(path);
    }
    // The file must be written before EnsureLoaded, because loading the scene does not read model
    // files.
    void WriteModel(const std::string& name, const std::string& text) { scene_->folder.Write(name, text); }

    std::unique_ptr<test::GLTestContext> gl_;
    std::unique_ptr<test::LoadedScene> scene_;
};

// --- the flame model ---

TEST_F(SceneMeshes, TheFlameModelBecomesOneBlendedGroup) {
    WriteModel("Flame.3dm", FlameModel());
    Load({"Type=TSceneMesh\nName=Flame.3dm\nSourceName=Flame.3dm"});
    TSceneMesh& mesh = *Find("Meshes/Flame.3dm");
    EXPECT_FALSE(mesh.Loaded()) << "geometry is read on first use";
    // Reading the file here also creates the material and texture it names, which is why they are
    // looked up only after this call.
    mesh.EnsureLoaded();

    auto* material = Find<TSceneMaterial>("Materials/Flame01");
    ASSERT_NE(material, nullptr) << "the file's material is made";
    ASSERT_EQ(material->GroupCount(), 1);
    const TGLMaterial& gl = material->Group(0)->GLMaterial();
    ExpectNear(gl.Ambient(), {0.17908f, 0.06536f, 0.06536f, 1}, "ambient");
    ExpectNear(gl.Diffuse(), {0.50588f, 0.50588f, 0.50588f, 1}, "diffuse");
    ExpectNear(gl.Emission(), {0, 0, 0, 1}, "emission");
    ExpectNear(gl.Specular(), {0.045f, 0.045f, 0.045f, 1}, "specular");
    EXPECT_NEAR(gl.Shininess(), 22.4f, 1e-4);
    // The file does not mark the material two-sided, so only front faces are drawn; compare
    // GL_FRONT_AND_BACK in the glass test.
    EXPECT_EQ(gl.Face(), GLenum(GL_FRONT));
    EXPECT_EQ(mesh.Material, material);

    auto* texture = Find<TSceneTexture>("Textures/FLAMEA.jpg");
    ASSERT_NE(texture, nullptr) << "colour and opacity maps make FLAMEA.jpg";
    EXPECT_EQ(texture->Format(), tfAlphaFormat);
    // A texture created by the loader is made immediately, unlike one declared in the scene file,
    // which waits for first use.
    EXPECT_EQ(texture->GLTexture()->Width(), 256) << "made at once";

    ASSERT_TRUE(mesh.OpaqueGroups.Empty());
    ASSERT_EQ(mesh.AlphaGroups.Count(), 1) << "an alpha texture is drawn blended";
    EXPECT_TRUE(mesh.Alpha);
    // One blended mesh is enough to mark the whole list as alpha.
    EXPECT_TRUE(Find<TSceneMeshList>("Meshes")->Alpha);
    const TMeshGroup& group = mesh.AlphaGroups.Item(0);
    EXPECT_EQ(group.Texture, texture);
    EXPECT_EQ(group.Material, material->Group(0));
    const TGLPrimitive& p = *group.Primitive;
    // The four corners form two triangles that share the diagonal 0–2.
    EXPECT_EQ(Indices(p), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(p.Vertices.Count(), 4);
    const TVector corners[] = {{-200, 400, 0}, {-200, 0, 0}, {200, 0, 0}, {200, 400, 0}};
    for (int i = 0; i < 4; ++i) {
        ExpectNear(p.Vertices[i], corners[i], "vertex");
        ExpectNear(p.Normals[i], {0, 0, 1}, "normal");
    }
    EXPECT_EQ(p.TexCoords[0][0], (TTexCoord{0, 0.9995f}));
    EXPECT_EQ(p.TexCoords[0][2], (TTexCoord{0.9995f, 0}));
}

// The scene file already declares Flame01 (red diffuse) and FLAMEA.jpg (Animated), so the loader
// must reuse these by name rather than overwrite them or add duplicates.
TEST_F(SceneMeshes, MaterialsAndTexturesOfTheSceneFileStayAsTheyAre) {
    WriteModel("Flame.3dm", FlameModel());
    Load({"Type=TSceneMesh\nName=Flame.3dm\nSourceName=Flame.3dm"},
         {"Type=TSceneMaterial\nName=Flame01\nCount=1\nDiffuse1=1,0,0,1"},
         {"Type=TSceneTexture\nName=FLAMEA.jpg\nTextureName=FLAME.jpg\nAlphaName=FLAME.jpg\nAnimated=1"});
    TSceneMesh& mesh = *Find("Meshes/Flame.3dm");
    mesh.EnsureLoaded();
    auto* material = Find<TSceneMaterial>("Materials/Flame01");
    EXPECT_EQ(material->GroupCount(), 1);
    EXPECT_EQ(material->Group(0)->GLMaterial().Diffuse(), (TColor{1, 0, 0, 1}));
    auto* textures = Find<TSceneTextureList>("Textures");
    // A count of 1 shows that no second FLAMEA.jpg was added next to the declared one.
    EXPECT_EQ(textures->Count(), 1);
    auto* texture = Find<TSceneTexture>("Textures/FLAMEA.jpg");
    EXPECT_TRUE(texture->Animated);
    EXPECT_EQ(texture->GLTexture(), nullptr) << "not made before its first use";
    EXPECT_EQ(mesh.AlphaGroups.Item(0).Texture, texture);
}

// A model of one object with the given sections after its vertices.
std::string Model(const std::string& materials, const std::string& object) {
    return "#Header 1\nVersion 1\n" + materials + "#Object 1\nName Thing\n" + object;
}
// A single opaque standard material that most models below refer to by name.
const std::string kStone = "#MaterialStandard 2\nName Stone\nOpacity 100\n";

// Both files have the same square; only texture coordinate 5 differs. In the shared file it is
// [0,0], equal to coordinate 1, so the corner (vertex 1, coord 5) matches the existing (vertex 1,
// coord 1).
TEST_F(SceneMeshes, CornersShareAVertexWhenTheirTextureCoordinatesAgree) {
    WriteModel("shared.3dm", Model(kStone,
                                   "#Vertices 4\n[0,0,0]\n[1,0,0]\n[1,1,0]\n[0,1,0]\n"
                                   "#VertexFaces 2\n[1,2,3]\n[1,3,4]\n#Material 1\nName Stone\n#FaceMatID 2\n1\n1\n"
                                   "#TextureCoords 5\n[0,0]\n[1,0]\n[1,1]\n[0,1]\n[0,0]\n"
                                   "#TextureCoordFaces 2\n[1,2,3]\n[5,3,4]\n"));
    // Here coordinate 5 is [0.5,0]. Face 2 then yields (v1,t5) as new vertex 3, reuses (v3,t3) as
    // 2, and adds (v4,t4) as 4, which gives indices 0,1,2,3,2,4.
    WriteModel("split.3dm", Model(kStone,
                                  "#Vertices 4\n[0,0,0]\n[1,0,0]\n[1,1,0]\n[0,1,0]\n"
                                  "#VertexFaces 2\n[1,2,3]\n[1,3,4]\n#Material 1\nName Stone\n#FaceMatID 2\n1\n1\n"
                                  "#TextureCoords 5\n[0,0]\n[1,0]\n[1,1]\n[0,1]\n[0.5,0]\n"
                                  "#TextureCoordFaces 2\n[1,2,3]\n[5,3,4]\n"));
    Load({"Type=TSceneMesh\nName=Shared\nSourceName=shared.3dm", "Type=TSceneMesh\nName=Split\nSourceName=split.3dm"});
    Find("Meshes/Shared")->EnsureLoaded();
    Find("Meshes/Split")->EnsureLoaded();
    const TGLPrimitive& shared = *Find("Meshes/Shared")->OpaqueGroups.Item(0).Primitive;
    EXPECT_EQ(shared.Vertices.Count(), 4) << "texture numbers 1 and 5 at (0,0) share";
    EXPECT_EQ(Indices(shared), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    const TGLPrimitive& split = *Find("Meshes/Split")->OpaqueGroups.Item(0).Primitive;
    EXPECT_EQ(split.Vertices.Count(), 5);
    EXPECT_EQ(Indices(split), (std::vector<uint16_t>{0, 1, 2, 3, 2, 4}));
    // Vertex 3 is the copy of file vertex 1, so it keeps that vertex's position.
    EXPECT_EQ(split.Vertices[3], (TVector{0, 0, 0})) << "no transform: the file's coordinates";
}

TEST_F(SceneMeshes, GroupsFollowTheOrderOfMaterialNumbers) {
    // A multi-sub material with three standard subs; faces use numbers 1,3,1,2, so the groups
    // appear in the order 1,3,2 of first use.
    WriteModel("four.3dm", Model("#MaterialMultiSubObject 2\nName Logs\nNumSubs 3\n"
                                 "#MaterialStandard 2\nName Bark\nDiffuseMap bark.bmp\n"
                                 "#MaterialStandard 2\nName Grain\nOpacity 99\n"
                                 "#MaterialStandard 2\nName Ash\nOpacity 98\n",
                                 "#Vertices 3\n[0,0,0]\n[1,0,0]\n[0,1,0]\n"
                                 "#VertexFaces 4\n[1,2,3]\n[1,2,3]\n[1,2,3]\n[1,2,3]\n"
                                 "#Material 1\nName Logs\n#FaceMatID 4\n1\n3\n1\n2\n"));
    scene_->folder.Write("bark.bmp", test::Bmp24(32, 32, [](int, int) { return Rgb{90, 60, 30}; }));
    // The scene file's Logs has only two groups and gives group 2 an alpha of 0.5, which makes
    // that group transparent.
    Load({"Type=TSceneMesh\nName=Logs\nSourceName=four.3dm"},
         {"Type=TSceneMaterial\nName=Logs\nCount=2\nDiffuse2=1,1,1,0.5"});
    TSceneMesh& mesh = *Find("Meshes/Logs");
    mesh.EnsureLoaded();
    auto* material = Find<TSceneMaterial>("Materials/Logs");
    EXPECT_EQ(material->GroupCount(), 2) << "a material of the scene file is not filled";
    // Numbers 1, 3, 2: 1 is opaque; 3 and 2 both use group 1 (the last), which is transparent.
    ASSERT_EQ(mesh.OpaqueGroups.Count(), 1);
    ASSERT_EQ(mesh.AlphaGroups.Count(), 2);
    EXPECT_EQ(mesh.OpaqueGroups.Item(0).Material, material->Group(0));
    // Number 1 collects faces 0 and 2: two triangles, 6 indices.
    EXPECT_EQ(mesh.OpaqueGroups.Item(0).Primitive->Indices.Count(), 6) << "faces 0 and 2";
    EXPECT_EQ(mesh.AlphaGroups.Item(0).Material, material->Group(1));
    EXPECT_EQ(mesh.AlphaGroups.Item(1).Material, material->Group(1));
    // Only the first sub-material names a map.
    EXPECT_EQ(Find<TSceneTexture>("Textures/bark.bmp")->Format(), tfTexture);
    EXPECT_EQ(mesh.OpaqueGroups.Item(0).Texture, Find<TSceneTexture>("Textures/bark.bmp"));
    // The second alpha group comes from number 2 (Grain), which has no map.
    EXPECT_EQ(mesh.AlphaGroups.Item(1).Texture, nullptr);
}

// Opacity decides both the texture format and the material alpha: Key (99) with a map becomes a
// sprite texture yet keeps diffuse alpha 1, while Pane (98) gets alpha 0.98 and an ordinary
// texture.
TEST_F(SceneMeshes, OpacityChoosesTheTextureFormatAndTheAlpha) {
    WriteModel("glass.3dm", Model("#MaterialMultiSubObject 2\nName Glass\nNumSubs 2\n"
                                  "#MaterialStandard 3\nName Key\nOpacity 99\nDiffuseMap key.bmp\n"
                                  "#MaterialStandard 4\nName Pane\nOpacity 98\nDiffuseMap pane.bmp\nTwoSided True\n",
                                  "#Vertices 3\n[0,0,0]\n[1,0,0]\n[0,1,0]\n#VertexFaces 2\n[1,2,3]\n[1,2,3]\n"
                                  "#Material 1\nName Glass\n#FaceMatID 2\n1\n2\n"));
    // Red is x*8, so column 0 is pure black (0,0,0) and column 31 is 248; the black column gives
    // the sprite format something to make transparent.
    scene_->folder.Write("key.bmp", test::Bmp24(32, 32, [](int x, int) { return Rgb{uint8_t(x * 8), 0, 0}; }));
    scene_->folder.Write("pane.bmp", test::Bmp24(32, 32, [](int, int) { return Rgb{200, 220, 255}; }));
    Load({"Type=TSceneMesh\nName=Glass\nSourceName=glass.3dm"});
    TSceneMesh& mesh = *Find("Meshes/Glass");
    mesh.EnsureLoaded();
    EXPECT_EQ(Find<TSceneTexture>("Textures/key.bmp")->Format(), tfSprite) << "black becomes transparent";
    EXPECT_EQ(Find<TSceneTexture>("Textures/pane.bmp")->Format(), tfTexture);
    auto* material = Find<TSceneMaterial>("Materials/Glass");
    ASSERT_EQ(material->GroupCount(), 2) << "one group per sub-material";
    EXPECT_FLOAT_EQ(material->Group(0)->GLMaterial().Diffuse().a, 1);
    EXPECT_FLOAT_EQ(material->Group(1)->GLMaterial().Diffuse().a, 0.98f);
    EXPECT_EQ(material->Group(1)->GLMaterial().Face(), GLenum(GL_FRONT_AND_BACK)) << "two-sided";
    EXPECT_EQ(mesh.AlphaGroups.Count(), 2) << "a sprite texture and a transparent material both blend";
}

// Each case is the object body after kStone and the exact message it must raise; face and frame
// numbers in the messages count from 0, while vertex and texture numbers are the file's own, which
// count from 1.
TEST_F(SceneMeshes, FilesThatCannotMakeAMeshFailClearly) {
    struct Bad {
        const char* model;
        const char* message;
    };
    const Bad cases[] = {
        {"#Vertices 3\n[0,0,0]\n[1,0,0]\n[0,1,0]\n#VertexFaces 1\n[1,2,3]\n#Material 1\nName Stone\n"
         "#FaceMatID 1\n1001\n",
         "T3DMMeshLoader.AddMesh: FaceID>1000"},
        {"#Vertices 3\n[0,0,0]\n[1,0,0]\n[0,1,0]\n#VertexFaces 1\n[1,2,3]\n#Material 1\nName Marble\n",
         "T3DMMeshLoader.AddMesh error: Thing names material \"Marble\", which the file does not have"},
        {"#Vertices 3\n[0,0,0]\n[1,0,0]\n[0,1,0]\n#VertexFaces 1\n[1,2,4]\n#Material 1\nName Stone\n",
         "T3DMMeshLoader.BuildGroup error: Thing: face 0 names vertex 4 of 3"},
        {"#Vertices 3\n[0,0,0]\n[1,0,0]\n[0,1,0]\n#VertexFaces 1\n[1,2,3]\n#Material 1\nName Stone\n"
         "#TextureCoords 1\n[0,0]\n#TextureCoordFaces 1\n[1,1,9]\n",
         "T3DMMeshLoader.BuildGroup error: Thing: face 0 names texture coordinate 9"},
        {"#Vertices 3\n[0,0,0]\n[1,0,0]\n[0,1,0]\n#VertexFaces 1\n[1,2,3]\n#Material 1\nName Stone\n"
         "#Animation 1\nLength 1\n#AnimMesh 1\nFrame 0\n[0,0,0]\n",
         "T3DMMeshLoader.BuildGroup error: Thing: frame 0 has 1 of 3 vertices"},
    };
    // Reusing the same file and mesh names works because each Load replaces the whole scene.
    for (const Bad& bad : cases) {
        WriteModel("bad.3dm", Model(kStone, bad.model));
        Load({"Type=TSceneMesh\nName=Bad\nSourceName=bad.3dm"});
        TSceneMesh& mesh = *Find("Meshes/Bad");
        // ErrorOf runs the call and returns the message of the error it raises, so the message
        // must match exactly.
        EXPECT_EQ(ErrorOf([&] { mesh.EnsureLoaded(); }), bad.message);
        // A failed load leaves the mesh unloaded and without groups, so a later call starts from
        // scratch.
        EXPECT_FALSE(mesh.Loaded());
        EXPECT_TRUE(mesh.OpaqueGroups.Empty()) << "nothing half-built stays";
    }
    // Outside a mesh list no material can be found.
    WriteModel("stone.3dm", Model(kStone, "#Vertices 3\n[0,0,0]\n[1,0,0]\n[0,1,0]\n#VertexFaces 1\n[1,2,3]\n"
                                          "#Material 1\nName Stone\n"));
    // The mesh sits in a plain TResource list, which has no Materials key, so the Stone material
    // cannot be placed anywhere.
    scene_->Load("[MainScene]\nCount=1\n[MainScene1]\nType=TResource\nName=Things\nCount=1\n"
                 "[Things1]\nType=TSceneMesh\nName=Stone\nSourceName=stone.3dm\n");
    EXPECT_EQ(ErrorOf([&] { Find("Things/Stone")->EnsureLoaded(); }),
              "TSceneMesh.AddGroup error: Material is not assigned!");
    // A file without objects leaves the mesh without groups.
    WriteModel("empty.3dm", "#Header 1\nVersion 1\n");
    Load({"Type=TSceneMesh\nName=Empty\nSourceName=empty.3dm"});
    // Rendering loads the header-only file without error, and the mesh ends up with no frames.
    Find("Meshes/Empty")->RenderOpaque();
    EXPECT_EQ(Find("Meshes/Empty")->FrameCount(), 0);
}

// --- animation ---

TEST_F(SceneMeshes, FramesAreInterpolatedAtTheirRate) {
    // Frame f moves all three vertices to x = 10f, so frames 0 to 3 lie at x 0, 10, 20 and 30, and
    // the animation wraps from frame 3 back to frame 0.
    std::string frames;
    for (int f = 0; f < 4; ++f) {
        const std::string x = std::to_string(f * 10);
        frames += "Frame " + std::to_string(f) + "\n[" + x + ",0,0]\n[" + x + ",1,0]\n[" + x + ",0,1]\n";
    }
    WriteModel("wave.3dm", Model(kStone, "#Vertices 3\n[0,0,0]\n[0,1,0]\n[0,0,1]\n#VertexFaces 1\n[1,2,3]\n"
                                         "#Material 1\nName Stone\n#Animation 1\nLength 4\n#AnimMesh 0\n" +
                                             frames));
    // FPS=6 means one second advances the position by six frames; FrameIndex is the starting
    // position.
    Load({"Type=TSceneMesh\nName=Wave\nSourceName=wave.3dm\nFPS=6\nFrameIndex=3.5"});
    TSceneMesh& mesh = *Find("Meshes/Wave");
    mesh.EnsureLoaded();
    ASSERT_EQ(mesh.FrameCount(), 4);
    const TGLPrimitive& p = *mesh.OpaqueGroups.Item(0).Primitive;
    EXPECT_FLOAT_EQ(mesh.FramePosition, 3.5f) << "loading sets the frame index";
    // 3.5 lies between frame 3 (x 30) and frame 0 (x 0) with weight 0.5, so x = 30 + 0.5 × (0 −
    // 30) = 15.
    EXPECT_FLOAT_EQ(p.Vertices[0].x, 15) << "half way from frame 3 back to frame 0";

    mesh.Animate(0.25f);  // 3.5 + 0.25 x 6 = 5.0: frames 1 and 2, weight 0
    EXPECT_FLOAT_EQ(mesh.FramePosition, 1.0f);
    EXPECT_FLOAT_EQ(p.Vertices[0].x, 10);
    // 30 + 0.75 × (0 − 30) = 7.5.
    mesh.SetFrame(3.75);  // frames 3 and 0, weight 0.75
    EXPECT_FLOAT_EQ(p.Vertices[0].x, 7.5f);
    ASSERT_EQ(p.Normals.Count(), 3) << "the normals of the frames follow";
    // Each frame's triangle has edges (0,1,0) and (0,0,1), whose cross product is (1,0,0), so the
    // interpolated normal points along x.
    EXPECT_NEAR(p.Normals[0].x, 1, 1e-5);
    // With 4 frames, −0.25 + 4 = 3.75.
    mesh.SetFrame(-0.25);  // wraps below 0 as above
    EXPECT_FLOAT_EQ(mesh.FramePosition, 3.75f);
    // A huge value must still wrap into [0, 4) instead of overflowing or going out of range.
    mesh.SetFrame(1e30);
    EXPECT_GE(mesh.FramePosition, 0);
    EXPECT_LT(mesh.FramePosition, 4);
    mesh.SetFrame(2);
    // Resetting returns to the loaded FrameIndex (3.5), not to 0 or to the last SetFrame.
    mesh.ResetAnimation();
    EXPECT_FLOAT_EQ(mesh.FramePosition, 3.5f);

    // Saving writes the present position as the frame index.
    mesh.SetFrame(1.25);
    // The writer needs the scene so that references such as the material can be saved as list
    // paths.
    TResourceLoader writer;
    writer.Scene = scene_->scene.get();
    writer.OpenForWrite();
    writer.Section = "W";
    mesh.SaveToLoader(writer);
    EXPECT_EQ(*writer.File()->Find("W", "FrameIndex"), "1.25");
    EXPECT_EQ(*writer.File()->Find("W", "FPS"), "6");
    EXPECT_EQ(*writer.File()->Find("W", "SourceName"), "wave.3dm") << "relative to the list's path";
    // The material made from the file is saved as its path in the mesh list's material list.
    EXPECT_EQ(*writer.File()->Find("W", "Material"), "Materials/Stone");
}

// The list file gives one model per line; FileIndex chooses the line, counting from 0.
TEST_F(SceneMeshes, FileListsChooseTheModel) {
    WriteModel("a.3dm", Model(kStone, "#Vertices 3\n[0,0,0]\n[1,0,0]\n[0,1,0]\n#VertexFaces 1\n[1,2,3]\n"
                                      "#Material 1\nName Stone\n"));
    WriteModel("b.3dm", Model(kStone, "#Vertices 4\n[0,0,0]\n[1,0,0]\n[0,1,0]\n[1,1,0]\n#VertexFaces 2\n[1,2,3]\n"
                                      "[2,4,3]\n#Material 1\nName Stone\n"));
    WriteModel("models.lst", "a.3dm\nb.3dm\n");
    Load({"Type=TSceneMesh\nName=M\nFileListName=models.lst\nFileIndex=0"});
    TSceneMesh& mesh = *Find("Meshes/M");
    EXPECT_EQ(mesh.SourceName(), "a.3dm");
    mesh.EnsureLoaded();
    EXPECT_EQ(mesh.OpaqueGroups.Item(0).Primitive->Vertices.Count(), 3);
    // Changing the host setting and reloading settings switches the mesh to the second line of the
    // list.
    scene_->host.settings["modelsIndex"] = "1";
    scene_->scene->LoadSettings();
    EXPECT_EQ(mesh.SourceName(), "b.3dm");
    // Switching models discards the old groups at once; the new file is read on the next use.
    EXPECT_TRUE(mesh.OpaqueGroups.Empty()) << "the groups go with the old model";
    // Rendering triggers the lazy load of b.3dm and its four vertices.
    mesh.RenderOpaque();
    EXPECT_EQ(mesh.OpaqueGroups.Item(0).Primitive->Vertices.Count(), 4);
    // Clearing the host settings first shows that SaveSettings writes the index back itself.
    scene_->host.settings.clear();
    scene_->scene->SaveSettings();
    EXPECT_EQ(scene_->host.settings["modelsIndex"], "1");
}

// --- sprites ---

class Sprites : public SceneMeshes {
protected:
    // Every pixel has palette index 1, and the whole palette is white, so the texture is solid
    // white; the material's white emission keeps the plate white without lighting. textureKeys are
    // appended to the texture section and spriteKeys to the sprite section.
    void LoadClock(const std::string& textureKeys, const std::string& spriteKeys) {
        std::vector<Rgb> palette(256, Rgb{255, 255, 255});
        scene_->folder.Write("clock.bmp", test::Bmp8(256, 256, palette, [](int, int) { return uint8_t(1); }));
        Load({"Type=TSceneSprite\nName=Plate\n" + spriteKeys},
             {"Type=TSceneMaterial\nName=M\nCount=1\nEmission1=1,1,1,1"},
             {"Type=TSceneTexture\nName=clock.bmp\nTextureName=clock.bmp\n" + textureKeys});
    }
    TSceneSprite& Plate() { return *Find<TSceneSprite>("Meshes/Plate"); }
};

TEST_F(Sprites, APlateIsAQuadCutFromTheTexels) {
    // A 180×131 texel cut from the corner of the 256×256 texture.
    LoadClock("", "Texture=Textures/clock.bmp\nMaterial=Materials/M\nStartU=0\nStartV=0\nWidth=180\nHeight=131");
    TSceneSprite& plate = Plate();
    plate.Color = 0x80402010;
    plate.UpdateSpriteMesh();
    ASSERT_TRUE(plate.Built());
    ASSERT_EQ(plate.OpaqueGroups.Count(), 1);
    const TGLPrimitive& quad = *plate.OpaqueGroups.Item(0).Primitive;
    EXPECT_EQ(Indices(quad), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // The quad spans Width−1 by Height−1 units (0..179, 0..130), one unit per texel.
    const TVector corners[] = {{0, 130, 0}, {0, 0, 0}, {179, 0, 0}, {179, 130, 0}};
    // Coordinates are texel numbers over 255, and v counts from the top: the bottom edge is (255 −
    // 130)/255 = 125/255.
    const TTexCoord coords[] = {{0, 1}, {0, 125.0f / 255}, {179.0f / 255, 125.0f / 255}, {179.0f / 255, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad.Vertices[i], corners[i]) << i;
        EXPECT_NEAR(quad.TexCoords[0][i].u, coords[i].u, 1e-6) << i;
        EXPECT_NEAR(quad.TexCoords[0][i].v, coords[i].v, 1e-6) << i;
        ExpectNear(quad.Normals[i], {0, 0, 1}, "normal");
    }
    // One colour is stored for the whole quad rather than one per corner.
    ASSERT_EQ(quad.Colors.Count(), 1);
    EXPECT_EQ(quad.Colors[0], 0x80402010u);
    plate.Color = 0xFF00FF00;
    // The update rewrites the same primitive, so the `quad` reference taken earlier still sees the
    // new colour.
    plate.UpdateSpriteMesh();
    EXPECT_EQ(quad.Colors[0], 0xFF00FF00u) << "the colour follows on every call";
}

TEST_F(Sprites, ASpriteNeedsATextureAndAMaterial) {
    // Each LoadClock reloads the scene, so the second case does not keep the first sprite.
    LoadClock("", "Material=Materials/M");
    EXPECT_EQ(ErrorOf([&] { Plate().RenderOpaque(); }), "TSceneSprite.UpdateSpriteMesh error: Texture=nil!");
    LoadClock("", "Texture=Textures/clock.bmp");
    EXPECT_EQ(ErrorOf([&] { Plate().RenderOpaque(); }), "TSceneMesh.AddGroup error: Material is not assigned!");
}

TEST_F(Sprites, AnAlphaSpriteIsDrawnOnlyInTheBlendedPass) {
    // The alpha map makes the texture alpha, which sends the sprite to the blended groups.
    LoadClock("AlphaName=clock.bmp", "Texture=Textures/clock.bmp\nMaterial=Materials/M\nWidth=32\nHeight=32");
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // An orthographic projection of 0..64 with an identity modelview makes one unit one pixel, so
    // the 32×32 plate covers pixels 0..31.
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Lighting and culling are turned off so the readback depends only on the texture, the colour
    // and the pass.
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // GL state was changed directly above, so the cached render state is reset to match it before
    // drawing.
    RenderState().ResetRenderState();
    TSceneSprite& plate = Plate();
    plate.RenderOpaque();
    EXPECT_TRUE(plate.OpaqueGroups.Empty());
    ASSERT_EQ(plate.AlphaGroups.Count(), 1);
    EXPECT_TRUE(plate.Alpha);
    // The clear colour is black, so red 0 at (10,10) means the opaque pass drew nothing.
    EXPECT_EQ(test::ReadPixel(10, 10)[0], 0) << "nothing in the opaque pass";
    plate.RenderAlpha();
    EXPECT_TRUE(RenderState().Blend());
    EXPECT_TRUE(RenderState().AlphaTest());
    EXPECT_GT(test::ReadPixel(10, 10)[0], 200) << "the white plate in the blended pass";
    // (40,40) lies outside the 32-pixel quad.
    EXPECT_EQ(test::ReadPixel(40, 40)[0], 0) << "only within the quad";
    // Turns blending and the alpha test off again after the blended pass.
    RenderState().SetBlendMode(false, false);
}

TEST_F(Sprites, SpriteKeysAreWrittenAfterTheMeshKeys) {
    LoadClock("", "Texture=Textures/clock.bmp\nMaterial=Materials/M\nOriginX=5\nOriginY=-6\nWidth=7\nHeight=8\n"
                  "StartU=9\nStartV=10");
    TResourceLoader writer;
    writer.Scene = scene_->scene.get();
    writer.OpenForWrite();
    writer.Section = "S";
    // Writes the mesh keys first and then the sprite keys into the same section S.
    Plate().SaveToLoader(writer);
    const TIniContent& file = *writer.File();
    EXPECT_EQ(*file.Find("S", "Texture"), "Textures/clock.bmp");
    EXPECT_EQ(*file.Find("S", "Material"), "Materials/M");
    EXPECT_EQ(*file.Find("S", "OriginY"), "-6");
    EXPECT_EQ(*file.Find("S", "StartV"), "10");
    // FPS is written as 6 although the sprite section never sets it.
    EXPECT_EQ(*file.Find("S", "FPS"), "6");
}

}  // namespace
}  // namespace calidor
