// The texture font: option and style texts, the character set and its cells,
// glyphs built from the system's "Arial" measured against FreeType itself,
// fonts and text objects read from scene files, the metrics files' strict
// parser, and the root scene's frame-rate display.
#include "SceneTestSupport.h"

#include "core/Error.h"
#include "gl/GLTextures.h"
#include "platform/Fonts.h"
#include "scene/SceneFont.h"
#include "scene/SceneText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <limits>

namespace calidor {
namespace {

using test::LoadedScene;

// Moving the font into the scene gives the scene ownership, so the returned pointer is valid for
// as long as the scene holds it.
TSceneFont* AddFont(TMainScene& scene, const std::string& name = "Font") {
    auto font = std::make_unique<TSceneFont>();
    font->Name = name;
    return static_cast<TSceneFont*>(scene.AddChild(std::move(font), 0));
}

// --- texts of the sets and origins ---

TEST(FontTexts, OptionsAndStylesRoundTrip) {
    // Options use bits 1, 2, 4, 8, 16 and 32, written in that order. The style uses only the low
    // four bits (value & 15), so 63 gives the same style text as 15.
    struct Case {
        uint32_t value;
        const char* options;
        const char* style;
    };
    const Case cases[] = {
        {0, "[]", "[]"},
        {1, "[FixedSize]", "[Bold]"},
        {2 | 8, "[Soften,FixedView]", "[Italic,StrikeOut]"},
        {4 | 16 | 32, "[BuildFromFont,Scaled,3DView]", "[Underline]"},
        {15, "[FixedSize,Soften,BuildFromFont,FixedView]", "[Bold,Italic,Underline,StrikeOut]"},
        {63, "[FixedSize,Soften,BuildFromFont,FixedView,Scaled,3DView]", "[Bold,Italic,Underline,StrikeOut]"},
    };
    for (const Case& c : cases) {
        // Writing lists set names in bit order inside brackets, and the empty set is "[]". For
        // example 2 | 8 gives "[Soften,FixedView]".
        EXPECT_EQ(FontOptionsToString(c.value), c.options);
        EXPECT_EQ(StrToFontOptions(c.options), c.value);
        EXPECT_EQ(FontStyleToString(c.value & 15), c.style);
        EXPECT_EQ(StrToFontStyle(c.style), c.value & 15);
    }
    // Reading ignores case and separators: only the names count.
    EXPECT_EQ(StrToFontOptions("soften FIXEDVIEW"), foSoften | foFixedView);
    // A name starting with a digit is read like the others.
    EXPECT_EQ(StrToFontOptions("3DView"), fo3DView);
    EXPECT_EQ(StrToFontStyle("[italic]"), fsItalic);
}

TEST(FontTexts, OriginsAreReadWholeAndWrittenByValue) {
    // Only whole names count: "topmost" is not "Top" and reads as center. The two origin kinds
    // share values, so "left" reads as top, horizontal "top" as left and "BOTTOM" as right.
    EXPECT_EQ(StrToVerticalOrigin("TOP"), toTop);
    EXPECT_EQ(StrToVerticalOrigin("left"), toTop);
    EXPECT_EQ(StrToVerticalOrigin("Bottom"), toBottom);
    EXPECT_EQ(StrToVerticalOrigin("topmost"), toCenter);
    EXPECT_EQ(StrToHorizontalOrigin("Middle"), toCenter);
    EXPECT_EQ(StrToHorizontalOrigin("top"), toLeft);
    EXPECT_EQ(StrToHorizontalOrigin("BOTTOM"), toRight);
    // Writing goes by value and the kind asked for, so toTop written as a horizontal origin is
    // "Left".
    EXPECT_EQ(HorizontalOriginToString(toTop), "Left");
    EXPECT_EQ(HorizontalOriginToString(toBottom), "Right");
    EXPECT_EQ(VerticalOriginToString(toLeft), "Top");
    EXPECT_EQ(VerticalOriginToString(toRight), "Bottom");
    EXPECT_EQ(VerticalOriginToString(toCenter), "Center");
}

// --- character set ---

TEST(FontCharacters, TheFrameRateSetTakesCellsInCodeOrder) {
    TSceneFont font;
    // A new font enables all 256 codes.
    EXPECT_EQ(font.GlyphCount(), 256) << "every code is enabled at first";
    font.DisableAll();
    // Slots go in code order, not in the order of the string: ' ' (32) takes slot 0, '0'..'9'
    // (48..57) take 1..10, and 'f', 'p' and 's' take 11..13.
    font.EnableString(" fps0123456789");
    EXPECT_EQ(font.GlyphCount(), 14);
    EXPECT_EQ(font.GetCharMap(' ').Slot, 0);
    for (char digit = '0'; digit <= '9'; ++digit) EXPECT_EQ(font.GetCharMap(digit).Slot, digit - '0' + 1);
    EXPECT_EQ(font.GetCharMap('f').Slot, 11);
    EXPECT_EQ(font.GetCharMap('p').Slot, 12);
    EXPECT_EQ(font.GetCharMap('s').Slot, 13);
    // With a 256 texture and 32 cells, eight to a row: "f" is row 1, column 3.
    EXPECT_EQ(font.GetCharMap('f').Slot / 8, 1);
    EXPECT_EQ(font.GetCharMap('f').Slot % 8, 3);

    // A start above the end is an empty range.
    font.EnableRange(300, 200);  // empty
    font.EnableCode(-1);
    font.EnableCode(256);
    EXPECT_EQ(font.GlyphCount(), 14) << "codes outside 0..255 and empty ranges change nothing";
    // The range is clipped to 250..255, which adds six codes (14 + 6 = 20), and code 255 takes the
    // last slot, 19.
    font.EnableRange(250, 400);
    EXPECT_EQ(font.GlyphCount(), 20);
    EXPECT_EQ(font.GetCharMap(255).Slot, 19);
}

TEST(FontCharacters, CodesOutside0To255HaveNoRecord) {
    // Every out-of-range code throws the same message, whether it is below 0 or far above 255.
    TSceneFont font;
    for (int code : {-1, 256, 100000})
        try {
            font.GetCharMap(code);
            FAIL() << code;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "TSceneFont.GetCharMap error: Index out of bounds!");
        }
}

// --- glyphs from the system's fonts ---

// FreeType's own advance widths of a face whose cell (ascender minus
// descender) is `cell` pixels.
class FreeTypeFace {
public:
    FreeTypeFace(const platform::FontMatch& match, int cell) {
        EXPECT_EQ(FT_Init_FreeType(&library_), 0);
        EXPECT_EQ(FT_New_Face(library_, match.File.c_str(), match.Index, &face_), 0);
        // FT_SIZE_REQUEST_TYPE_REAL_DIM makes the height the ascender minus the descender.
        // FreeType sizes are in 26.6 fixed point, hence the factor 64. A width of 0 takes the
        // width from the height.
        FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, FT_Long(cell) * 64, 0, 0};
        EXPECT_EQ(FT_Request_Size(face_, &request), 0);
    }
    // The face is freed before the library it was made from.
    ~FreeTypeFace() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    int Advance(char32_t c) {
        EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_DEFAULT), 0);
        // The advance is in 26.6 fixed point; adding 32 before shifting by 6 rounds to the nearest
        // pixel, so 9.5 pixels (608) gives 10.
        return int((face_->glyph->advance.x + 32) >> 6);
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

TEST(FontGlyphs, ArialIsAMetricCompatibleFace) {
    // The tests expect the metric-compatible Liberation Sans faces to stand in for "Arial", with
    // the bold flag reported.
    platform::FontMatch bold = platform::MatchFont("Arial", platform::fsBold);
    EXPECT_NE(bold.File.find("LiberationSans-Bold"), std::string::npos) << bold.File;
    EXPECT_TRUE(bold.Bold);
    platform::FontMatch italic = platform::MatchFont("Arial", platform::fsItalic);
    EXPECT_NE(italic.File.find("LiberationSans-Italic"), std::string::npos) << italic.File;
    // A name that matches nothing still gets the best match there is.
    EXPECT_FALSE(platform::MatchFont("No Such Family 7f3a", 0).File.empty());
    EXPECT_FALSE(platform::MatchFont("", platform::fsBold | platform::fsItalic).File.empty());
}

TEST(FontGlyphs, TheDefaultFontMeasuresAsFreeTypeDoes) {
    LoadedScene loaded;
    TSceneFont* font = AddFont(*loaded.scene);
    font->Build();
    ASSERT_TRUE(font->Built());
    TGLTexture* texture = font->GLTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 256);
    EXPECT_EQ(texture->Format(), GLenum(GL_RGBA));

    FreeTypeFace reference(platform::MatchFont("Arial", platform::fsBold), 16);
    // FixedWidth is the advance of 'W'.
    EXPECT_EQ(font->FixedWidth(), reference.Advance('W'));
    for (int code = 32; code < 127; ++code) {
        TCharMap glyph = font->GetCharMap(code);
        // Every printable ASCII glyph is as wide as FreeType's rounded advance and one cell high.
        EXPECT_EQ(glyph.Width, reference.Advance(char32_t(code))) << char(code);
        EXPECT_EQ(glyph.Height, 16) << char(code);
        EXPECT_EQ(glyph.Slot, code) << "all 256 codes are enabled";
        EXPECT_FLOAT_EQ(glyph.Advance, float(glyph.Width));
    }
    // Codes above 127 are read through the Western code page, so 0x80 is measured as the euro sign
    // and 0xE9 as 'é'.
    EXPECT_EQ(font->GetCharMap(0x80).Width, reference.Advance(U'€')) << "the Western code page's euro sign";
    EXPECT_EQ(font->GetCharMap(0xE9).Width, reference.Advance(U'é'));
    EXPECT_EQ(font->GetCharMap(7).Width, 0) << "control codes are blank";
    // TextWidth is the sum of the glyph widths.
    EXPECT_EQ(font->TextWidth("Wi"), reference.Advance('W') + reference.Advance('i'));
}

// The texels of one glyph's cell whose alpha is above a level.
int InkInCell(const TSceneFont& font, int code, int* left = nullptr, int* right = nullptr) {
    const TGLTexture& texture = *font.GLTexture();
    // cells is the number of cells in a row and in a column of the square texture.
    const int t = font.TextureSize, k = font.FontCellSize, cells = t / k;
    const int slot = font.GetCharMap(code).Slot;
    // Scan lines count from the bottom, so the cell row r starts at texel row t - 1 - r * k and
    // runs k rows down. With t = 256, k = 16 and slot 33: column 1 gives x0 = 16, row 2 gives
    // topRow = 223, and the rows scanned are 223 down to 208.
    const int x0 = (slot % cells) * k, topRow = t - 1 - (slot / cells) * k;
    // With no ink, left stays k and right stays -1.
    int ink = 0, minX = k, maxX = -1;
    for (int y = topRow; y > topRow - k; --y)
        for (int x = 0; x < k; ++x)
            if (texture.GetScanLine(y)[(x0 + x) * 4 + 3] > 64) ++ink, minX = std::min(minX, x), maxX = std::max(maxX, x);
    if (left) *left = minX;
    if (right) *right = maxX;
    return ink;
}

TEST(FontGlyphs, GlyphsAreWhiteInTheirCellsWithBrightnessAsAlpha) {
    LoadedScene loaded;
    TSceneFont* font = AddFont(*loaded.scene);
    font->AlphaBackground = 20;
    font->Build();
    int left = 0, right = 0;
    EXPECT_GT(InkInCell(*font, 'W', &left, &right), 20);
    // The rightmost inked column must not pass the measured width.
    EXPECT_LE(right, font->GetCharMap('W').Width) << "the ink stays within the glyph's width";
    EXPECT_EQ(InkInCell(*font, ' '), 0);
    // The test expects '#' to have more ink than '.'.
    EXPECT_GT(InkInCell(*font, '#'), InkInCell(*font, '.'));
    // Every texel is white with alpha, or black with the background alpha.
    const TGLTexture& texture = *font->GLTexture();
    int white = 0;
    // The loop assumes the default 256 × 256 texture.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint8_t* texel = texture.GetScanLine(y) + x * 4;
            if (texel[0] == 255) {
                ++white;
                EXPECT_TRUE(texel[1] == 255 && texel[2] == 255 && texel[3] > 0);
            } else {
                // The ASSERT stops at the first bad texel instead of reporting thousands.
                ASSERT_TRUE(texel[0] == 0 && texel[1] == 0 && texel[2] == 0 && texel[3] == 20) << x << "," << y;
            }
        }
    EXPECT_GT(white, 5000);
}

TEST(FontGlyphs, StylesChangeTheGlyphs) {
    LoadedScene loaded;
    TSceneFont* regular = AddFont(*loaded.scene, "Regular");
    // FontStyle 0 makes a plain font; the other fonts keep the default, bold.
    regular->FontStyle = 0;
    TSceneFont* bold = AddFont(*loaded.scene, "Bold");
    TSceneFont* underlined = AddFont(*loaded.scene, "Underlined");
    underlined->FontStyle = fsUnderline;
    TSceneFont* soft = AddFont(*loaded.scene, "Soft");
    // Soften is combined with FixedSize so one font checks both the supersampled measures and the
    // fixed advance.
    soft->FontOptions |= foSoften | foFixedSize;
    for (TSceneFont* font : {regular, bold, underlined, soft}) font->Build();
    EXPECT_GT(InkInCell(*bold, 'H'), InkInCell(*regular, 'H'));
    EXPECT_GT(InkInCell(*underlined, 'a'), InkInCell(*regular, 'a')) << "the underline adds ink";
    // The underline is drawn under a blank as well, so even ' ' has ink.
    EXPECT_GT(InkInCell(*underlined, ' '), 0) << "even under a blank";
    // Supersampled glyphs keep the plain font's measures (halved back), and
    // a fixed-size font advances by the width of "W".
    EXPECT_NEAR(soft->GetCharMap('m').Width, bold->GetCharMap('m').Width, 1);
    EXPECT_EQ(soft->GetCharMap('i').Advance, float(soft->FixedWidth()));
    EXPECT_GT(InkInCell(*soft, 'W'), 0);
}

TEST(FontGlyphs, AnUnknownFamilyBuildsFromTheBestMatch) {
    LoadedScene loaded;
    TSceneFont* font = AddFont(*loaded.scene);
    // The unknown family still builds through the best match MatchFont finds.
    font->FontName = "No Such Family 7f3a";
    font->Build();
    EXPECT_GT(font->GetCharMap('A').Width, 0);
    EXPECT_GT(InkInCell(*font, 'A'), 0);
}

TEST(FontGlyphs, SizesThatMakeNoGridAreRefused) {
    struct Case {
        int texture, cell;
        const char* message;
    };
    // The cell must be 1..TextureSize, and the texture a power of two from 2 to 4096. The messages
    // show which check fails first for each case.
    const Case cases[] = {
        {256, 0, "TSceneFont.Build error: FontCellSize 0 is outside 1..TextureSize"},
        {256, -5, "TSceneFont.Build error: FontCellSize -5 is outside 1..TextureSize"},
        {64, 65, "TSceneFont.Build error: FontCellSize 65 is outside 1..TextureSize"},
        {200, 16, "TSceneFont.Build error: TextureSize 200 is not a power of 2 in 2..4096"},
        {1 << 20, 16, "TSceneFont.Build error: TextureSize 1048576 is not a power of 2 in 2..4096"},
        {-256, 16, "TSceneFont.Build error: TextureSize -256 is not a power of 2 in 2..4096"},
    };
    for (const Case& c : cases) {
        LoadedScene loaded;
        TSceneFont* font = AddFont(*loaded.scene);
        font->TextureSize = c.texture;
        font->FontCellSize = c.cell;
        try {
            font->Build();
            ADD_FAILURE() << c.message;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused Build leaves the font unbuilt.
        EXPECT_FALSE(font->Built());
    }
    LoadedScene loaded;
    TSceneFont* crowded = AddFont(*loaded.scene);
    // 256 / 32 = 8 cells to a row, 64 in all, too few for the 256 codes enabled by default.
    crowded->FontCellSize = 32;  // 64 cells for 256 codes
    try {
        crowded->Build();
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "TSceneFont.Build error: 256 characters need more than the 64 cells of the texture");
    }
    crowded->DisableAll();
    // Ten codes fit in the 64 cells.
    crowded->EnableRange('0', '9');
    EXPECT_NO_THROW(crowded->Build());
    TSceneFont outside;
    // A font that belongs to no scene cannot build.
    EXPECT_THROW(outside.Build(), Error) << "a font outside a scene has no context";
}

// --- scene files ---

TEST(FontFiles, KeysAndTheFiveCharacterFamilies) {
    LoadedScene loaded;
    loaded.Load(R"([MainScene]
Count=3
[MainScene1]
Type=TSceneFont
Name=Clock
Color=255,120,40
AlphaBackground=12
TextureSize=512
FontCellSize=0x20
ScaleX=2
ScaleY=1.5
ViewWidth=800
ViewHeight=600
FontName=DejaVu Sans
FontOptions=[Soften,scaled]
FontStyle=[Italic]
Char1=A
Char2=
Char4=Z
StartChar1=a
EndChar1=c
StartChar2=x
Code1=48
Code2=300
Code3=-1
Code4=49
StartCode1=60
EndCode1=62
StartCode2=100
EndCode2=90
StartCode3=-1
StartCode4=1
EndCode4=255
Str1=!?
Str2=
[MainScene2]
Type=TSceneString
Name=Label
X=16
Y=-20
Color=10,20,30,40
BackgroundColor=0,0,0,128
Font=Clock
Enable3D=1
OriginHorizontal=Right
OriginVertical=TOP
Text=12:30
[MainScene3]
Type=TSceneText
Name=Menu
Font=Missing
OriginHorizontal=Middle
StringIndex=1
StringColor=200,100,0
Text1=first
Text2=
Text3=third
Text5=not read
)");
    // The character keys replace the all-enabled default set, so only the codes they name are
    // enabled.
    auto* font = loaded.Find<TSceneFont>("Clock");
    ASSERT_NE(font, nullptr);
    // Packed colours hold red in the low byte and alpha in the high byte; the missing alpha
    // becomes 255. So 255,120,40 gives 0xFF2878FF.
    EXPECT_EQ(font->Color, 0xFF2878FFu);
    EXPECT_EQ(font->AlphaBackground, 12);
    EXPECT_EQ(font->TextureSize, 512);
    // 0x20 is read as hexadecimal 32.
    EXPECT_EQ(font->FontCellSize, 32);
    EXPECT_FLOAT_EQ(font->ScaleX, 2);
    EXPECT_FLOAT_EQ(font->ScaleY, 1.5);
    EXPECT_EQ(font->ViewWidth, 800);
    EXPECT_EQ(font->FontName, "DejaVu Sans");
    EXPECT_EQ(font->FontOptions, foSoften | foScaled) << "the set read replaces the default";
    EXPECT_EQ(font->FontStyle, fsItalic) << "[Italic] replaces Bold";
    // "Char2" is an empty value, which reads as a blank; "Char3" is absent and stops the family.
    std::string enabled;
    for (int code = 0; code < 256; ++code)
        if (font->GetCharMap(code).Enabled) enabled += code < 32 || code > 126 ? '#' : char(code);
    // Char1 gives 'A'. Char2 is empty and gives ' ', and the missing Char3 stops that family, so
    // Char4 (Z) is not read. a..c and x (a start without an end) follow. Code1 gives '0',
    // Code2=300 is ignored and Code3=-1 ends that family, so 49 is not read. 60..62 gives "<=>",
    // 100..90 is empty, and StartCode3=-1 ends before 1..255. Str1 gives "!?".
    EXPECT_EQ(enabled, " !0<=>?A" "abcx");
    EXPECT_EQ(font->GlyphCount(), 12) << "Code3=-1 and StartCode3=-1 end their families";

    auto* label = loaded.Find<TSceneString>("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Font, font);
    EXPECT_EQ(label->X, 16);
    EXPECT_EQ(label->Y, -20);
    // 10,20,30,40 packs as 0x281E140A, and 0,0,0,128 as 0x80000000.
    EXPECT_EQ(label->Color, 0x281E140Au);
    EXPECT_EQ(label->BackgroundColor, 0x80000000u);
    EXPECT_TRUE(label->Enable3D);
    EXPECT_EQ(label->OriginHorizontal, toRight);
    EXPECT_EQ(label->OriginVertical, toTop);
    EXPECT_EQ(label->Text, "12:30");
    EXPECT_TRUE(label->Alpha) << "text is drawn in the blended pass";

    auto* menu = loaded.Find<TSceneText>("Menu");
    ASSERT_NE(menu, nullptr);
    // A font name that names no object leaves the reference null.
    EXPECT_EQ(menu->Font, nullptr);
    EXPECT_EQ(menu->OriginHorizontal, toCenter);
    // The missing vertical origin is bottom.
    EXPECT_EQ(menu->OriginVertical, toBottom);
    // Text4 is absent and ends the lines, so Text5 is not read, and the empty Text2 reads as one
    // blank.
    EXPECT_EQ(menu->Lines, (std::vector<std::string>{"first", " ", "third"}));
    EXPECT_EQ(menu->StringIndex, 1);
    // Rendering without a font draws nothing and does not throw.
    menu->RenderAlpha();  // without a font: nothing, and no failure

    // Written back and read again, the keys stay (the character set is not written).
    std::string saved = loaded.SavedKeys({font, label, menu});
    // Written values take their canonical forms: alpha is added to colours, set names are written
    // in their own case, and FontCellSize is written in decimal.
    for (const char* line : {"Color=255,120,40,255", "FontOptions=[Soften,Scaled]", "FontStyle=[Italic]",
                             "FontCellSize=32", "ScaleY=1.5", "FontName=DejaVu Sans", "OriginHorizontal=Right",
                             "OriginVertical=Top", "Font=Clock", "Text=12:30", "Text2= ", "Text3=third",
                             "StringColor=200,100,0,255", "StringIndex=1"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
    EXPECT_EQ(saved.find("Char1"), std::string::npos);
    EXPECT_EQ(saved.find("FileName="), std::string::npos) << "empty strings are not written";
}

TEST(FontFiles, ThreeDViewAloneTakesTheGlyphsFromTheMetrics) {
    LoadedScene loaded;
    loaded.Load("[MainScene]\nCount=1\n[MainScene1]\nType=TSceneFont\nName=F\nFontOptions=3DView\nChar1=A\n");
    auto* font = loaded.Find<TSceneFont>("F");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->FontOptions, fo3DView);
}

// --- metrics files ---

std::string MetricsText(int enabledFrom = 32, int width = 9, int height = 16, int enabledTo = 255) {
    // The first line is a heading, followed by one line per code for 256 lines: enabled flag,
    // width and height. Disabled codes are all zeros.
    std::string text = "Calidor font metrics\n";
    for (int code = 0; code < 256; ++code) {
        const bool on = code >= enabledFrom && code <= enabledTo;
        text += (on ? "1 " : "0 ") + std::to_string(on ? width : 0) + " " + std::to_string(on ? height : 0) + "\n";
    }
    return text;
}

TEST(FontMetrics, AWellFormedFileGivesEveryCode) {
    std::string text = MetricsText();
    // This replaces the first enabled line (code 32) with a line that uses tabs, several blanks
    // and a lone CR as its line end.
    text.replace(text.find("1 9 16"), 6, "1\t 3   12\r");  // tabs, blanks, a CR line end
    // The second argument is the largest size allowed, 16, as the messages "outside 0..16" show.
    auto metrics = ParseFontMetrics(text, 16);
    EXPECT_FALSE(metrics[31].Enabled);
    EXPECT_TRUE(metrics[32].Enabled);
    EXPECT_EQ(metrics[32].Width, 3);
    EXPECT_EQ(metrics[32].Height, 12);
    EXPECT_EQ(metrics[255].Width, 9);
    // Blank lines are allowed only after the 256th code.
    EXPECT_NO_THROW(ParseFontMetrics(text + "\n\n", 16)) << "blank lines after the last code";
    EXPECT_NO_THROW(ParseFontMetrics(MetricsText().substr(0, MetricsText().size() - 1), 16)) << "no last line end";
}

TEST(FontMetrics, BadFilesAreRefusedWithTheirLine) {
    auto lineOf = [](int code) { return code + 2; };
    std::string full = MetricsText();
    auto replaced = [&](int code, const std::string& line) {
        std::string text = "heading\n";
        for (int c = 0; c < 256; ++c) text += c == code ? line + "\n" : (c < 32 ? "0 0 0\n" : "1 9 16\n");
        return text;
    };
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "line 1: the file ends after 0 codes"},
        {full.substr(0, full.size() / 2), "the file ends after"},
        {replaced(40, "1 9"), "line " + std::to_string(lineOf(40)) + ": three numbers expected"},
        {replaced(40, "1 9 16 4"), "three numbers expected"},
        {replaced(40, ""), "three numbers expected"},
        {replaced(41, "1 9 x"), "'x' is no integer"},
        {replaced(42, "1 99999999999 16"), "'99999999999' is no integer"},
        {replaced(43, "1 -3 16"), "size -3 outside 0..16"},
        {replaced(44, "1 9 17"), "size 17 outside 0..16"},
        {replaced(45, "1 2147483647 16"), "size 2147483647 outside 0..16"},
        {replaced(46, "2 9 16"), "the enabled flag is not 0 or 1"},
        {replaced(47, "-1 9 16"), "the enabled flag is not 0 or 1"},
        {full + "1 9 16\n", "line 258: more than 256 codes"},
        {std::string("h\n") + std::string(600, '\n'), "three numbers expected"},
    };
    for (const Case& c : cases) {
        try {
            ParseFontMetrics(c.text, 16);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Every message starts with the reader's prefix and a line number, even the "ends
            // after" ones.
            EXPECT_EQ(std::string(e.what()).rfind("TSceneFont.ReadMetrics error: line ", 0), 0u) << e.what();
        }
    }
}

TEST(FontMetrics, AFontReadsItsMetricsFileFromDisk) {
    LoadedScene loaded;
    // This enables the 64 codes 48..111 ('0'..'o'), each 11 wide and 20 high.
    loaded.folder.Write("clock.fnt", MetricsText(48, 11, 20, 48 + 63));
    TSceneFont* font = AddFont(*loaded.scene);
    // With FixedView and a metrics file, the glyphs come from a scene texture, so the font makes
    // none of its own.
    font->FontOptions = foFixedView;
    font->FontCellSize = 32;
    font->FileName = loaded.folder.File("clock.fnt");
    font->Build();
    EXPECT_EQ(font->GLTexture(), nullptr) << "the glyphs are a scene texture's";
    // Only the 64 codes in the file are enabled, exactly as many as the 64 cells of a 256 texture
    // with 32-pixel cells.
    EXPECT_EQ(font->GlyphCount(), 64) << "as many as the cells";
    TCharMap zero = font->GetCharMap('0');
    // '0' is the first enabled code, so it takes slot 0.
    EXPECT_EQ(zero.Slot, 0);
    EXPECT_EQ(zero.Width, 11);
    EXPECT_EQ(zero.Height, 20);
    // Cell 0 is the top-left one: u from 0, v down from the top texel row.
    EXPECT_FLOAT_EQ(zero.TexCoords[0].u, 0);
    EXPECT_FLOAT_EQ(zero.TexCoords[0].v, 255.0f / 256);
    EXPECT_FLOAT_EQ(zero.TexCoords[1].v, (255.0f - 20 + 1) / 255);
    EXPECT_FLOAT_EQ(zero.TexCoords[2].u, 13.0f / 256);
    EXPECT_EQ(zero.Corners[3], (TVector{11, 32, 0}));
    // 8 cells to a row: slot 9 is row 1 and column 1, so u = 32 / 256 and v starts 32 texels below
    // the top row, at (255 - 32) / 256.
    TCharMap nine = font->GetCharMap('9');  // slot 9: row 1, column 1 of eight
    EXPECT_FLOAT_EQ(nine.TexCoords[0].u, 32.0f / 256);
    EXPECT_FLOAT_EQ(nine.TexCoords[0].v, (255.0f - 32) / 256);

    // A broken file leaves the font unbuilt; a missing one raises the file system's error.
    TSceneFont* broken = AddFont(*loaded.scene, "Broken");
    broken->FontOptions = 0;
    loaded.folder.Write("broken.fnt", "heading\n1 9 16\n");
    broken->FileName = loaded.folder.File("broken.fnt");
    EXPECT_THROW(broken->Build(), Error);
    EXPECT_FALSE(broken->Built());
    broken->FileName = loaded.folder.File("missing.fnt");
    try {
        broken->Build();
        FAIL();
    } catch (const Error& e) {
        // The file system's own message is part of the error.
        EXPECT_NE(std::string(e.what()).find("missing.fnt: No such file or directory"), std::string::npos) << e.what();
    }
}

TEST(FontMetrics, AMissingFileThroughTheReaderLeavesTheRecords) {
    LoadedScene loaded;
    // Reading through the reader, a missing metrics file is no error: the font builds and keeps
    // its 256 records at width 0.
    loaded.scene->SourceMode = smReader;
    TSceneFont* font = AddFont(*loaded.scene);
    font->FontOptions = 0;
    font->FileName = "no-such-metrics.fnt";
    font->Build();
    EXPECT_TRUE(font->Built());
    EXPECT_EQ(font->GlyphCount(), 256);
    EXPECT_EQ(font->GetCharMap('A').Width, 0);
}

// --- the root scene's frame rate ---

TEST(FrameRateDisplay, MadeOnDemandAndShownAtTheTopLeft) {
    LoadedScene loaded;
    TMainScene& scene = *loaded.scene;
    // Setting the rate before the display exists creates nothing.
    scene.SetFPS(57);
    EXPECT_EQ(scene.FpsString(), nullptr) << "nothing exists before it is shown";
    scene.SetShowFPS(false);
    EXPECT_EQ(scene.FpsString(), nullptr);

    scene.SetShowFPS(true);
    TSceneFont* font = scene.FpsFont();
    TSceneString* text = scene.FpsString();
    ASSERT_TRUE(font && text);
    EXPECT_EQ(font->Name, "FpsFont");
    EXPECT_EQ(text->Name, "FpsStr");
    EXPECT_EQ(scene.FindObject("FpsStr"), text);
    // The display font has its own options and a 32-pixel cell, and holds the 14 codes of "
    // fps0123456789".
    EXPECT_EQ(font->FontOptions, foSoften | foBuildFromFont | foFixedView);
    EXPECT_EQ(font->FontCellSize, 32);
    EXPECT_EQ(font->GlyphCount(), 14);
    EXPECT_EQ(text->Font, font);
    EXPECT_EQ(text->X, 16);
    EXPECT_EQ(text->Y, 732);
    EXPECT_TRUE(text->Visible());
    // The string is last in the render list.
    EXPECT_EQ(scene.RenderList().back(), text);
    // The font itself takes part in no process pass.
    EXPECT_EQ(font->ProcessOptions, 0);

    scene.SetFPS(57);
    // The text is set from the rate after the display exists.
    EXPECT_EQ(text->Text, "57 fps");
    scene.SetShowFPS(false);
    EXPECT_FALSE(text->Visible());
    scene.SetFPS(12);
    // While hidden, the text is not updated.
    EXPECT_EQ(text->Text, "57 fps") << "a hidden display keeps its text";
    scene.SetShowFPS(true);
    EXPECT_EQ(scene.FpsString(), text) << "made once";

    // Deleting the string directly also clears the scene's pointer to it.
    delete text;  // an item destroyed any way is forgotten
    EXPECT_EQ(scene.FpsString(), nullptr);
    // Clear drops the display font as well.
    scene.Clear();
    EXPECT_EQ(scene.FpsFont(), nullptr);
}

TEST(FrameRateDisplay, TheSettingFPSSwitchesIt) {
    LoadedScene loaded;
    // "-1" is a non-zero value and turns the display on.
    loaded.host.settings["FPS"] = "-1";
    loaded.scene->LoadSettings();
    ASSERT_NE(loaded.scene->FpsString(), nullptr);
    EXPECT_TRUE(loaded.scene->ShowFPS());
    loaded.scene->SetShowFPS(false);
    // The display's state is saved as "0" when it is off.
    loaded.scene->SaveSettings();
    EXPECT_EQ(loaded.host.settings["FPS"], "0");
}

// --- the highlighted line ---

TEST(TextObject, TheHighlightPulsesBetween80And100Percent) {
    TSceneText text;
    // The colour is red 200, green 100, blue 0 and alpha 255.
    text.StringColor = 200 | 100 << 8 | 0 << 16 | 255u << 24;
    text.Phase = 0.25f;
    // At phase 0.25 the colour is at 90%: 180 and 90, with blue 0 and alpha unchanged. Phase 0
    // gives 80% (160) and phase 0.5 gives 100% (200).
    EXPECT_EQ(text.PulsedColor(), 180u | 90u << 8 | 255u << 24);
    text.Phase = 0;
    EXPECT_EQ(text.PulsedColor() & 0xFF, 160u);
    text.Phase = 0.5f;
    EXPECT_EQ(text.PulsedColor() & 0xFF, 200u);
    text.Phase = 0;
    text.Animate(0.75f);
    text.Animate(0.75f);
    // 0.75 + 0.75 = 1.5, and the phase keeps only 0.5, so it wraps at 1.
    EXPECT_FLOAT_EQ(text.Phase, 0.5f);
    text.Animate(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(text.Phase, 0) << "an endless step does not poison the phase";
}

}  // namespace
}  // namespace calidor
