// TSceneFont: a texture font of up to 256 character codes, each with a cell in
// one square glyph texture, its width and height, a textured quad and an
// advance. The glyphs come from a system font drawn at run time, or from a
// scene texture with a metrics file. Strings are drawn in a 2-D overlay
// aligned to the corners or the centre of a virtual view.
#pragma once

#include "gl/GLItems.h"
#include "gl/VectorMath.h"
#include "scene/MainObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace calidor {

class TGLPrimitive;
class TGLTexture;
class TSceneTexture;

enum TFontOption : uint32_t {
    foFixedSize = 1,      // every glyph advances by the width of "W"
    foSoften = 2,         // glyphs drawn at twice the size and averaged down
    foBuildFromFont = 4,  // glyphs drawn from a system font, else texture + metrics file
    foFixedView = 8,      // the overlay spans the virtual view, else the window's pixels
    foScaled = 16,        // strings scaled by ScaleX, ScaleY
    fo3DView = 32,        // drawn in the current projection, no overlay of its own
};
using TFontOptions = uint32_t;

enum TFontStyle : uint32_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint32_t;

// Reading searches the lower-cased text for each member's name; writing gives
// "[A,B]" in member order ("[]" for none).
TFontOptions StrToFontOptions(std::string_view text);
std::string FontOptionsToString(TFontOptions options);
TFontStyles StrToFontStyle(std::string_view text);
std::string FontStyleToString(TFontStyles style);

// Where a string is placed within the virtual view.
enum TTextOrigin : uint8_t { toLeft = 0, toRight = 1, toTop = 2, toBottom = 3, toCenter = 4 };

struct TCharMap {
    uint8_t Enabled = 1;
    uint8_t Slot = 0;  // cell index in the texture
    int32_t Width = 0, Height = 0;  // texels
    std::array<TVector, 4> Corners{};
    std::array<TTexCoord, 4> TexCoords{};
    float Advance = 0;
};

// The widths and heights of a metrics file: its first line is ignored, then
// one line per code 0..255 with three integers separated by blanks (enabled
// 0 or 1, width, height; sizes 0..cellSize). Anything else raises Error
// naming the line ("line 12: ..."); nothing is returned then.
struct TGlyphMetrics {
    bool Enabled = false;
    int32_t Width = 0, Height = 0;
};
std::array<TGlyphMetrics, 256> ParseFontMetrics(std::string_view text, int32_t cellSize);

class TSceneFont : public TMainObject {
public:
    static constexpr int32_t MaxTextureSize = 4096;

    TSceneFont();
    ~TSceneFont() override;
    const char* ClassName() const override { return "TSceneFont"; }

    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;

    // Builds the glyphs and their texture once.
    void Build();
    // Frees the primitives and the glyph texture; the next use builds again.
    void ReleaseGlyphs();

    // The character set; each change reassigns the cells in code order.
    // Codes outside 0..255 are ignored.
    void DisableAll();
    void EnableCode(int32_t code);
    void EnableRange(int32_t first, int32_t last);
    void EnableString(std::string_view text);
    // Raises "TSceneFont.GetCharMap error: Index out of bounds!" outside 0..255.
    TCharMap GetCharMap(int32_t code) const;
    // The sum of the characters' widths (builds first).
    int32_t TextWidth(std::string_view text);

    // Text objects draw with BeginDraw, DrawString (any number), EndDraw.
    void BeginDraw();
    // The text's bytes as codes, from (x, y) measured from the origin.
    void DrawString(TTextOrigin horizontal, TTextOrigin vertical, std::string_view text, float y, float x);
    void EndDraw();

    TPackedColor Color = 0xFFFFFFFF;
    TPackedColor BackgroundColor = 0;  // a quad behind each glyph when its alpha is not 0
    int32_t AlphaBackground = 0;       // the glyph texture's alpha where there is no glyph
    int32_t TextureSize = 256;
    int32_t FontCellSize = 16;
    float ScaleX = 1, ScaleY = 1;
    int32_t ViewWidth = 1024, ViewHeight = 768;
    std::string FontName = "Arial";
    std::string FileName;
    TFontOptions FontOptions = foBuildFromFont;
    TFontStyles FontStyle = fsBold;
    // The glyph image when the font is not built from a system font (not owned).
    TSceneTexture* Texture = nullptr;

    int32_t GlyphCount() const { return glyphCount_; }
    int32_t FixedWidth() const { return fixedWidth_; }
    float AspectFactor() const { return aspectFactor_; }
    bool Built() const { return built_; }
    TGLTexture* GLTexture() const { return glTexture_.get(); }

private:
    void AssignSlots();
    // Cells per row of the texture; raises for sizes that make no grid.
    int32_t CheckedCellsPerRow() const;
    // Raises when the enabled characters need more cells than the texture has.
    void CheckCellsFit() const;
    void DrawGlyphs();
    void ReadMetrics();
    void ComputeGeometry();
    void DrawGlyph(const TCharMap& glyph);

    std::array<TCharMap, 256> glyphs_;
    int32_t glyphCount_ = 0;
    int32_t fixedWidth_ = 0;
    float aspectFactor_ = 1;
    bool built_ = false;
    TGLItemPtr<TGLTexture> glTexture_;
    std::array<TGLItemPtr<TGLPrimitive>, 2> primitives_;
    int nextPrimitive_ = 0;
};

}  // namespace calidor
