// The text objects (see SceneText.h).
#include "scene/SceneText.h"

#include "core/Convert.h"
#include "scene/ResourceLoader.h"

#include <algorithm>
#include <cmath>

namespace calidor {

namespace {

// Red goes in the low byte and alpha in the high one: Pack(255, 0, 0, 128) gives 0x800000FF.
TPackedColor Pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return TPackedColor(r) | TPackedColor(g) << 8 | TPackedColor(b) << 16 | TPackedColor(a) << 24;
}

}  // namespace

TTextOrigin StrToHorizontalOrigin(std::string_view text) {
    std::string lower = LowerCase(text);
    // Both axes' words are accepted, so a vertical word in a horizontal key still maps: "Top"
    // gives toLeft, and "Middle" or an empty text gives toCenter.
    if (lower == "left" || lower == "top") return toLeft;
    if (lower == "right" || lower == "bottom") return toRight;
    return toCenter;
}

TTextOrigin StrToVerticalOrigin(std::string_view text) {
    std::string lower = LowerCase(text);
    if (lower == "left" || lower == "top") return toTop;
    if (lower == "right" || lower == "bottom") return toBottom;
    return toCenter;
}

std::string HorizontalOriginToString(TTextOrigin origin) {
    // Takes either axis's value, so toTop writes "Left", which StrToHorizontalOrigin reads back as
    // toLeft.
    return origin == toLeft || origin == toTop ? "Left" : origin == toRight || origin == toBottom ? "Right" : "Center";
}

std::string VerticalOriginToString(TTextOrigin origin) {
    return origin == toLeft || origin == toTop ? "Top" : origin == toRight || origin == toBottom ? "Bottom" : "Center";
}

// --- TSceneBaseText ---

TSceneBaseText::TSceneBaseText() {
    Alpha = true;
    SetVisible(true);
}

void TSceneBaseText::SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { Color = Pack(r, g, b, a); }

void TSceneBaseText::SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    BackgroundColor = Pack(r, g, b, a);
}

void TSceneBaseText::LoadFromLoader(TResourceLoader& loader) {
    TMainObject::LoadFromLoader(loader);
    X = loader.ReadInteger("X", X);
    Y = loader.ReadInteger("Y", Y);
    Color = loader.ReadPackedColor("Color", Color);
    BackgroundColor = loader.ReadPackedColor("BackgroundColor", BackgroundColor);
    // The cast gives null when the referenced object is not a TSceneFont, and the text is then not
    // drawn.
    Font = dynamic_cast<TSceneFont*>(loader.ReadReference("Font", Font));
    Enable3D = loader.ReadBool("Enable3D", Enable3D);
    // These two keys default to "Left" and "Bottom", not to the present origin, so a missing key
    // resets the origin instead of keeping it.
    OriginHorizontal = StrToHorizontalOrigin(loader.ReadString("OriginHorizontal", "Left"));
    OriginVertical = StrToVerticalOrigin(loader.ReadString("OriginVertical", "Bottom"));
}

void TSceneBaseText::SaveToLoader(TResourceLoader& loader) {
    TMainObject::SaveToLoader(loader);
    loader.WriteInteger("X", X);
    loader.WriteInteger("Y", Y);
    loader.WritePackedColor("Color", Color);
    loader.WritePackedColor("BackgroundColor", BackgroundColor);
    loader.WriteReference("Font", Font);
    loader.WriteBool("Enable3D", Enable3D);
    loader.WriteString("OriginHorizontal", HorizontalOriginToString(OriginHorizontal));
    loader.WriteString("OriginVertical", VerticalOriginToString(OriginVertical));
}

// --- TSceneString ---

void TSceneString::LoadFromLoader(TResourceLoader& loader) {
    TSceneBaseText::LoadFromLoader(loader);
    Text = loader.ReadString("Text", Text);
}

void TSceneString::SaveToLoader(TResourceLoader& loader) {
    TSceneBaseText::SaveToLoader(loader);
    loader.WriteString("Text", Text);
}

void TSceneString::RenderAlpha() {
    if (!Font) return;
    Font->BeginDraw();
    Font->Color = Color;
    Font->BackgroundColor = BackgroundColor;
    Font->DrawString(OriginHorizontal, OriginVertical, Text, float(Y), float(X));
    Font->EndDraw();
}

// --- TSceneText ---

void TSceneText::LoadFromLoader(TResourceLoader& loader) {
    TSceneBaseText::LoadFromLoader(loader);
    // Cleared first so that loading again replaces the lines instead of appending to them.
    Lines.clear();
    StringColor = loader.ReadPackedColor("StringColor", StringColor);
    StringIndex = loader.ReadInteger("StringIndex", StringIndex);
    // Reads Text1, Text2 and on, stopping at the first key that is missing or empty.
    for (int n = 1;; ++n) {
        // A key with an empty value reads as one blank: a blank line.
        std::string line = loader.ReadString("Text" + IntToStr(n), "");
        if (line.empty()) break;
        Lines.push_back(std::move(line));
    }
}

void TSceneText::SaveToLoader(TResourceLoader& loader) {
    TSceneBaseText::SaveToLoader(loader);
    loader.WritePackedColor("StringColor", StringColor);
    loader.WriteInteger("StringIndex", StringIndex);
    for (size_t i = 0; i < Lines.size(); ++i) loader.WriteString("Text" + IntToStr(int64_t(i + 1)), Lines[i]);
}

void TSceneText::Animate(float seconds) {
    Phase += seconds;
    // A NaN or infinite phase would stay so forever, so it restarts at 0.
    if (!std::isfinite(Phase)) Phase = 0;
    // Keeps the fractional part: 0.9 plus 0.3 gives 1.2, then 0.2. A phase of exactly 1 stays and
    // gives the same 80 % colour as 0.
    if (Phase > 1) Phase -= std::floor(Phase);
}

TPackedColor TSceneText::PulsedColor() const {
    auto pulse = [this](uint32_t component) {
        const float k = float(component), d = 0.4f * k;
        // For a component of 200, d is 80: at phase 0.25 the value is 20 + 160 = 180, at 0.5 it is
        // 200, and at 0.75 it is 200 - 20 = 180.
        const float value = Phase >= 0.5f ? k - d * (Phase - 0.5f) : Phase * d + 0.8f * k;
        return TPackedColor(std::clamp(int(value), 0, 255));
    };
    // Only red, green and blue pulse; the alpha byte of StringColor passes through as it is.
    return pulse(StringColor & 0xFF) | pulse((StringColor >> 8) & 0xFF) << 8 |
           pulse((StringColor >> 16) & 0xFF) << 16 | (StringColor & 0xFF000000u);
}

void TSceneText::RenderAlpha() {
    if (!Font) return;
    Font->BeginDraw();
    // A band of blanks as wide as the widest line carries the background.
    std::string pad;
    // Padding is built only when the background's alpha byte is non-zero.
    if ((BackgroundColor >> 24) != 0) {
        int32_t widest = 0;
        for (const std::string& line : Lines) widest = std::max(widest, Font->TextWidth(line));
        const int32_t blank = Font->TextWidth(" ");
        // Without a blank glyph there is nothing to pad with.
        if (widest >= 1 && blank > 0) pad.assign(size_t(widest / blank + 1), ' ');
    }
    // Line spacing is the font's cell size, multiplied by ScaleY when the font is scaled: a cell
    // of 16 at ScaleY 1.5 steps 24.
    const int32_t step =
        Font->FontOptions & foScaled ? int32_t(float(Font->FontCellSize) * Font->ScaleY) : Font->FontCellSize;
    int32_t offset = 0;
    for (size_t i = 0; i < Lines.size(); ++i) {
        if (!pad.empty()) {
            Font->BackgroundColor = BackgroundColor;
            Font->DrawString(OriginHorizontal, OriginVertical, pad, float(Y - offset), float(X));
            // Reset so the line drawn next over the band has no background of its own.
            Font->BackgroundColor = 0;
        }
        // Only the line at StringIndex pulses, and the default of -1 matches no line.
        Font->Color = int32_t(i) == StringIndex ? PulsedColor() : Color;
        // Each later line is drawn one step lower in Y than the one before.
        Font->DrawString(OriginHorizontal, OriginVertical, Lines[i], float(Y - offset), float(X));
        offset += step;
    }
    Font->EndDraw();
}

}  // namespace calidor
