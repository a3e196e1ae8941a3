// System fonts (see Fonts.h): fontconfig chooses the face, FreeType draws it.
// A font's cell is sized the way the Windows text renderer sizes a font asked
// for by its cell height: the face's Windows ascent plus descent (from its
// OS/2 table, else its own ascender and descender) fill the cell.
#include "platform/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <string>

namespace calidor::platform {

namespace {

// Windows-1252 between 0x80 and 0x9F; 0 where the code page assigns nothing.
constexpr char32_t kCodePage1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double value) { return int(std::lround(value)); }

}  // namespace

// Control codes, 0x7F and the unassigned 1252 slots give 0, which LoadGlyph treats as nothing to
// draw. For example, 0x80 maps through slot 0 to U+20AC, and 0x81 maps to 0.
char32_t CharOfCode(uint8_t code) {
    if (code < 0x20 || code == 0x7F) return 0;
    if (code >= 0x80 && code < 0xA0) return kCodePage1252[code - 0x80];
    return code;  // ASCII and Latin-1
}

// Returns a FontMatch with an empty File when fontconfig cannot start or the match names no file;
// callers test File.empty().
FontMatch MatchFont(std::string_view family, uint32_t style) {
    FontMatch found;
    if (!FcInit()) return found;
    FcPattern* pattern = FcPatternCreate();
    // The name goes in as a value, never parsed as a pattern.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::string(family).c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, style & fsBold ? int(FC_WEIGHT_BOLD) : int(FC_WEIGHT_REGULAR));
    FcPatternAddInteger(pattern, FC_SLANT, style & fsItalic ? int(FC_SLANT_ITALIC) : int(FC_SLANT_ROMAN));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration and default substitution fill the fields left unset before matching, as
    // fontconfig requires.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
            found.File = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.Index = index;
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            // Bold and Italic record what the chosen face itself is, so LoadGlyph synthesizes only
            // a style the face lacks.
            found.Bold = weight >= FC_WEIGHT_DEMIBOLD;
            found.Italic = slant != FC_SLANT_ROMAN;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

std::string FindFontFile(std::string_view family, bool bold) { return MatchFont(family, bold ? uint32_t(fsBold) : 0u).File; }

// Owns the FreeType library and face; the face is released before the library that made it.
struct GlyphFont::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Library() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

std::unique_ptr<GlyphFont> GlyphFont::Create(std::string_view family, uint32_t style, int cellHeight) {
    FontMatch match = MatchFont(family, style);
    if (match.File.empty()) return nullptr;
    return FromFile(match, style, cellHeight);
}

std::unique_ptr<GlyphFont> GlyphFont::FromFile(const FontMatch& face, uint32_t style, int cellHeight) {
    // Each early nullptr return destroys the half-built font, and its Library frees whatever
    // FreeType already made.
    if (cellHeight <= 0 || face.File.empty()) return nullptr;
    std::unique_ptr<GlyphFont> font(new GlyphFont());
    font->ft_ = std::make_unique<Library>();
    Library& ft = *font->ft_;
    if (FT_Init_FreeType(&ft.library) != 0) return nullptr;
    if (FT_New_Face(ft.library, face.File.c_str(), face.Index, &ft.face) != 0) return nullptr;
    // A zero units_per_EM would make the em size below meaningless, and only scalable faces can be
    // sized to an arbitrary cell.
    if (!FT_IS_SCALABLE(ft.face) || ft.face->units_per_EM == 0) return nullptr;
    FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE);
    font->face_ = face;
    font->style_ = style;

    // The vertical metrics that fill the cell, in font units.
    double ascender = ft.face->ascender, descender = -double(ft.face->descender);
    // Defaults: strike-out 0.26 em above the baseline with the underline's thickness, replaced
    // below by the OS/2 values when they exist.
    double strikePosition = 0.26 * ft.face->units_per_EM, strikeSize = ft.face->underline_thickness;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_OS2));
    // A version of 0xFFFF is FreeType's mark of an OS/2 table it could not use.
    if (os2 != nullptr && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascender = os2->usWinAscent;
            descender = os2->usWinDescent;
        }
        if (os2->yStrikeoutSize > 0) {
            strikePosition = os2->yStrikeoutPosition;
            strikeSize = os2->yStrikeoutSize;
        }
    }
    if (ascender + descender <= 0) return nullptr;
    // For example, a cell of 16 px with a Windows ascent of 1900 and descent of 500 gives a scale
    // of 16 / 2400, about 0.00667.
    const double scale = double(cellHeight) / (ascender + descender);  // pixels per font unit
    // With that scale, 1900 units become 12.67 px, which rounds to an ascent of 13.
    font->ascent_ = Round(ascender * scale);
    // Taking the descent by subtraction (16 - 13 = 3) keeps ascent plus descent exactly equal to
    // the cell despite rounding.
    font->descent_ = cellHeight - font->ascent_;
    // The em size is in 26.6 fixed point at 72 dpi, where a point is a pixel: 2048 units × 0.00667
    // = 13.65 px, and × 64 gives 874.
    const FT_F26Dot6 em = FT_F26Dot6(std::lround(ft.face->units_per_EM * scale * 64.0));
    if (em <= 0 || FT_Set_Char_Size(ft.face, 0, em, 72, 72) != 0) return nullptr;

    // Underline below the baseline and strike-out above it, at least a pixel thick.
    font->underlineHeight_ = std::max(1, Round(ft.face->underline_thickness * scale));
    // underline_position is negative below the baseline, so subtracting it moves the line down,
    // and subtracting half the height centres it. For example, with position -150 and thickness
    // 100 at the scale above: height max(1, 1) = 1, top 13 + 1 - 0 = 14.
    font->underlineTop_ =
        font->ascent_ - Round(ft.face->underline_position * scale) - font->underlineHeight_ / 2;
    font->strikeHeight_ = std::max(1, Round(strikeSize * scale));
    // The top is measured from the cell's top: the ascent less the strike-out position above the
    // baseline.
    font->strikeTop_ = font->ascent_ - Round(strikePosition * scale);
    return font;
}

GlyphFont::~GlyphFont() = default;

bool GlyphFont::LoadGlyph(uint8_t code, bool render) {
    const char32_t character = CharOfCode(code);
    if (character == 0) return false;
    FT_Face face = ft_->face;
    // A character the face lacks shows its missing-glyph box, as text renderers do.
    FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(character));
    // FT_LOAD_NO_BITMAP forces outlines, so the glyph scales to the cell size and can be slanted
    // or emboldened; other formats are refused.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    if ((style_ & fsItalic) && !face_.Italic) FT_GlyphSlot_Oblique(face->glyph);
    if ((style_ & fsBold) && !face_.Bold) FT_GlyphSlot_Embolden(face->glyph);
    // With render false only the metrics are loaded, which is all CharExtent needs.
    return !render || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

GlyphFont::Extent GlyphFont::CharExtent(uint8_t code) {
    Extent extent{0, CellHeight()};
    // The 26.6 advance is rounded to the nearest pixel: 845 + 32 = 877, and 877 >> 6 = 13.
    if (LoadGlyph(code, false)) extent.Width = int((ft_->face->glyph->advance.x + 32) >> 6);
    return extent;
}

void GlyphFont::DrawChar(uint8_t code, GrayCanvas& canvas, int x, int y, const CellRect& clip) {
    if (!LoadGlyph(code, true)) return;
    // The clip is intersected with the canvas, and plot drops every pixel outside it.
    const int left = std::max({clip.Left, 0}), top = std::max({clip.Top, 0});
    const int right = std::min(clip.Left + clip.Width, canvas.Width);
    const int bottom = std::min(clip.Top + clip.Height, canvas.Height);
    auto plot = [&](int px, int py, uint8_t value) {
        if (px < left || px >= right || py < top || py >= bottom) return;
        uint8_t& pixel = canvas.Row(py)[px];
        // Keeping the larger coverage means overlapping glyphs and lines never lighten a pixel
        // that is already drawn.
        pixel = std::max(pixel, value);
    };
    const FT_GlyphSlot slot = ft_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // bitmap_top is the height of the bitmap's top above the baseline, and the baseline lies
    // ascent_ below y.
    const int originX = x + slot->bitmap_left, originY = y + ascent_ - slot->bitmap_top;
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int row = 0; row < int(bitmap.rows); ++row) {
        // Rows run from the top; a negative pitch stores them from the bottom.
        const unsigned char* source = bitmap.buffer + size_t(bitmap.pitch < 0 ? int(bitmap.rows) - 1 - row : row) *
                                                          size_t(pitch);
        for (int column = 0; column < int(bitmap.width); ++column) plot(originX + column, originY + row, source[column]);
    }
    // The lines span the whole advance, so the underlines of neighbouring characters join.
    const int advance = int((slot->advance.x + 32) >> 6);
    auto line = [&](int lineTop, int height) {
        for (int py = lineTop; py < lineTop + height; ++py)
            for (int px = x; px < x + advance; ++px) plot(px, py, 255);
    };
    if (style_ & fsUnderline) line(y + underlineTop_, underlineHeight_);
    if (style_ & fsStrikeOut) line(y + strikeTop_, strikeHeight_);
}

}  // namespace calidor::platform
