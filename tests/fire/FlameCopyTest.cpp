// The copy of the field into texture pixels: orientation, the dither
// positions, targets smaller or larger than the field, and the flame texture
// read back from a real OpenGL context.
#include "fire/FlameClasses.h"
#include "fire/FlameTestSupport.h"
#include "gl/GLTextures.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace calidor {
namespace {

using Pixel = TFlame2D::Pixel;

// A field of distinct heat values, so every pixel tells where it came from.
std::unique_ptr<TFlame2D> PatternedFlame() {
    auto flame = std::make_unique<TFlame2D>(std::make_unique<FastFlameRandom>(1));
    flame->SetColorScheme(4);
    for (int32_t r = 0; r < 256; ++r)
        for (int32_t x = 0; x < 256; ++x) flame->Row(r)[x] = (r * 7 + x * 13) % 1025;
    return flame;
}

// The pixel field cell (r, x) must show; heat 0 outside the field.
Pixel Expected(const TFlame2D& flame, int32_t r, int32_t x, bool dithered) {
    const int32_t heat = r < flame.Height() && x < flame.Width() ? flame.Row(r)[x] : 0;
    return dithered ? flame.DitherTable(heat, 2 * (r % 2) + x % 2) : flame.Palette()[heat];
}

// A pixel buffer of w x h pixels with rows `stride` bytes apart, filled with
// a sentinel so that untouched bytes show.
struct Buffer {
    Buffer(int32_t w, int32_t h, ptrdiff_t stride) : bytes(static_cast<size_t>(stride * h), 0xAB), w(w), h(h), stride(stride) {}
    FlamePixels Target() { return {bytes.data(), w, h, stride}; }
    Pixel At(int32_t row, int32_t x) const {
        Pixel p;
        std::memcpy(&p, bytes.data() + row * stride + 4 * x, 4);
        return p;
    }
    std::vector<uint8_t> bytes;
    int32_t w, h;
    ptrdiff_t stride;
};
constexpr Pixel kUntouched = 0xABABABABu;

TEST(FlameCopy, FieldRowZeroLandsInTheLastRow) {
    auto flame = PatternedFlame();
    for (bool dithered : {false, true}) {
        Buffer buffer(256, 256, 1024);
        flame->CopyToPixels(buffer.Target(), dithered);
        for (int32_t r = 0; r < 256; ++r)
            for (int32_t x = 0; x < 256; ++x)
                ASSERT_EQ(buffer.At(255 - r, x), Expected(*flame, r, x, dithered))
                    << (dithered ? "dithered" : "32-bit") << " field row " << r << " column " << x;
    }
}

TEST(FlameCopy, DitherPositionFollowsRowAndColumnParity) {
    auto flame = PatternedFlame();
    flame->SetColorStops({0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48,
                          0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48, 0x48});
    Buffer buffer(4, 4, 16);
    flame->CopyToPixels(buffer.Target(), true);
    // Field rows 0 and 1 are texture rows 3 and 2: positions 0, 1 then 2, 3.
    const int red[2][4] = {{72, 88, 72, 88}, {88, 72, 88, 72}};
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(test::Rgba(buffer.At(3 - r, x))[0], red[r][x]) << r << "," << x;
}

TEST(FlameCopy, TargetsOfOtherSizesStayWithinTheirRows) {
    struct Case {
        int32_t w, h;
        ptrdiff_t stride;
        bool dithered;
    } cases[] = {
        {64, 32, 256, false},     // smaller: the top left of the field
        {64, 32, 256, true},
        {512, 512, 2048, false},  // larger: cold beyond the field
        {512, 512, 2048, true},
        {16, 8, 100, false},      // rows with padding after them
        {5, 3, 20, true},         // odd width, dithered: whole pairs only
        {1, 2, 4, true},
        {3, 3, 12, false},
    };
    auto flame = PatternedFlame();
    for (const Case& c : cases) {
        Buffer buffer(c.w, c.h, c.stride);
        flame->CopyToPixels(buffer.Target(), c.dithered);
        const int32_t written = c.dithered ? 2 * (c.w / 2) : c.w;
        for (int32_t r = 0; r < c.h; ++r) {
            const int32_t row = c.h - 1 - r;
            for (int32_t x = 0; x < written; ++x)
                ASSERT_EQ(buffer.At(row, x), Expected(*flame, r, x, c.dithered)) << c.w << "x" << c.h << " " << r << "," << x;
            for (ptrdiff_t b = 4 * written; b < c.stride; ++b)
                ASSERT_EQ(buffer.bytes[row * c.stride + b], 0xAB) << c.w << "x" << c.h << " padding " << b;
        }
    }
}

TEST(FlameCopy, NothingHappensWithoutATarget) {
    auto flame = PatternedFlame();
    flame->CopyToPixels({}, false);
    Buffer buffer(4, 4, 16);
    FlamePixels empty = buffer.Target();
    empty.width = 0;
    flame->CopyToPixels(empty, true);
    EXPECT_EQ(buffer.At(0, 0), kUntouched);
    flame->CopyToTexture(nullptr, false);
}

TEST(FlameCopy, TexturePixelsAreTheTexturesRows) {
    TGLTextureList textures(nullptr);
    TGLTexture* rgba = textures.AddRGBA8(256, 128);
    FlamePixels pixels = TFlame2D::TexturePixels(*rgba);
    EXPECT_EQ(pixels.rows, rgba->GetScanLine(0));
    EXPECT_EQ(pixels.width, 256);
    EXPECT_EQ(pixels.height, 128);
    EXPECT_EQ(pixels.stride, 1024);
    // Three bytes a pixel: no more 32-bit pixels than a row holds.
    pixels = TFlame2D::TexturePixels(*textures.AddRGB8(256, 4));
    EXPECT_EQ(pixels.width, 192);
    EXPECT_EQ(pixels.stride, 768);
    // No buffer, nothing to write into.
    EXPECT_EQ(TFlame2D::TexturePixels(*textures.AddRGBA8(0, 0)).rows, nullptr);
}

// The flame texture as the scene makes it (RGBA8 in BGRA order), filled by
// CopyToTexture and read back from OpenGL: first through the upload, then
// through the in-place replacement.
class FlameTextureTest : public test::GLContextTest {
protected:
    std::vector<Pixel> ReadBack(TGLTexture& texture, GLenum format) {
        std::vector<Pixel> texels(static_cast<size_t>(texture.Width()) * texture.Height());
        texture.Bind();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    void ExpectField(const std::vector<Pixel>& texels, const TFlame2D& flame, bool dithered) {
        for (int32_t r = 0; r < 256; ++r)
            for (int32_t x = 0; x < 256; ++x)
                ASSERT_EQ(texels[(255 - r) * 256 + x], Expected(flame, r, x, dithered))
                    << (dithered ? "dithered" : "32-bit") << " field row " << r << " column " << x;
    }
};

TEST_F(FlameTextureTest, FieldRowZeroIsTheLastTextureRowInBothModes) {
    OpenGL().Textures().UseBGRA = true;
    TGLTexture* texture = OpenGL().Textures().AddRGBA8(256, 256);
    ASSERT_EQ(texture->Format(), GLenum{GL_BGRA_EXT});
    TFlame2D flame(std::make_unique<FastFlameRandom>(21));
    flame.SetColorScheme(3);
    for (bool dithered : {false, true}) {
        for (int frame = 0; frame < 2; ++frame) {  // upload, then replacement
            for (int s = 0; s < 40; ++s) flame.Step();
            flame.CopyToTexture(texture, dithered);
            ASSERT_TRUE(texture->Uploaded());
            ASSERT_EQ(glGetError(), GLenum{GL_NO_ERROR});
            ExpectField(ReadBack(*texture, GL_BGRA_EXT), flame, dithered);
        }
    }
    // The field's top row burns less than the rows near the source.
    EXPECT_NE(flame.Row(240)[128], flame.Row(0)[128]);
}

TEST_F(FlameTextureTest, SwappedPaletteServesAnRgbaTexture) {
    TFlame2D bgra(std::make_unique<FastFlameRandom>(4));
    TFlame2D rgba(std::make_unique<FastFlameRandom>(4));
    rgba.SwapPalBytes = true;
    bgra.SetColorScheme(5);
    rgba.SetColorScheme(5);
    for (int s = 0; s < 60; ++s) {
        bgra.Step();
        rgba.Step();
    }
    OpenGL().Textures().UseBGRA = true;
    TGLTexture* bgraTexture = OpenGL().Textures().AddRGBA8(256, 256);
    OpenGL().Textures().UseBGRA = false;
    TGLTexture* rgbaTexture = OpenGL().Textures().AddRGBA8(256, 256);
    ASSERT_EQ(rgbaTexture->Format(), GLenum{GL_RGBA});
    bgra.CopyToTexture(bgraTexture, false);
    rgba.CopyToTexture(rgbaTexture, false);
    EXPECT_EQ(ReadBack(*bgraTexture, GL_RGBA), ReadBack(*rgbaTexture, GL_RGBA));
}

}  // namespace
}  // namespace calidor
