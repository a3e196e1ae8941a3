// Strings and texts drawn by a real OpenGL context (Mesa) and read back: the
// corners and the centre of the virtual view, the view's stretch to the
// window, background quads, the highlighted line, bad strings, and the root
// scene's frame-rate display.
#include "SceneTestSupport.h"

#include "app/ImageFiles.h"
#include "assets/ResourceFile.h"
#include "gl/DefViewport.h"
#include "scene/SceneFont.h"
#include "scene/SceneText.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace calidor {
namespace {

// Both the GL context and the fake window use this 320 by 256 size, so the default viewport, the
// read-back and the test's pixel arithmetic all share one 5:4 frame.
constexpr int kWidth = 320, kHeight = 256;

// The output window the default viewport measures.
class WindowSize : public IViewportHost {
public:
    // Every size the host reports (window, screen, monitor, desktop) is the test's 320 by 256, so
    // whichever one the default viewport consults, it measures the area that Draw reads back.
    bool HasOutput() const override { return true; }
    TCustomOpenGL* OpenGL() const override { return nullptr; }
    int32_t WindowWidth() const override { return kWidth; }
    int32_t WindowHeight() const override { return kHeight; }
    uint32_t WindowColor() const override { return 0; }
    int32_t WindowMonitor() const override { return -1; }
    bool FullScreen() const override { return false; }
    int32_t ScreenWidth() const override { return kWidth; }
    int32_t ScreenHeight() const override { return kHeight; }
    int32_t MonitorCount() const override { return 1; }
    int32_t MonitorWidth(int32_t) const override { return kWidth; }
    int32_t MonitorHeight(int32_t) const override { return kHeight; }
    int32_t DesktopWidth() const override { return kWidth; }
    int32_t DesktopHeight() const override { return kHeight; }
};

// The fake scene host, but with a default viewport measured from WindowSize, so text fonts and the
// frame-rate display can find a view to scale into.
class ViewportSceneHost : public test::FakeSceneHost {
public:
    using FakeSceneHost::FakeSceneHost;
    // The getter is const yet hands out a non-const pointer, which is why the viewport member is
    // mutable.
    TDefViewport* DefaultViewport() const override { return &viewport; }
    WindowSize window;
    // Built from the address of window, so window must stay declared above it and be constructed
    // first.
    mutable TDefViewport viewport{&window};
};

// The lit-pixel count and their bounding box; the minimums start far beyond any pixel and the
// maximums at -1, so the first lit pixel sets both, and with none lit they stay that way.
struct Ink {
    int count = 0, minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
};

class TextDrawTest : public test::GLContextTest {
protected:
    // The GL context is made at the same size as the fake window.
    int Width() const override { return kWidth; }
    int Height() const override { return kHeight; }
    // The context comes first, then the host built on the test's OpenGL, and the scene gets its
    // Application before any test adds a font or text to it.
    void SetUp() override {
        GLContextTest::SetUp();
        host_ = std::make_unique<ViewportSceneHost>(&OpenGL());
        scene_ = std::make_unique<TMainScene>();
        scene_->Application = host_.get();
    }
    void TearDown() override {
        scene_.reset();  // the fonts' GL objects go before the context
        GLContextTest::TearDown();
    }

    // A font whose view is the window's pixels: one unit, one pixel.
    TSceneFont* AddFont(int viewWidth = kWidth, int viewHeight = kHeight) {
        auto font = std::make_unique<TSceneFont>();
        // Named by the scene's child count, so each added object gets a distinct name, e.g. the
        // first font is "Font0".
        font->Name = "Font" + std::to_string(scene_->Count());
        font->FontCellSize = 32;
        // 512 / 32 gives 16 cells a row and 16 rows, i.e. 256 cells.
        font->TextureSize = 512;  // cells for all 256 codes
        font->FontOptions |= foFixedView;
        font->ViewWidth = viewWidth;
        font->ViewHeight = viewHeight;
        // Fonts are added with no process options and texts with poRender, matching the scene file
        // below where only the string has ProcessOptions=[Render].
        return static_cast<TSceneFont*>(scene_->AddChild(std::move(font), 0));
    }
    template <typename T>
    T* AddText(TSceneFont* font, int x, int y, TTextOrigin horizontal, TTextOrigin vertical) {
        auto text = std::make_unique<T>();
        text->Name = "Text" + std::to_string(scene_->Count());
        text->Font = font;
        text->SetPosition(x, y);
        text->OriginHorizontal = horizontal;
        text->OriginVertical = vertical;
        return static_cast<T*>(scene_->AddChild(std::move(text), poRender));
    }

    // Draws the scene on black and reads the back buffer.
    void Draw() {
        // The viewport covers exactly the area read back below.
        glViewport(0, 0, kWidth, kHeight);
        // Opaque black, so only drawn pixels can exceed InkIn's brightness level.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene_->Render();
        pixels_.assign(size_t(kWidth) * kHeight * 4, 0);
        // Rows packed with no padding, so Pixel can index rows as kWidth * 4 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // glReadPixels fills from the bottom row up, so y counts from the window's bottom edge, as
        // every expected coordinate in these tests does.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    // Four bytes (RGBA) a pixel, row y from the bottom.
    const uint8_t* Pixel(int x, int y) const { return &pixels_[(size_t(y) * kWidth + size_t(x)) * 4]; }
    // Pixels brighter than a level in any of their colour components.
    Ink InkIn(int left = 0, int bottom = 0, int right = kWidth, int top = kHeight, int level = 100) const {
        // The rectangle is clipped to the window; left and bottom are inclusive, right and top
        // exclusive.
        Ink ink;
        for (int y = std::max(bottom, 0); y < std::min(top, kHeight); ++y)
            for (int x = std::max(left, 0); x < std::min(right, kWidth); ++x) {
                const uint8_t* p = Pixel(x, y);
                // Alpha is ignored; a pixel counts only when its strongest colour component is
                // above the level.
                if (std::max({p[0], p[1], p[2]}) <= level) continue;
                ++ink.count;
                ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
            }
        return ink;
    }

    std::unique_ptr<ViewportSceneHost> host_;
    std::unique_ptr<TMainScene> scene_;
    std::vector<uint8_t> pixels_;
};

TEST_F(TextDrawTest, AStringLandsWhereItsOriginsPutIt) {
    struct Case {
        TTextOrigin horizontal, vertical;
        int x, y;
        int left, bottom;  // the glyph cell's lower-left pixel
    };
    // Each case gives the cell's expected lower-left pixel: toRight with x -60 puts it at 260,
    // toTop with y -40 at 216, and the centred case at 320 / 2 - 10 = 150 and 256 / 2 + 4 = 132.
    const Case cases[] = {
        {toLeft, toBottom, 10, 12, 10, 12},
        {toRight, toBottom, -60, 20, kWidth - 60, 20},
        {toLeft, toTop, 30, -40, 30, kHeight - 40},
        {toRight, toTop, -50, -34, kWidth - 50, kHeight - 34},
        {toCenter, toCenter, -10, 4, kWidth / 2 - 10, kHeight / 2 + 4},
        {toCenter, toBottom, 0, 0, kWidth / 2, 0},
    };
    TSceneFont* font = AddFont();
    auto* text = AddText<TSceneString>(font, 0, 0, toLeft, toBottom);
    text->Text = "W";
    for (const Case& c : cases) {
        text->SetPosition(c.x, c.y);
        text->OriginHorizontal = c.horizontal;
        text->OriginVertical = c.vertical;
        Draw();
        // The glyph width comes from the font's own char map, so the bounds hold whatever width
        // the glyph gets; one extra pixel is allowed on the right.
        const int width = font->GetCharMap('W').Width;
        Ink ink = InkIn();
        SCOPED_TRACE(::testing::Message() << "origin " << int(c.horizontal) << "," << int(c.vertical));
        EXPECT_GT(ink.count, 60);
        EXPECT_GE(ink.minX, c.left);
        EXPECT_LE(ink.maxX, c.left + width + 1);
        EXPECT_GE(ink.minY, c.bottom);
        // 32 is the cell size set in AddFont: the ink stays inside one cell's rows.
        EXPECT_LT(ink.maxY, c.bottom + 32);
        EXPECT_GT(ink.maxX - ink.minX, width * 3 / 4) << "the whole glyph shows";
        EXPECT_GT(ink.maxY - ink.minY, 14);
    }
    // The view equals the window, so there is no stretch.
    EXPECT_FLOAT_EQ(font->AspectFactor(), 1.0f);
}

TEST_F(TextDrawTest, TheViewStretchesToTheWindowsShape) {
    // A 1024 by 768 view on a 5:4 window: the factor is (5/4) x (3/4), and a
    // string 100 units left of the right edge starts at 1024 x 0.9375 - 100.
    TSceneFont* font = AddFont(1024, 768);
    auto* text = AddText<TSceneString>(font, -100, 300, toRight, toBottom);
    text->Text = "H";
    Draw();
    // 5/4 x 3/4 = 0.9375.
    EXPECT_FLOAT_EQ(font->AspectFactor(), 0.9375f);
    // The view spans 1024 x 0.9375 = 960 units over 320 pixels, so 860 units land at 860 x 320 /
    // 960 ≈ 286.7 pixels.
    const float start = (1024 * 0.9375f - 100) * kWidth / (1024 * 0.9375f);  // 860 units, in pixels
    Ink ink = InkIn();
    EXPECT_GT(ink.count, 10);
    EXPECT_NEAR(ink.minX, start, 2.0);
    // 300 x 256 / 768 = 100 pixels up.
    EXPECT_NEAR(ink.minY, 300.0 * kHeight / 768, 2.0);
}

TEST_F(TextDrawTest, ABackgroundQuadFillsEachGlyphsCell) {
    TSceneFont* font = AddFont();
    // The cell starts at pixel (40, 40) and is 32 pixels high, so its top row is 71.
    auto* text = AddText<TSceneString>(font, 40, 40, toLeft, toBottom);
    text->Text = "i";
    text->SetColor(255, 255, 255, 255);
    text->SetBackgroundColor(0, 0, 255, 255);
    Draw();
    const int width = font->GetCharMap('i').Width;
    ASSERT_GT(width, 2);
    // The corners of the cell are blue, the glyph white, and beyond the cell nothing.
    for (auto [x, y] : {std::pair{40, 40}, std::pair{40 + width - 1, 40}, std::pair{40, 71}}) {
        const uint8_t* p = Pixel(x, y);
        EXPECT_TRUE(p[2] > 200 && p[0] < 50) << x << "," << y << ": " << int(p[0]) << " " << int(p[2]);
    }
    // Bright pixels inside the cell.
    EXPECT_GT(InkIn(40, 40, 40 + width, 72, 200).count, 10);
    // Two pixels past the cell's right edge and beyond, not even faint light.
    EXPECT_EQ(InkIn(40 + width + 2, 0, kWidth, kHeight, 20).count, 0);
    // From one row above the cell's top row 71 upward, nothing.
    EXPECT_EQ(InkIn(0, 73, kWidth, kHeight, 20).count, 0);
}

TEST_F(TextDrawTest, LinesStepDownAndTheHighlightedOneTakesItsColour) {
    TSceneFont* font = AddFont();
    // TSceneText: every string in Lines becomes one line, the first one at y 150.
    auto* text = AddText<TSceneText>(font, 20, 150, toLeft, toBottom);
    text->Lines = {"HH", "HH", "HH"};
    text->SetColor(255, 0, 0, 255);
    // Line index 1 (the second line) is the highlighted one.
    text->StringIndex = 1;
    text->StringColor = 0xFF00FF00;  // green
    text->Phase = 0.5f;              // full brightness
    Draw();
    // The brightest pixel of a line's band.
    auto colourOf = [&](int bottom) {
        std::array<int, 3> best{};
        for (int y = bottom; y < bottom + 32; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = Pixel(x, y);
                if (p[0] + p[1] + p[2] > best[0] + best[1] + best[2]) best = {p[0], p[1], p[2]};
            }
        return best;
    };
    // Lines step down by the 32-pixel cell: the first band starts at 150, the second at 118 and
    // the third at 86.
    EXPECT_EQ(colourOf(150)[1], 0);
    EXPECT_GT(colourOf(150)[0], 150) << "the first line in the text's colour";
    EXPECT_GT(colourOf(150 - 32)[1], 150) << "the second, highlighted";
    EXPECT_EQ(colourOf(150 - 32)[0], 0);
    EXPECT_GT(colourOf(150 - 64)[0], 150);
    // No line is drawn above the first one.
    EXPECT_EQ(InkIn(0, 150 + 32, kWidth, kHeight).count, 0);

    // With a background, a band of blanks as wide as the widest line goes behind every line.
    text->SetBackgroundColor(0, 0, 255, 255);
    text->Lines = {"H", "HHHH"};
    Draw();
    // The widest line's width rounded up to whole blanks plus one: if a blank were 10 wide and
    // "HHHH" 85, the band would be (8 + 1) x 10 = 90.
    const int band = (font->TextWidth("HHHH") / font->TextWidth(" ") + 1) * font->TextWidth(" ");
    // Two pixels inside the band's right end, halfway up the first line's cell, well past its
    // single "H".
    const uint8_t* right = Pixel(20 + band - 2, 150 + 16);
    EXPECT_GT(right[2], 200) << "the first line's band reaches past its own text";
}

TEST_F(TextDrawTest, EmptyAndOverlongStringsAreHarmless) {
    TSceneFont* font = AddFont();
    auto* text = AddText<TSceneString>(font, 10, 10, toLeft, toBottom);
    // Text still empty: nothing is drawn.
    Draw();
    EXPECT_EQ(InkIn().count, 0);
    // 5000 glyphs, far wider than the window, with a NUL at 2000 and a 0xFF right after it.
    text->Text.assign(5000, 'W');
    text->Text[2000] = '\0';
    text->Text[2001] = '\xFF';
    Draw();
    Ink ink = InkIn();
    EXPECT_GT(ink.count, 500);
    // All ink stays in one 32-pixel row from y 10.
    EXPECT_EQ(ink.minY >= 10 && ink.maxY < 42, true) << "one line, cut by the window's edge";
    // Neither the long string nor the odd bytes leave a GL error behind.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextDrawTest, AFontFromAMetricsFileDrawsItsSceneTexturesCells) {
    // A 64 by 64 glyph sheet of 16 by 16 cells: "0" is a white block ten
    // texels wide, "1" one five texels wide.
    testing::TempFolder folder;
    // A 24-bit bitmap, so pixel x starts at byte x * 3 of its row; rows 0 to 15 get white texels 0
    // to 9 and 16 to 20.
    TBitmap24 sheet(64, 64);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 10; ++x) std::fill_n(sheet.ScanLine(y) + x * 3, 3, 255);
        for (int x = 16; x < 21; ++x) std::fill_n(sheet.ScanLine(y) + x * 3, 3, 255);
    }
    sheet.SaveToBmp(folder.File("glyphs.bmp"));
    std::string metrics = "glyph sheet\n";
    // One metrics line for each of the 256 codes: '0' to '3' get "1 10 16", every other code "0 0
    // 0".
    for (int code = 0; code < 256; ++code) metrics += code >= '0' && code <= '3' ? "1 10 16\n" : "0 0 0\n";
    folder.Write("glyphs.fnt", metrics);
    // A texture list holding the sheet, a font on it covering codes 48 to 51 in 16-pixel cells
    // over a 320 by 256 view, and a rendered string "01" at (20, 20).
    folder.Write("scene.gsc", R"([MainScene]
Count=3
[MainScene1]
Type=TSceneTextureList
Name=Textures
ColorBit=32bit
Count=1
[Textures1]
Type=TSceneTexture
Name=glyphs.bmp
TextureName=glyphs.bmp
AlphaName=glyphs.bmp
[MainScene2]
Type=TSceneFont
Name=Font
FontOptions=[FixedView]
TextureSize=64
FontCellSize=16
ViewWidth=320
ViewHeight=256
FileName=glyphs.fnt
Texture=Textures/glyphs.bmp
StartCode1=48
EndCode1=51
[MainScene3]
Type=TSceneString
Name=Digits
ProcessOptions=[Render]
Font=Font
X=20
Y=20
Text=01
)");
    // Everything through the scene-file reader, from the folder.
    TResourceFileReader& reader = ResourceFileReader();
    reader.SourceKind = skFolder;
    // The reader's path ends in a slash and the scene's Path is empty, so the source name is
    // looked up directly in the temporary folder.
    reader.SetPath(folder.Path().string() + "/");
    scene_->Path = "";
    scene_->SourceName = "scene.gsc";
    scene_->SourceMode = smReader;
    // Reads the scene file through the reader, building the texture list, font and string as
    // children.
    scene_->LoadFromSource();
    auto* font = dynamic_cast<TSceneFont*>(scene_->FindObject("Font"));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->Texture, nullptr);
    Draw();
    // The reader is shared, so its path is reset once loading and drawing are done.
    reader.SetPath("");
    EXPECT_EQ(font->GetCharMap('1').Width, 10) << "the metrics file's widths";
    // '1' is code 49, one past the range's start code 48.
    EXPECT_EQ(font->GetCharMap('1').Slot, 1);
    // Row 28 lies in the cells, which span rows 20 to 35; "0" spans 20 to 29 and "1", starting 10
    // further at 30, lights only 30 to 34, so 37 and 45 stay dark.
    for (auto [x, lit] : {std::pair{22, true}, {26, true}, {32, true}, {37, false}, {45, false}}) {
        const uint8_t* p = Pixel(x, 28);
        EXPECT_EQ(p[0] > 200, lit) << x << ": " << int(p[0]);
    }
    // 16-pixel cells from row 20 end at 35, so from row 37 up there is nothing.
    EXPECT_EQ(InkIn(0, 37, kWidth, kHeight, 20).count, 0) << "nothing above the cells";
}

TEST_F(TextDrawTest, TheFrameRateShowsAtTheTopLeftOfTheView) {
    // The root scene draws its frame rate with no font added by the test.
    scene_->SetShowFPS(true);
    scene_->SetFPS(57);
    Draw();
    // (16, 732) of a 1024 by 768 view stretched over 320 by 256 pixels: a third of a pixel a unit.
    Ink ink = InkIn();
    ASSERT_GT(ink.count, 20);
    // The divisor 960 is the 1024-unit view times the 0.9375 aspect factor: 16 units land about
    // 5.3 pixels in.
    EXPECT_NEAR(ink.minX, 16.0 * kWidth / 960, 2.0);
    // 732 x 256 / 768 = 244, with one pixel of rounding allowed.
    EXPECT_GE(ink.minY, 732 * kHeight / 768 - 1);
    EXPECT_LT(ink.maxX, 80) << "\"57 fps\" is short";
    // Turned off, the next frame is empty again.
    scene_->SetShowFPS(false);
    Draw();
    EXPECT_EQ(InkIn().count, 0);
}

}  // namespace
}  // namespace calidor
