// System fonts: a font found by family name and style through the system's
// font configuration (its best match when no family has the name; "Arial"
// finds a metric-compatible face), and its characters drawn white on black
// into a grey-level canvas, measured the way a text renderer measures a
// one-character text (advance width and cell height).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace calidor::platform {

// Style bits of a font request.
enum FontStyleBit : uint32_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The face the system offers for a request.
struct FontMatch {
    std::string File;  // "" when the system has no font at all
    int Index = 0;     // face inside the file
    bool Bold = false;    // the face itself is bold
    bool Italic = false;  // the face itself is italic or oblique
};

// The best match for a family and the bold and italic bits of style.
FontMatch MatchFont(std::string_view family, uint32_t style);
// The file of MatchFont(family, bold ? fsBold : 0); "" when there is none.
std::string FindFontFile(std::string_view family, bool bold);

// Grey levels, one byte a pixel, rows from the top.
struct GrayCanvas {
    GrayCanvas(int w, int h) : Width(w), Height(h), Pixels(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0), 0) {}
    int Width, Height;
    std::vector<uint8_t> Pixels;
    uint8_t* Row(int y) { return Pixels.data() + size_t(y) * size_t(Width); }
    const uint8_t* Row(int y) const { return Pixels.data() + size_t(y) * size_t(Width); }
};

struct CellRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// A face at one size. Codes are bytes of the default (Western) character
// set; control codes and unassigned codes are blank and zero wide.
class GlyphFont {
public:
    // The matched face for family and style, sized so that its cell (ascent
    // plus descent) is cellHeight pixels. Bold and italic the face lacks are
    // drawn synthetically; underline and strike-out are drawn as lines. Null
    // when the system has no usable font or cellHeight is not positive.
    static std::unique_ptr<GlyphFont> Create(std::string_view family, uint32_t style, int cellHeight);
    // The same from a font file (the art generator names its font exactly).
    static std::unique_ptr<GlyphFont> FromFile(const FontMatch& face, uint32_t style, int cellHeight);
    ~GlyphFont();
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    struct Extent {
        int Width = 0, Height = 0;
    };
    // The extent of the one-character text: its advance and the cell height.
    Extent CharExtent(uint8_t code);
    // Draws the character (coverage 0..255, kept where brighter than what is
    // there) with the top-left corner of its cell at (x, y), nothing outside clip.
    void DrawChar(uint8_t code, GrayCanvas& canvas, int x, int y, const CellRect& clip);

    const FontMatch& Face() const { return face_; }
    int CellHeight() const { return ascent_ + descent_; }
    int Ascent() const { return ascent_; }

private:
    struct Library;
    GlyphFont() = default;
    // Loads (and styles) the glyph of a code into the face's slot; false when blank.
    bool LoadGlyph(uint8_t code, bool render);

    std::unique_ptr<Library> ft_;
    FontMatch face_;
    uint32_t style_ = 0;
    int ascent_ = 0, descent_ = 0;
    int underlineTop_ = 0, underlineHeight_ = 0, strikeTop_ = 0, strikeHeight_ = 0;
};

// The Unicode character of a code of the default character set (0 for
// control and unassigned codes).
char32_t CharOfCode(uint8_t code);

}  // namespace calidor::platform
