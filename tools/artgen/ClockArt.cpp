// The clock's art (see ClockArt.h): the characters are drawn from Liberation
// Sans Bold (Debian's fonts-liberation2) through FreeType, each centred in its
// cell on a baseline shared by its group, then given a dark outline so that
// the orange clock stays legible over fire light and stone alike.
#include "ClockArt.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Fonts.h"

namespace calidor::artgen {

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
constexpr int kSide = 256;
constexpr float kOutlineRadius = 3.0f;
constexpr float kOutlineAlpha = 0.8f;  // of full opacity, where the outline is solid

using platform::GrayCanvas;

// A text drawn at (pad, pad) of a canvas of its own, with its ink's box.
struct Drawn {
    GrayCanvas Canvas{0, 0};
    int Left = 0, Top = 0, Right = -1, Bottom = -1;  // inclusive
};

constexpr int kPad = 8;

Drawn DrawText(platform::GlyphFont& font, const std::string& text) {
    int width = 0;
    for (char c : text) width += font.CharExtent(uint8_t(c)).Width;
    Drawn drawn;
    drawn.Canvas = GrayCanvas(width + 2 * kPad, font.CellHeight() + 2 * kPad);
    const platform::CellRect all{0, 0, drawn.Canvas.Width, drawn.Canvas.Height};
    int x = kPad;
    for (char c : text) {
        font.DrawChar(uint8_t(c), drawn.Canvas, x, kPad, all);
        x += font.CharExtent(uint8_t(c)).Width;
    }
    drawn.Left = drawn.Canvas.Width, drawn.Top = drawn.Canvas.Height;
    for (int y = 0; y < drawn.Canvas.Height; ++y)
        for (int x2 = 0; x2 < drawn.Canvas.Width; ++x2)
            if (drawn.Canvas.Row(y)[x2] != 0) {
                drawn.Left = std::min(drawn.Left, x2), drawn.Right = std::max(drawn.Right, x2);
                drawn.Top = std::min(drawn.Top, y), drawn.Bottom = std::max(drawn.Bottom, y);
            }
    if (drawn.Right < 0) throw std::runtime_error(std::string("clock: no ink for ") + text);
    return drawn;
}

// The glyphs' coverage, each centred in its cell; its rows share a baseline per font size.
GrayCanvas PaintGlyphs() {
    const platform::FontMatch face{kFontFile, 0, true, false};
    std::map<int, std::unique_ptr<platform::GlyphFont>> fonts;
    std::map<int, std::pair<int, int>> bands;  // per cell height: the union of the ink rows
    std::vector<Drawn> drawn;
    for (const ClockCell& cell : kClockCells) {
        auto& font = fonts[cell.CellHeight];
        if (!font) font = platform::GlyphFont::FromFile(face, 0, cell.CellHeight);
        if (!font) throw std::runtime_error(std::string("clock: cannot open ") + kFontFile);
        drawn.push_back(DrawText(*font, cell.Text));
        auto [band, fresh] = bands.try_emplace(cell.CellHeight, drawn.back().Top, drawn.back().Bottom);
        if (!fresh)
            band->second = {std::min(band->second.first, drawn.back().Top),
                            std::max(band->second.second, drawn.back().Bottom)};
    }
    GrayCanvas picture(kSide, kSide);
    const int margin = int(std::ceil(kOutlineRadius));
    for (size_t i = 0; i < kClockCells.size(); ++i) {
        const ClockCell& cell = kClockCells[i];
        const Drawn& text = drawn[i];
        const auto [bandTop, bandBottom] = bands[cell.CellHeight];
        const int dx = cell.U + (cell.Width - (text.Right - text.Left + 1)) / 2 - text.Left;
        const int dy = cell.V + (cell.Height - (bandBottom - bandTop + 1)) / 2 - bandTop;
        if (text.Left + dx - margin < cell.U || text.Right + dx + margin >= cell.U + cell.Width ||
            bandTop + dy - margin < cell.V || bandBottom + dy + margin >= cell.V + cell.Height)
            throw std::runtime_error(std::string("clock: ") + cell.Text + " does not fit its cell");
        for (int y = text.Top; y <= text.Bottom; ++y)
            for (int x = text.Left; x <= text.Right; ++x) picture.Row(y + dy)[x + dx] = text.Canvas.Row(y)[x];
    }
    return picture;
}

// Every pixel's strongest neighbour within the outline radius, softened at its rim.
GrayCanvas Outline(const GrayCanvas& glyphs) {
    GrayCanvas outline(kSide, kSide);
    const int reach = int(std::ceil(kOutlineRadius));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            float strongest = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= kSide || sy >= kSide) continue;
                    const float weight = std::clamp(kOutlineRadius + 0.5f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
                    strongest = std::max(strongest, weight * glyphs.Row(sy)[sx]);
                }
            outline.Row(y)[x] = uint8_t(std::lround(strongest * kOutlineAlpha));
        }
    return outline;
}

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value)), out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF), Put16(out, value >> 16);
}

// An 8-bit Windows bitmap with a grey palette, rows from the bottom.
std::vector<uint8_t> GrayBitmap(const GrayCanvas& picture) {
    const uint32_t headers = 14 + 40 + 256 * 4, pixels = uint32_t(picture.Width * picture.Height);
    std::vector<uint8_t> out;
    out.push_back('B'), out.push_back('M');
    Put32(out, headers + pixels);
    Put32(out, 0);
    Put32(out, headers);
    Put32(out, 40);
    Put32(out, uint32_t(picture.Width));
    Put32(out, uint32_t(picture.Height));
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);  // no compression
    Put32(out, pixels);
    Put32(out, 2835), Put32(out, 2835);  // 72 dots per inch
    Put32(out, 256), Put32(out, 0);
    for (int i = 0; i < 256; ++i) out.push_back(uint8_t(i)), out.push_back(uint8_t(i)), out.push_back(uint8_t(i)), out.push_back(0);
    for (int y = picture.Height - 1; y >= 0; --y) out.insert(out.end(), picture.Row(y), picture.Row(y) + picture.Width);
    return out;
}

}  // namespace

// Digits in two rows of five, then the colon, the separator and the marks,
// then the weekdays.
const std::array<ClockCell, 21> kClockCells = {{
    {"0", "0", 80, 0, 0, 51, 64},      {"1", "1", 80, 51, 0, 51, 64},    {"2", "2", 80, 102, 0, 51, 64},
    {"3", "3", 80, 153, 0, 51, 64},    {"4", "4", 80, 204, 0, 51, 64},   {"5", "5", 80, 0, 64, 51, 64},
    {"6", "6", 80, 51, 64, 51, 64},    {"7", "7", 80, 102, 64, 51, 64}, {"8", "8", 80, 153, 64, 51, 64},
    {"9", "9", 80, 204, 64, 51, 64},   {":", ":", 80, 0, 128, 24, 64},   {"\\", "/", 80, 24, 128, 32, 64},
    {"am", "AM", 38, 56, 128, 72, 32}, {"pm", "PM", 38, 128, 128, 72, 32},
    {"sun", "SUN", 34, 56, 160, 100, 32}, {"mon", "MON", 34, 156, 160, 100, 32},
    {"tue", "TUE", 34, 0, 192, 85, 32},   {"wed", "WED", 34, 85, 192, 85, 32}, {"thu", "THU", 34, 170, 192, 85, 32},
    {"fri", "FRI", 34, 0, 224, 85, 32},   {"sat", "SAT", 34, 85, 224, 85, 32},
}};

Assets MakeClockArt() {
    const GrayCanvas glyphs = PaintGlyphs();
    const GrayCanvas outline = Outline(glyphs);
    GrayCanvas alpha(kSide, kSide);
    for (size_t i = 0; i < alpha.Pixels.size(); ++i) alpha.Pixels[i] = std::max(glyphs.Pixels[i], outline.Pixels[i]);
    return {{"clock.bmp", GrayBitmap(glyphs)}, {"ClockA.bmp", GrayBitmap(alpha)}};
}

}  // namespace calidor::artgen
