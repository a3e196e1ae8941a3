// TGLTexture and TGLTextureList: derived sizes, size checks, the add
// operations' formats, and uploads read back from a real Mesa context.
#include <gtest/gtest.h>

#include <vector>

#include "core/Error.h"
#include "gl/GLTextures.h"
#include "support/GLTestContext.h"

namespace calidor {
namespace {

using test::GLContextTest;

TEST(Texture, DerivedSizesFollowFormatAndType) {
    TGLTextureList list(nullptr);
    TGLTexture* t = list.Add();
    EXPECT_EQ(t->Width(), 256);
    // 256 pixels × 3 bytes gives 768.
    EXPECT_EQ(t->RowSize(), 768);  // the defaults: GL_RGB, GL_UNSIGNED_BYTE
    struct Case {
        GLenum format, type;
        int32_t components, bytesPerPixel;
    } cases[] = {
        {GL_RGB, GL_UNSIGNED_BYTE, 3, 3},
        {GL_RGBA, GL_UNSIGNED_BYTE, 4, 4},
        {GL_BGR_EXT, GL_BYTE, 3, 3},
        {GL_BGRA_EXT, GL_UNSIGNED_BYTE, 4, 4},
        {GL_LUMINANCE_ALPHA, GL_UNSIGNED_SHORT, 2, 4},
        {GL_RGB, GL_FLOAT, 3, 12},
        {GL_ALPHA, GL_INT, 1, 4},
        {GL_RGB, GL_UNSIGNED_BYTE_3_3_2, 3, 1},
        {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 4, 2},
        {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 3, 2},
        {GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, 4},
        {GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, 4},
    };
    // Components follow the format. For plain types, the byte count is components × type size (2 ×
    // 2, 3 × 4). Packed types count as their whole size, whatever the component count.
    for (const Case& c : cases) {
        // The internal format does not enter the size arithmetic.
        t->SetFormat(GL_RGBA8, c.format, c.type);
        t->SetSize(256, 128);
        EXPECT_EQ(t->Components(), c.components) << c.format << "/" << c.type;
        EXPECT_EQ(t->BytesPerPixel(), c.bytesPerPixel) << c.format << "/" << c.type;
        EXPECT_EQ(t->RowSize(), c.bytesPerPixel * 256);
        EXPECT_EQ(t->ImageSize(), c.bytesPerPixel * 256 * 128);
    }
    t->SetFormat(GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    t->SetSize(256, 256);
    // 256 × 256 × 3 gives 196608.
    EXPECT_EQ(t->ImageSize(), 196608);
    // SetFormat alone recomputes the sizes: 4 × 256 = 1024 per row, and 1024 × 256 = 262144, since
    // the height is still 256.
    t->SetFormat(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    EXPECT_EQ(t->RowSize(), 1024);
    EXPECT_EQ(t->ImageSize(), 262144);
    // SetType alone doubles the bytes per component, so each row becomes 2048 bytes.
    t->SetType(GL_UNSIGNED_SHORT);
    EXPECT_EQ(t->RowSize(), 2048);
}

TEST(Texture, SizesMustBeZeroOrPowersOfTwo) {
    TGLTextureList list(nullptr);
    TGLTexture* t = list.Add();
    t->SetWidth(0);
    EXPECT_EQ(t->Width(), 0);
    // 1 is accepted as 2^0.
    t->SetSize(64, 1);
    // Each rejected value throws and leaves the earlier size in place, as checked after the loop.
    for (int32_t bad : {133, 3, -2, 96}) {
        try {
            t->SetWidth(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "TGLTexture.SetWidth error: Width is not power 2");
        }
        try {
            t->SetHeight(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "TGLTexture.SetHeight error: Height is not power 2");
        }
    }
    EXPECT_EQ(t->Width(), 64);
    EXPECT_EQ(t->Height(), 1);
}

TEST(Texture, AddOperationsChooseFromTheFormatTable) {
    using Add = TGLTexture* (TGLTextureList::*)(int32_t, int32_t);
    struct Case {
        Add add;
        GLenum internal, format, formatBGRA, packed, packedBGRA;
    } cases[] = {
        {&TGLTextureList::AddRGBA4, GL_RGBA4, GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_SHORT_4_4_4_4,
         GL_UNSIGNED_SHORT_4_4_4_4_REV},
        {&TGLTextureList::AddRGB5A1, GL_RGB5_A1, GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_SHORT_5_5_5_1,
         GL_UNSIGNED_SHORT_1_5_5_5_REV},
        {&TGLTextureList::AddRGB5, GL_RGB5, GL_RGB, GL_BGR_EXT, GL_UNSIGNED_SHORT_5_6_5, GL_UNSIGNED_SHORT_5_6_5_REV},
        {&TGLTextureList::AddRGB8, GL_RGB8, GL_RGB, GL_BGR_EXT, GL_UNSIGNED_INT_8_8_8_8, GL_UNSIGNED_INT_8_8_8_8_REV},
        {&TGLTextureList::AddRGBA8, GL_RGBA8, GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_INT_8_8_8_8,
         GL_UNSIGNED_INT_8_8_8_8_REV},
        {&TGLTextureList::AddCompressedRGBA, GL_RGBA8, GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_INT_8_8_8_8,
         GL_UNSIGNED_INT_8_8_8_8_REV},
        {&TGLTextureList::AddCompressedRGB, GL_RGB8, GL_RGB, GL_BGR_EXT, GL_UNSIGNED_INT_8_8_8_8,
         GL_UNSIGNED_INT_8_8_8_8_REV},
    };
    TGLTextureList list(nullptr);
    list.DefaultMinFilter = GL_NEAREST;
    list.DefaultEnvMode = GL_REPLACE;
    for (const Case& c : cases) {
        // Bit 0 of the variant turns BGRA on and bit 1 turns packed pixels on, so all four
        // combinations are covered for each add.
        for (int variant = 0; variant < 4; ++variant) {
            list.UseBGRA = variant & 1;
            list.UsePackedPixels = variant & 2;
            TGLTexture* t = (list.*c.add)(16, 8);
            EXPECT_EQ(t->InternalFormat(), c.internal);
            EXPECT_EQ(t->Format(), list.UseBGRA ? c.formatBGRA : c.format);
            const GLenum packed = list.UseBGRA ? c.packedBGRA : c.packed;
            // Without packed pixels, the type stays GL_UNSIGNED_BYTE. With packed pixels, it is
            // the packed type for the chosen byte order.
            EXPECT_EQ(t->DataType(), list.UsePackedPixels ? packed : GLenum{GL_UNSIGNED_BYTE});
            EXPECT_EQ(t->Width(), 16);
            EXPECT_EQ(t->Height(), 8);
            // Each add also allocates the pixel buffer and applies the list's default filter and
            // environment mode.
            EXPECT_TRUE(t->HasData());
            EXPECT_EQ(t->MinFilter, GLenum{GL_NEAREST});
            EXPECT_EQ(t->EnvMode, GLenum{GL_REPLACE});
        }
    }
    TGLTexture* empty = list.AddRGB8(16, 0);  // a zero side: size 0 x 0, no buffer
    EXPECT_EQ(empty->Width(), 0);
    EXPECT_EQ(empty->Height(), 0);
    EXPECT_FALSE(empty->HasData());
    EXPECT_EQ(empty->Data(), nullptr);
    // 100 is not a power of two, so the add throws.
    EXPECT_THROW(list.AddRGB8(100, 64), Error);
}

TEST(Texture, ScanLinesAddressTheCurrentFrame) {
    TGLTextureList list(nullptr);
    TGLTexture* t = list.AddRGBA8(4, 2);
    t->FrameCount = 3;
    // Three frames of 4 × 2 RGBA8 are allocated, 32 bytes each.
    t->AllocateData();
    t->Frame = 2;
    EXPECT_EQ(t->Data() - t->GetScanLine(0), 0);
    // Row 1 starts 4 pixels × 4 bytes = 16 bytes in.
    EXPECT_EQ(t->GetScanLine(1) - t->Data(), 16);
    t->Frame = 0;
    // In frame 0, row 1 starts 16 bytes in, so 16 bytes further is the end of the 32-byte frame.
    EXPECT_EQ(t->GetScanLine(1) + 16 - t->Data(), 32);
    t->Frame = 3;  // beyond the buffer: no pixels to hand out
    EXPECT_EQ(t->Data(), nullptr);
    EXPECT_EQ(t->GetScanLine(0), nullptr);
    t->FreeData();
    EXPECT_FALSE(t->HasData());
}

class GLTextureTest : public GLContextTest {
protected:
    TGLTextureList& Textures() const { return OpenGL().Textures(); }
    // The RGB texels of one level of the bound texture.
    static std::vector<uint8_t> Level(int level) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        std::vector<uint8_t> texels(static_cast<size_t>(width * height * 3));
        // Pack alignment 1 keeps rows such as 2 × 3 = 6 bytes unpadded, so the width × height × 3
        // buffer is just large enough.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }
    static int LevelWidth(int level) {
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        return width;
    }
};

TEST_F(GLTextureTest, UploadsThePixelBufferAndReplacesItInPlace) {
    TGLTexture* t = Textures().AddRGB8(2, 2);
    const uint8_t first[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // 2 × 2 RGB8 is 12 bytes.
    std::copy(std::begin(first), std::end(first), t->Data());
    t->UpLoad();
    ASSERT_TRUE(t->Uploaded());
    EXPECT_NE(t->Name(), 0u);
    EXPECT_EQ(Level(0), std::vector<uint8_t>(std::begin(first), std::end(first)));
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    // The read-back shows GL_LINEAR as the magnification filter set on upload.
    EXPECT_EQ(filter, GL_LINEAR);

    const GLuint name = t->Name();
    t->GetScanLine(1)[0] = 99;  // row 1 is the second row handed over
    t->UpdateData();
    EXPECT_EQ(t->Name(), name);  // replaced, not re-created
    // Row 1 starts at 2 pixels × 3 bytes, byte 6.
    EXPECT_EQ(Level(0)[6], 99);
}

TEST_F(GLTextureTest, MipmapsAreBuiltOnTheClientAndKeptByUpdates) {
    TGLTexture* t = Textures().AddRGB8(4, 1);
    // A mipmap minification filter makes UpLoad build every level down to width 1.
    t->MinFilter = GL_LINEAR_MIPMAP_LINEAR;
    const uint8_t pixels[12] = {10, 0, 255, 20, 100, 255, 30, 0, 0, 41, 200, 0};
    std::copy(std::begin(pixels), std::end(pixels), t->Data());
    t->UpLoad();
    EXPECT_EQ(LevelWidth(0), 4);
    EXPECT_EQ(LevelWidth(1), 2);
    EXPECT_EQ(LevelWidth(2), 1);
    // Each level sums its 2 x 2 block (a missing row repeats) and shifts by 2.
    EXPECT_EQ(Level(1), (std::vector<uint8_t>{15, 50, 255, 35, 100, 0}));
    // Green is (50 + 100) × 2 / 4 = 75, and blue (255 + 0) × 2 / 4 truncates to 127.
    EXPECT_EQ(Level(2), (std::vector<uint8_t>{25, 75, 127}));

    std::fill_n(t->Data(), 12, uint8_t{7});
    // UpdateData replaces level 0 only. Level 1 keeps the values from the first upload.
    t->UpdateData();
    EXPECT_EQ(Level(0), std::vector<uint8_t>(12, 7));
    EXPECT_EQ(Level(1), (std::vector<uint8_t>{15, 50, 255, 35, 100, 0}));
}

TEST_F(GLTextureTest, InvalidTargetsRaise) {
    TGLTexture* t = Textures().AddRGB8(2, 2);
    // Only GL_TEXTURE_2D is used in these tests. Here UpLoad rejects GL_TEXTURE_3D and leaves the
    // texture not uploaded.
    t->Target = GL_TEXTURE_3D;
    try {
        t->UpLoad();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "TGLTexture.UpLoad error: Target has invalid format");
    }
    EXPECT_FALSE(t->Uploaded());
    t->Target = GL_TEXTURE_2D;
    t->UpLoad();
    // UpdateData checks the target as well, even on a texture already uploaded.
    t->Target = GL_TEXTURE_3D;
    try {
        t->UpdateData();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "TGLTexture.UpdateData error: Target has invalid format");
    }
}

TEST_F(GLTextureTest, FrameBufferSourceCopiesTheScreen) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A zero size gives no pixel buffer. The size is set afterwards for the copy.
    TGLTexture* t = Textures().AddRGB8(0, 0);
    t->SetSize(4, 4);
    // With this Source value, the texels come from the cleared colour buffer rather than a client
    // buffer, as the read-backs show.
    t->Source = 1;
    t->UpLoad();
    std::vector<uint8_t> level = Level(0);
    // 4 × 4 × 3 gives 48.
    ASSERT_EQ(level.size(), 48u);
    EXPECT_EQ(level[0], 0);
    EXPECT_EQ(level[2], 255);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    t->UpdateData();
    level = Level(0);
    EXPECT_EQ(level[0], 255);
    EXPECT_EQ(level[2], 0);
}

TEST_F(GLTextureTest, EnableUploadsBindsAndEnables) {
    TGLTexture* t = Textures().AddRGBA8(2, 2);
    std::fill_n(t->Data(), t->ImageSize(), uint8_t{255});
    // Enable uploads a texture that is not yet uploaded, then binds and enables GL_TEXTURE_2D.
    t->Enable();
    EXPECT_TRUE(t->Uploaded());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(OpenGL().GetInt(GL_TEXTURE_BINDING_2D), static_cast<int32_t>(t->Name()));
    // Release drops the GL texture but keeps the client pixel buffer.
    t->Release();
    EXPECT_FALSE(t->Uploaded());
    EXPECT_TRUE(t->HasData());
}

TEST_F(GLTextureTest, ContextCreatedChoosesCompressionByExtension) {
    struct Case {
        const char* extensions;
        bool supported;
        GLenum rgb, rgba;
    } cases[] = {
        {"GL_ARB_texture_compression GL_EXT_texture_compression_s3tc", true, GL_COMPRESSED_RGB_ARB,
         GL_COMPRESSED_RGBA_ARB},
        {"GL_EXT_texture_compression_s3tc", true, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
        {"GL_EXT_bgra", false, GL_RGB8, GL_RGBA8},
    };
    for (const Case& c : cases) {
        OverrideGLExtensions(c.extensions);
        // UseBGRA is set before each ContextCreated so the check below shows that creation resets
        // it.
        Textures().UseBGRA = true;
        Textures().ContextCreated();
        EXPECT_EQ(Textures().CompressionSupported, c.supported) << c.extensions;
        // The ARB formats take precedence when both extensions are listed. S3TC alone gives DXT1
        // for RGB and DXT3 for RGBA. Neither gives the plain 8-bit formats.
        EXPECT_EQ(Textures().AddCompressedRGB(4, 4)->InternalFormat(), c.rgb) << c.extensions;
        EXPECT_EQ(Textures().AddCompressedRGBA(4, 4)->InternalFormat(), c.rgba) << c.extensions;
        EXPECT_FALSE(Textures().UseBGRA);  // reset by every context creation
    }
    // Clearing the override restores Mesa's own extension string for later tests.
    OverrideGLExtensions(nullptr);
}

TEST_F(GLTextureTest, TextureUnitIsSelectedOnlyWithMultitexturing) {
    OverrideGLExtensions("GL_EXT_bgra");
    Textures().ContextCreated();
    EXPECT_TRUE(Textures().BGRASupported);
    EXPECT_FALSE(Textures().MultiTextureActive);
    EXPECT_EQ(Textures().MaxTextureUnits, 1);
    TGLTexture* t = Textures().AddRGB8(2, 2);
    t->TextureUnit = 1;
    t->Bind();
    // Without multitexturing, Bind keeps unit 0 active, whatever TextureUnit says.
    EXPECT_EQ(OpenGL().GetInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);

    OverrideGLExtensions(nullptr);  // Mesa's own string has GL_ARB_multitexture
    Textures().ContextCreated();
    EXPECT_TRUE(Textures().MultiTextureActive);
    EXPECT_GE(Textures().MaxTextureUnits, 2);
    t->Bind();
    // With multitexturing, Bind switches to the texture's unit before binding, so the binding
    // reads back on unit 1.
    EXPECT_EQ(OpenGL().GetInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
    EXPECT_EQ(OpenGL().GetInt(GL_TEXTURE_BINDING_2D), static_cast<int32_t>(t->Name()));
}

}  // namespace
}  // namespace calidor
