// Scene textures and materials on a real OpenGL context (Mesa): the format
// table, the reduction rules, the box filter read back from GL, the alpha and
// key-colour variants, file lists, sources, settings and keys; materials and
// their faces.
#include "SceneTestSupport.h"

#include "assets/ResourceFile.h"
#include "core/Error.h"
#include "gl/GLMaterials.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneTextures.h"
#include "support/Errors.h"
#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

namespace calidor {
namespace {

using test::Bytes;
using test::Rgb;

using test::ErrorOf;

// --- rules without GL ---

TEST(SceneTextureRules, ReductionFollowsQualityAndSize) {
    // One row per texture size and quality setting, with the reduction expected for it.
    struct Case {
        TTextureQuality quality;
        int width, height, reduction;
    };
    // Reduction depends on both quality and size. For example, Low gives 4 at 512x512 but 2 at
    // 1024x1024 and at 256x256, and 1 at 32x32 and at 16x1024. Medium gives 2 only at 512x512 and
    // at 2048x64.
    const Case cases[] = {
        {tqHigh, 1024, 1024, 1},  {tqHigh, 512, 512, 1},   {tqMedium, 1024, 1024, 1}, {tqMedium, 512, 512, 2},
        {tqMedium, 256, 256, 1},  {tqLow, 1024, 1024, 2},  {tqLow, 512, 512, 4},      {tqLow, 256, 256, 2},
        {tqLow, 64, 512, 2},      {tqLow, 32, 32, 1},      {tqLow, 16, 1024, 1},      {tqMedium, 2048, 64, 2},
        {tqMedium, 64, 1024, 1},
    };
    // On a failure, the streamed text names the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(ReductionFor(c.quality, c.width, c.height), c.reduction)
            << QualityText(c.quality) << " " << c.width << "x" << c.height;
}

TEST(SceneTextureRules, SettingTextsAreFoundBySubstring) {
    EXPECT_EQ(TextureFormatFromText("Sprite"), tfSprite);
    // "AlphaTexture" contains both "Alpha" and "Texture". Because "Texture" is searched for first,
    // the result is tfTexture.
    EXPECT_EQ(TextureFormatFromText("AlphaTexture"), tfTexture) << "\"Texture\" is looked for first";
    EXPECT_EQ(TextureFormatFromText("Alpha"), tfAlphaFormat);
    // Lower-case "alpha" matches no name and gives tfTexture.
    EXPECT_EQ(TextureFormatFromText("alpha"), tfTexture) << "case-sensitive";
    // "VeryHigh" contains "High", so it counts as High. Lower-case "high" below gives tqLow.
    EXPECT_EQ(QualityFromText("VeryHigh"), tqHigh);
    EXPECT_EQ(QualityFromText("Medium"), tqMedium);
    EXPECT_EQ(QualityFromText("high"), tqLow);
    EXPECT_EQ(ColorBitFromText("32bit"), cbBit32);
    EXPECT_EQ(ColorBitFromText("16"), cbBit16);
    // "24bit" matches neither 32 nor 16 and gives cbCompressed.
    EXPECT_EQ(ColorBitFromText("24bit"), cbCompressed);
}

// --- GL fixtures ---

uint8_t Hash(int x, int y, int salt) { return uint8_t((x * 73 + y * 151 + salt * 37 + (x * y) % 61) & 0xFF); }
// Colour pictures and alpha pictures use different salts, so their texels are unrelated but
// reproducible from x and y alone.
Rgb ColourAt(int x, int y) { return Rgb{Hash(x, y, 1), Hash(x, y, 2), Hash(x, y, 3)}; }
Rgb AlphaAt(int x, int y) { return Rgb{Hash(x, y, 4), Hash(x, y, 5), Hash(x, y, 6)}; }

// Each test gets a fresh real GL context, so textures are actually uploaded and can be read back.
class SceneTextures : public ::testing::Test {
protected:
    void SetUp() override {
        gl_ = std::make_unique<test::GLTestContext>();
        // A failed assertion in SetUp ends the test before the scene is made.
        ASSERT_TRUE(gl_->Ok()) << gl_->Error();
        // The scene's host uses this test context instead of an inactive one of its own.
        scene_ = std::make_unique<test::LoadedScene>(&gl_->OpenGL());
    }
    void TearDown() override {
        scene_.reset();  // the scene's GL objects go before their context
        gl_.reset();
    }

    testing::TempFolder& Folder() { return scene_->folder; }
    TMainScene& Scene() { return *scene_->scene; }
    TSceneTextureList* List() { return scene_->Find<TSceneTextureList>("Textures"); }

    // A list "Textures" with the given keys holding textures T1, T2, ...
    // with the given keys each.
    void Load(const std::string& listKeys, const std::vector<std::string>& textures) {
        // listKeys is inserted as it stands, so "" leaves a blank line. For example, Load("",
        // {"TextureName=a.bmp"}) gives a list section with Count=1 and one section [Textures1]
        // with Name=T1.
        std::string text = "[MainScene]\nCount=1\n[MainScene1]\nType=TSceneTextureList\nName=Textures\n" + listKeys +
                           "\nCount=" + std::to_string(textures.size()) + "\n";
        for (size_t i = 0; i < textures.size(); ++i)
            text += "[Textures" + std::to_string(i + 1) + "]\nType=TSceneTexture\nName=T" + std::to_string(i + 1) +
                    "\n" + textures[i] + "\n";
        scene_->Load(text);
    }
    // Textures are numbered from 1, and their paths go through the list, as in "Textures/T2".
    TSceneTexture* Texture(int n = 1) { return scene_->Find<TSceneTexture>("Textures/T" + std::to_string(n)); }

    // The uploaded texture's texels, row 0 first, blue, green, red, alpha.
    static std::vector<uint8_t> ReadBack(TSceneTexture& texture) {
        // Binding first makes sure the GL texture exists and has been uploaded before it is read.
        texture.Bind();
        const TGLTexture& gl = *texture.GLTexture();
        std::vector<uint8_t> texels(size_t(gl.Width()) * size_t(gl.Height()) * 4);
        // Alignment 1 packs rows tightly, so texel (x, y) starts at byte (y * width + x) * 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reads mip level 0 back as BGRA bytes, which is the layout that Expected and the index
        // arithmetic assume.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    std::unique_ptr<test::GLTestContext> gl_;
    std::unique_ptr<test::LoadedScene> scene_;
};

// --- the GL texture's format ---

TEST_F(SceneTextures, FormatColourDepthAndAnimationChooseTheGLFormat) {
    // Only T1 is driven through the table. T2 and T3 check that their Format keys were read.
    Load("", {"TextureName=a.bmp", "TextureName=a.bmp\nFormat=Alpha", "TextureName=a.bmp\nFormat=Sprite"});
    const TGLTextureList& gl = Scene().Context()->Textures();
    struct Case {
        TTextureFormat format;
        bool animated;
        TTextureColorBit colorBit;
        GLenum internal;
    };
    // Compressed formats come from the context's own table. An animated texture always gets an
    // uncompressed 8-bit format, as in the Texture and Alpha rows for animated textures.
    const Case cases[] = {
        {tfTexture, false, cbBit16, GL_RGB5},         {tfTexture, false, cbBit32, GL_RGB8},
        {tfTexture, false, cbCompressed, gl.CompressedRGBFormat}, {tfTexture, true, cbCompressed, GL_RGB8},
        {tfAlphaFormat, false, cbBit16, GL_RGBA4},    {tfAlphaFormat, false, cbBit32, GL_RGBA8},
        {tfAlphaFormat, false, cbCompressed, gl.CompressedRGBAFormat}, {tfAlphaFormat, true, cbBit16, GL_RGBA8},
        {tfSprite, false, cbBit16, GL_RGB5_A1},       {tfSprite, false, cbBit32, GL_RGBA8},
        {tfSprite, false, cbCompressed, gl.CompressedRGBAFormat}, {tfSprite, true, cbBit16, GL_RGBA8},
    };
    TSceneTexture& texture = *Texture(1);
    for (const Case& c : cases) {
        // The colour depth is set on the list before each CreateGLTexture, which reads it.
        List()->SetColorBit(c.colorBit);
        texture.Animated = c.animated;
        texture.CreateGLTexture(c.format);
        EXPECT_EQ(texture.GLTexture()->InternalFormat(), c.internal)
            << TextureFormatText(c.format) << " animated=" << c.animated << " " << ColorBitText(c.colorBit);
        // Only tfTexture drops the alpha channel and sends BGR.
        EXPECT_EQ(texture.GLTexture()->Format(), c.format == tfTexture ? GL_BGR_EXT : GL_BGRA_EXT);
        // The alpha reference depends only on format: 0.5 for sprites, 0.02 for Alpha and 0 for
        // Texture.
        EXPECT_FLOAT_EQ(texture.GLTexture()->AlphaReference,
                        c.format == tfSprite ? 0.5f : c.format == tfAlphaFormat ? 0.02f : 0.0f);
    }
    EXPECT_EQ(Texture(2)->Format(), tfAlphaFormat);
    EXPECT_EQ(Texture(3)->Format(), tfSprite);
}

TEST_F(SceneTextures, ChangedSettingsApplyToTexturesThatExist) {
    Folder().Write("a.bmp", test::Bmp24(64, 64, ColourAt));
    Load("ColorBit=32bit", {"TextureName=a.bmp\nFormat=Sprite", "TextureName=a.bmp"});
    TSceneTexture& sprite = *Texture(1);
    // Binding uploads the sprite, so the next step can observe the change of state.
    sprite.Bind();
    ASSERT_TRUE(sprite.GLTexture()->Uploaded());
    List()->SetColorBit(cbBit16);
    // Changing the colour depth marks an existing texture for upload again instead of re-sending
    // it at once.
    EXPECT_FALSE(sprite.GLTexture()->Uploaded()) << "uploaded again on the next use";
    EXPECT_EQ(sprite.GLTexture()->InternalFormat(), GL_RGB5_A1);
    List()->SetMipMap(true);
    // The expected filters differ between the generic render mode and hardware modes.
    const bool generic = Scene().Context()->RenderMode() == rmGeneric;
    EXPECT_EQ(sprite.GLTexture()->MinFilter, generic ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
        << "a change gives every format mipmaps in hardware";
    // T2 has not been bound yet, so it has no GL texture for the setting to change.
    EXPECT_EQ(Texture(2)->GLTexture(), nullptr) << "textures not made yet stay so";
    Texture(2)->Bind();
    EXPECT_EQ(Texture(2)->GLTexture()->MinFilter, generic ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    // Reading back binds the sprite, which sends it again with the new format and mipmaps.
    ReadBack(sprite);  // sent again with the new format and mipmaps
}

// --- pictures and reduction ---

TEST_F(SceneTextures, APictureOfOtherSidesIsStretchedToPowersOfTwo) {
    Folder().Write("wide.jpg", test::Jpeg(300, 200, ColourAt));
    Load("", {"TextureName=wide.jpg"});
    Texture()->Bind();
    EXPECT_EQ(Texture()->SourceWidth(), 300);
    EXPECT_EQ(Texture()->SourceHeight(), 200);
    // Each side is brought to a power of two: 300 gives 256 and 200 gives 128.
    EXPECT_EQ(Texture()->GLTexture()->Width(), 256);
    EXPECT_EQ(Texture()->GLTexture()->Height(), 128);
}

// The expected texel of the box filter, straight from its definition.
struct Expected {
    // Fields are in BGRA order, matching the bytes from ReadBack.
    uint8_t b, g, r, a;
};
Expected BoxTexel(int x, int y, int height, int reduction) {
    // The sample sets cover reductions 1, 2 and 4. At 1 the pixel itself is used. At 2 all four
    // pixels of the 2x2 block are used. At 4 eight of the sixteen pixels of the 4x4 block are
    // used, two from each row.
    static const std::vector<std::pair<int, int>> samples[] = {
        {{0, 0}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {1, 2}, {3, 2}, {1, 3}, {3, 3}}};
    const auto& block = samples[reduction == 1 ? 0 : reduction == 2 ? 1 : 2];
    // Texture row 0 is the bottom row of the picture, so y is flipped. For example, with height
    // 256 and reduction 2, texture row 0 averages picture rows 510 and 511.
    const int top = (height - 1 - y) * reduction, left = x * reduction;
    unsigned b = 0, g = 0, r = 0, a = 0;
    for (auto [dx, dy] : block) {
        Rgb c = ColourAt(left + dx, top + dy), k = AlphaAt(left + dx, top + dy);
        b += c.b;
        g += c.g;
        r += c.r;
        // Alpha is the mean of the alpha picture's three channels, summed here and divided by 3n
        // below. At reduction 2 that means twelve values divided by 12, truncated.
        a += unsigned(k.r) + k.g + k.b;
    }
    const unsigned n = unsigned(block.size());
    return {uint8_t(b / n), uint8_t(g / n), uint8_t(r / n), uint8_t(a / (3 * n))};
}

TEST_F(SceneTextures, TheBoxFilterAveragesEachBlockAtEveryReduction) {
    Folder().Write("colour.bmp", test::Bmp24(512, 512, ColourAt));
    Folder().Write("alpha.bmp", test::Bmp24(512, 512, AlphaAt));
    // Each quality reloads the same two pictures, and textures are looked up again after every
    // load.
    for (const char* quality : {"High", "Medium", "Low"}) {
        Load(std::string("ColorBit=32bit\nQuality=") + quality,
             {"TextureName=colour.bmp", "TextureName=colour.bmp\nAlphaName=alpha.bmp"});
        for (TSceneTexture* texture : {Texture(1), Texture(2)}) {
            const bool alpha = texture == Texture(2);
            std::vector<uint8_t> texels = ReadBack(*texture);
            const int reduction = texture->Reduction();
            // For 512x512 pictures, High, Medium and Low must give reductions 1, 2 and 4, matching
            // the rule table.
            EXPECT_EQ(reduction, quality[0] == 'H' ? 1 : quality[0] == 'M' ? 2 : 4);
            const int side = 512 / reduction;
            ASSERT_EQ(texture->GLTexture()->Width(), side);
            int wrong = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const uint8_t* t = &texels[(size_t(y) * size_t(side) + size_t(x)) * 4];
                    Expected e = BoxTexel(x, y, side, reduction);
                    // A texture without an alpha picture must read back fully opaque.
                    if (t[0] != e.b || t[1] != e.g || t[2] != e.r || (alpha ? t[3] != e.a : t[3] != 255)) {
                        // At most three bad texels are reported, but every one is counted.
                        if (++wrong <= 3)
                            ADD_FAILURE() << quality << (alpha ? " alpha" : "") << " texel " << x << "," << y << ": "
                                          << int(t[0]) << "," << int(t[1]) << "," << int(t[2]) << "," << int(t[3])
                                          << " want " << int(e.b) << "," << int(e.g) << "," << int(e.r) << ","
                                          << int(e.a);
                    }
                }
            EXPECT_EQ(wrong, 0) << quality << (alpha ? " alpha" : "");
        }
    }
}

TEST_F(SceneTextures, EightBitPicturesTakeOnePixelPerStep) {
    std::vector<Rgb> palette(256);
    for (int i = 0; i < 256; ++i) palette[size_t(i)] = Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
    // Low quality at 128 x 128: a step of 2.
    Folder().Write("p.bmp", test::Bmp8(128, 128, palette, [](int x, int y) { return uint8_t(x + 2 * y); }));
    Load("ColorBit=32bit\nQuality=Low", {"TextureName=p.bmp"});
    std::vector<uint8_t> texels = ReadBack(*Texture());
    ASSERT_EQ(Texture()->Reduction(), 2);
    // The expected index is 2x + 4(63 - y). For example, (5,9) gives 10 + 216 = 226, (0,0) gives
    // 252 and (63,63) gives 126.
    for (auto [x, y] : {std::pair{0, 0}, {5, 9}, {63, 63}}) {
        const uint8_t* t = &texels[(size_t(y) * 64 + size_t(x)) * 4];
        const Rgb want = palette[uint8_t(2 * x + 2 * (2 * (63 - y)))];  // the block's top-left pixel
        EXPECT_EQ(t[2], want.r) << x << "," << y;
        EXPECT_EQ(t[1], want.g) << x << "," << y;
        EXPECT_EQ(t[0], want.b) << x << "," << y;
    }
}

TEST_F(SceneTextures, AnAnimatedTextureTakesItsOwnBrightnessAsAlpha) {
    Folder().Write("FLAME.jpg", test::Jpeg(256, 256, ColourAt, 100));
    Load("", {"TextureName=FLAME.jpg\nAlphaName=FLAME.jpg\nAnimated=1"});
    TSceneTexture& texture = *Texture();
    EXPECT_EQ(texture.Format(), tfAlphaFormat) << "an alpha name makes the default format Alpha";
    std::vector<uint8_t> texels = ReadBack(texture);
    EXPECT_EQ(texture.GLTexture()->InternalFormat(), GL_RGBA8) << "animated: never compressed";
    // Checks every 997th texel: its alpha must be the truncated mean of its blue, green and red.
    for (size_t i = 0; i < texels.size(); i += 4 * 997)
        EXPECT_EQ(texels[i + 3], (unsigned(texels[i]) + texels[i + 1] + texels[i + 2]) / 3) << i;
}

TEST_F(SceneTextures, KeyColourPixelsOfSpritesAreTransparent) {
    // Pixels where (x + y) % 3 == 0 are black, and all others are a fixed colour.
    auto colour = [](int x, int y) { return (x + y) % 3 == 0 ? Rgb{0, 0, 0} : Rgb{200, 50, 25}; };
    Folder().Write("s24.bmp", test::Bmp24(32, 32, colour));
    std::vector<Rgb> palette = {{9, 8, 7}, {1, 2, 3}};
    Folder().Write("s8.bmp", test::Bmp8(32, 32, palette, [](int x, int) { return uint8_t(x > 0); }));
    Load("ColorBit=32bit", {"TextureName=s24.bmp\nFormat=Sprite", "TextureName=s8.bmp\nFormat=Sprite\nAutoSpriteColor=1"});
    std::vector<uint8_t> texels = ReadBack(*Texture(1));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(texels[(size_t(y) * 32 + size_t(x)) * 4 + 3], (x + 31 - y) % 3 == 0 ? 0 : 255) << x << "," << y;
    texels = ReadBack(*Texture(2));
    // AutoSpriteColor takes the pixel at picture (0,0), palette entry 0, which is {9,8,7}. It is
    // stored with red in the lowest byte.
    EXPECT_EQ(Texture(2)->SpriteColor & 0xFFFFFF, 0x070809u) << "the top-left pixel through the palette";
    EXPECT_EQ(texels[3], 0) << "the key colour column";
    // The texel at x = 1 uses palette entry 1, which differs from the key, so it stays opaque.
    EXPECT_EQ(texels[4 + 3], 255);
    EXPECT_EQ(texels[4 + 2], 1) << "red through the palette";
}

TEST_F(SceneTextures, AlphaPicturesOfAnotherSizeAreRefused) {
    Folder().Write("clock.bmp", test::Bmp8(64, 64, std::vector<Rgb>(4), [](int, int) { return uint8_t(1); }));
    Folder().Write("ClockA.bmp", test::Bmp8(32, 32, std::vector<Rgb>(4), [](int, int) { return uint8_t(1); }));
    Load("", {"TextureName=clock.bmp\nAlphaName=ClockA.bmp"});
    // A 32x32 alpha picture does not match a 64x64 colour picture, so Bind fails with this
    // message.
    EXPECT_EQ(ErrorOf([&] { Texture()->Bind(); }),
              "TSceneTexture.AlphaFromBitmap error: Texture size is not equal Alpha size!");
    const TGLTexture* gl = Texture()->GLTexture();
    ASSERT_NE(gl, nullptr) << "the texture keeps its buffer";
    EXPECT_EQ(gl->Width(), 64);
    EXPECT_TRUE(gl->HasData());
    // After the refusal the buffer is zero-filled rather than left holding stale bytes.
    EXPECT_EQ(gl->Data()[0], 0) << "unfilled, not leftover memory";
}

TEST_F(SceneTextures, EightBitColourAndAlphaPairsTakeOnePixelPerStep) {
    std::vector<Rgb> grey(256);
    for (int i = 0; i < 256; ++i) grey[size_t(i)] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
    // Grey palettes: the colour picture varies with x, and the alpha picture varies with y.
    Folder().Write("clock.bmp", test::Bmp8(256, 256, grey, [](int x, int) { return uint8_t(x); }));
    Folder().Write("ClockA.bmp", test::Bmp8(256, 256, grey, [](int, int y) { return uint8_t(y); }));
    Load("ColorBit=32bit", {"TextureName=clock.bmp\nAlphaName=ClockA.bmp"});
    std::vector<uint8_t> texels = ReadBack(*Texture());
    const uint8_t* t = &texels[(size_t(10) * 256 + 20) * 4];
    EXPECT_EQ(t[2], 20);
    // Texel (20,10) comes from picture row 245, whose alpha is 245, that is 255 - 10.
    EXPECT_EQ(t[3], 255 - 10) << "texture row 10 is picture row 245";
}

TEST_F(SceneTextures, OtherExtensionsGiveAnEmptyTexture) {
    const Bytes jpeg = test::Jpeg(64, 64, ColourAt);
    Folder().Write("picture.jpeg", jpeg);
    Folder().Write("picture.jepg", jpeg);
    Load("", {"TextureName=picture.jpeg", "TextureName=picture.jepg", "TextureName=picture.png"});
    // ".jpeg" and ".png" both load nothing and leave width 0, without an error.
    for (int n : {1, 3}) {
        Texture(n)->Bind();
        EXPECT_EQ(Texture(n)->GLTexture()->Width(), 0) << n;
        EXPECT_EQ(Texture(n)->SourceWidth(), 0) << n;
    }
    Texture(2)->Bind();
    EXPECT_EQ(Texture(2)->GLTexture()->Width(), 64) << "\".jepg\" is read as JPEG";
}

TEST_F(SceneTextures, MissingFilesFailFromDiskAndAreEmptyThroughTheReader) {
    Load("", {"TextureName=missing.bmp"});
    // In disk mode a missing file throws, and the message names the file.
    std::string message = ErrorOf([&] { Texture()->Bind(); });
    EXPECT_NE(message.find("TSceneTexture.LoadBitmap error: Cannot open file"), std::string::npos) << message;
    EXPECT_NE(message.find("missing.bmp"), std::string::npos) << message;

    Folder().Write("bad.jpg", Bytes{'n', 'o', 'p', 'e'});
    Load("", {"TextureName=bad.jpg"});
    message = ErrorOf([&] { Texture()->Bind(); });
    EXPECT_NE(message.find("bad.jpg: Not a JPEG file"), std::string::npos) << message;

    // Through the scene-file reader (a folder here), a file it lacks is empty.
    TResourceFileReader& reader = ResourceFileReader();
    reader.SourceKind = skFolder;
    reader.SetPath("");
    Folder().Write("there.bmp", test::Bmp24(32, 16, ColourAt));
    // Load still writes and reads the scene file from disk. The switch to smReader afterwards
    // makes the later Binds read pictures through the reader, where a missing file gives an empty
    // texture.
    Load("", {"TextureName=missing.bmp", "TextureName=there.bmp"});
    Scene().SourceMode = smReader;
    Texture(1)->Bind();
    EXPECT_EQ(Texture(1)->GLTexture()->Width(), 0);
    Texture(2)->Bind();
    EXPECT_EQ(Texture(2)->GLTexture()->Width(), 32);
}

// --- file lists ---

TEST_F(SceneTextures, FileListsChooseEntriesAndPairs) {
    // The pairs file mixes "\n" and "\r\n" line endings and still gives six entries. The singles
    // file has no final newline and gives three.
    Folder().Write("pairs.txt", "c0.bmp\na0.bmp\nc1.bmp\na1.bmp\r\nc2.bmp\na2.bmp\n");
    Folder().Write("singles.txt", "x.bmp\ny.bmp\nz.bmp");
    Load("", {"FileListName=pairs.txt\nAlpha=1\nFileIndex=4", "FileListName=singles.txt\nFileIndex=-3",
              "FileListName=singles.txt\nFileIndex=4"});
    TSceneTexture& paired = *Texture(1);
    ASSERT_EQ(paired.FileList.size(), 6u);
    // With Alpha=1 the entries are paired, so FileIndex=4 is stored as 8 mod 6 = 2. GetFileIndex
    // reports pair 1, which is c1.bmp with a1.bmp.
    EXPECT_EQ(paired.FileIndex(), 2) << "8 mod 6";
    EXPECT_EQ(paired.GetFileIndex(), 1);
    EXPECT_EQ(paired.TextureName(), "c1.bmp");
    EXPECT_EQ(paired.AlphaName(), "a1.bmp");
    // -3 falls back to entry 0, and 4 wraps to 4 mod 3 = 1.
    EXPECT_EQ(Texture(2)->TextureName(), "x.bmp") << "a negative index is the first";
    EXPECT_EQ(Texture(3)->TextureName(), "y.bmp") << "4 mod 3";
    EXPECT_EQ(Texture(3)->GetFileIndex(), 1);
}

// --- settings and keys ---

TEST_F(SceneTextures, TheListStoresItsSettingsUnderItsName) {
    Folder().Write("sky.lst", "a.bmp\nb.bmp\n");
    Load("Quality=Medium", {"FileListName=sky.lst", "TextureName=a.bmp"});
    test::FakeSceneHost& host = scene_->host;
    // List options are keyed by the list's name. The file-list index is keyed by the list file's
    // name without extension, here "skyIndex". Per-texture keys are keyed by the texture's name.
    host.settings = {{"Textures Quality", "Low"}, {"Textures ColorBit", "16bit"}, {"Textures MipMap", "-1"},
                     {"skyIndex", "1"},           {"T2 LoadFromFile", "-1"},      {"T2 TextureName", "/x/y.bmp"}};
    Scene().LoadSettings();
    EXPECT_EQ(List()->Quality(), tqLow);
    EXPECT_EQ(List()->ColorBit(), cbBit16);
    EXPECT_TRUE(List()->MipMap());
    // The stored index 1 selects the second entry of sky.lst.
    EXPECT_EQ(Texture(1)->TextureName(), "b.bmp");
    EXPECT_TRUE(Texture(2)->LoadFromFile());
    EXPECT_EQ(Texture(2)->TextureName(), "/x/y.bmp");

    // Clearing the map first shows that SaveSettings writes every one of these keys itself.
    host.settings.clear();
    Scene().SaveSettings();
    EXPECT_EQ(host.settings["Textures Quality"], "Low");
    EXPECT_EQ(host.settings["Textures ColorBit"], "16bit");
    EXPECT_EQ(host.settings["Textures MipMap"], "-1");
    EXPECT_EQ(host.settings["skyIndex"], "1");
    EXPECT_EQ(host.settings["T1 LoadFromFile"], "0");
    // T1 is not loaded from a file of its own, so no TextureName is saved for it, while T2's is.
    EXPECT_EQ(host.settings.count("T1 TextureName"), 0u);
    EXPECT_EQ(host.settings["T2 TextureName"], "/x/y.bmp");
}

TEST_F(SceneTextures, KeysAreWrittenBack) {
    Load("ColorBit=16bit\nQuality=Low\nMipMap=1",
         {"TextureName=a.bmp\nAlphaName=b.bmp\nAnimated=1", "TextureName=s.bmp\nFormat=Sprite\nSpriteColor=1,2,3",
          "TextureName=t.bmp\nPath=/elsewhere/"});
    TResourceLoader writer;
    writer.Scene = &Scene();
    writer.OpenForWrite();
    writer.Section = "L";
    List()->SaveToLoader(writer);
    for (int n = 1; n <= 3; ++n) {
        writer.Section = "T" + std::to_string(n);
        Texture(n)->SaveToLoader(writer);
    }
    const TIniContent& file = *writer.File();
    // Absent keys read as "(none)", so that a test can assert that a key was not written.
    auto key = [&](const char* section, const char* name) {
        const std::string* value = file.Find(section, name);
        return value ? *value : std::string("(none)");
    };
    EXPECT_EQ(key("L", "Quality"), "Low");
    EXPECT_EQ(key("L", "ColorBit"), "16bit");
    EXPECT_EQ(key("L", "MipMap"), "1");
    // An AlphaName makes the default format Alpha, so T1 saves "Alpha" and the matching alpha
    // value 0.02.
    EXPECT_EQ(key("T1", "Format"), "Alpha");
    EXPECT_EQ(key("T1", "TextureName"), "a.bmp") << "relative to the texture's path";
    EXPECT_EQ(key("T1", "AlphaName"), "b.bmp");
    EXPECT_EQ(key("T1", "AlphaValue"), "0.02");
    EXPECT_EQ(key("T1", "Animated"), "1");
    EXPECT_EQ(key("T1", "Path"), "(none)");
    EXPECT_EQ(key("T2", "Format"), "Sprite");
    EXPECT_EQ(key("T2", "SpriteColor"), "1,2,3,255");
    EXPECT_EQ(key("T2", "AlphaValue"), "0.5");
    EXPECT_EQ(key("T2", "AlphaName"), "(none)");
    // T3 keeps the default format, so neither Format nor AlphaValue is written. Path is written
    // only for T3, whose path differs.
    EXPECT_EQ(key("T3", "Format"), "(none)");
    EXPECT_EQ(key("T3", "AlphaValue"), "(none)");
    EXPECT_EQ(key("T3", "Path"), "/elsewhere/");
    EXPECT_EQ(key("T3", "TextureName"), "t.bmp");
}

TEST_F(SceneTextures, ATextureOutsideATextureListIsRefused) {
    std::string message = ErrorOf([&] {
        // The texture's parent is a plain TResource, so loading it throws.
        scene_->Load("[MainScene]\nCount=1\n[MainScene1]\nType=TResource\nName=Things\nCount=1\n"
                     "[Things1]\nType=TSceneTexture\nName=T\n");
    });
    EXPECT_EQ(message, "TSceneTexture.LoadFromLoader error: Invalid class typecast");
}

// --- materials ---

TEST_F(SceneTextures, MaterialGroupsReadTheirNumberedKeys) {
    // Group keys are numbered from 1, but groups are indexed from 0, so Ambient1 belongs to
    // Group(0).
    scene_->Load(
        "[MainScene]\nCount=1\n[MainScene1]\nType=TSceneMaterialList\nName=Materials\nCount=2\n"
        "[Materials1]\nType=TSceneMaterial\nName=M\nCount=2\nUseVertexColor=0\nAmbient1=0.5,0.25,0\n"
        "Diffuse1=1,1,1,0.5\nShininess1=22.4\nFront1=0\nBack1=1\nSpecular2=0.1,0.2,0.3,1\nVertexColor2=0,1,0\n"
        "[Materials2]\nType=TSceneMaterial\nName=Plain\nCount=1\n");
    auto* material = scene_->Find<TSceneMaterial>("Materials/M");
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->GroupCount(), 2);
    EXPECT_FALSE(material->UseVertexColor);
    TGroupMaterial& first = *material->Group(0);
    // A colour with three components gets alpha 1.
    EXPECT_EQ(first.GLMaterial().Ambient(), (TColor{0.5f, 0.25f, 0, 1}));
    // Diffuse1 has alpha 0.5, which makes the first group transparent.
    EXPECT_TRUE(first.IsTransparent());
    EXPECT_FLOAT_EQ(first.GLMaterial().Shininess(), 22.4f);
    EXPECT_EQ(first.GLMaterial().Face(), GLenum(GL_BACK)) << "Front1=0, Back1=1: back faces only";
    TGroupMaterial& second = *material->Group(1);
    EXPECT_EQ(second.Index(), 1);
    EXPECT_EQ(second.VertexColor, (TColor{0, 1, 0, 1}));
    EXPECT_FALSE(second.IsTransparent());
    EXPECT_EQ(material->Group(2), nullptr);
    auto* plain = scene_->Find<TSceneMaterial>("Materials/Plain");
    EXPECT_EQ(plain->Group(0)->GLMaterial().Face(), GLenum(GL_FRONT)) << "without the keys: front faces only";

    // Applying sends the material to GL and marks it.
    first.Apply();
    // Apply sends the material to GL for its face, here GL_BACK, which the next lines read back.
    EXPECT_TRUE(first.MaterialApplied());
    GLfloat ambient[4] = {};
    glGetMaterialfv(GL_BACK, GL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.5f);
    // Any change to the GL material clears the applied mark.
    first.GLMaterial().SetShininess(3);
    EXPECT_FALSE(first.MaterialApplied()) << "changed since";

    TResourceLoader writer;
    writer.Scene = &Scene();
    writer.OpenForWrite();
    writer.Section = "M";
    material->SaveToLoader(writer);
    // Saving writes defaults too: Front1 appears as "0", and Ambient1 gains the alpha of 1.
    EXPECT_EQ(*writer.File()->Find("M", "Count"), "2");
    EXPECT_EQ(*writer.File()->Find("M", "Ambient1"), "0.5,0.25,0,1");
    EXPECT_EQ(*writer.File()->Find("M", "Front1"), "0");
    EXPECT_EQ(*writer.File()->Find("M", "Shininess1"), "3");
    EXPECT_EQ(*writer.File()->Find("M", "VertexColor2"), "0,1,0,1");
}

TEST_F(SceneTextures, AMaterialOfMoreGroupsThanFacesCanNameIsRefused) {
    std::string message = ErrorOf([&] {
        scene_->Load("[MainScene]\nCount=1\n[MainScene1]\nType=TSceneMaterialList\nName=Materials\nCount=1\n"
                     "[Materials1]\nType=TSceneMaterial\nName=M\nCount=2000000000\n");
    });
    // A group count above 1000 is refused while loading, and the message names the section.
    EXPECT_EQ(message, "TSceneMaterial.LoadFromLoader error: 2000000000 groups in Materials1, at most 1000");
}

}  // namespace
}  // namespace calidor
