// The texture font (see SceneFont.h): its keys, character set, glyph building
// from a system font or a metrics file, and string drawing.
#include "scene/SceneFont.h"

#include "assets/ResourceFile.h"
#include "assets/Stream.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "gl/CustomOpenGL.h"
#include "gl/DefViewport.h"
#include "gl/GLApi.h"
#include "gl/GLPrimitives.h"
#include "gl/GLTextures.h"
#include "platform/Fonts.h"
#include "platform/Resources.h"
#include "scene/MainScene.h"
#include "scene/RenderState.h"
#include "scene/ResourceLoader.h"
#include "scene/SceneTextures.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace calidor {

namespace {

// The written form of the option set. SetToString puts the names of the set bits inside brackets,
// as in "[FixedSize,Scaled]".
const TSetNames kOptionNames = {{"FixedSize", foFixedSize}, {"Soften", foSoften},
                                {"BuildFromFont", foBuildFromFont}, {"FixedView", foFixedView},
                                {"Scaled", foScaled}, {"3DView", fo3DView}};
// The same bits under lowercase names. StrToFontOptions lowercases the text before ParseSet runs
// its case-sensitive substring search, so the file may spell a name in any case.
const TSetNames kOptionKeys = {{"fixedsize", foFixedSize}, {"soften", foSoften},
                               {"buildfromfont", foBuildFromFont}, {"fixedview", foFixedView},
                               {"scaled", foScaled}, {"3dview", fo3DView}};
// The style names written out and, just below, the lowercase names searched for. "[Bold,Italic]"
// lowercases to text that contains both keys, so a written set parses back to the same bits.
const TSetNames kStyleNames = {{"Bold", fsBold}, {"Italic", fsItalic}, {"Underline", fsUnderline},
                               {"StrikeOut", fsStrikeOut}};
const TSetNames kStyleKeys = {{"bold", fsBold}, {"italic", fsItalic}, {"underline", fsUnderline},
                              {"strikeout", fsStrikeOut}};

// Two triangles over the quad corners that ComputeGeometry fills in order: top-left, bottom-left,
// bottom-right, top-right. They are 0-1-2 and 0-2-3.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// A packed colour holds red in the low byte, then green and blue, with alpha in the top byte. For
// example 0x80FF0000 is full blue at alpha 128.
void SetGLColor(TPackedColor color) {
    glColor4ub(GLubyte(color & 0xFF), GLubyte((color >> 8) & 0xFF), GLubyte((color >> 16) & 0xFF),
               GLubyte(color >> 24));
}

// Lines are counted from 1 with the heading included. ReadMetrics later appends the file name to
// the message.
[[noreturn]] void MetricsError(size_t line, const std::string& reason) {
    throw Error("TSceneFont.ReadMetrics error: line " + IntToStr(int64_t(line)) + ": " + reason);
}

// The blank-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    // Only spaces and tabs separate words, and runs of them give no empty words, so "  1\t12  9 "
    // gives three words.
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The text of a metrics file read from disk; the file system's refusal is the error.
std::string ReadDiskFile(const std::string& fileName) {
    const std::string native = platform::NativeFileName(fileName);
    // The check comes before opening so the message can say why a read fails: the error_code text
    // when the check itself failed, "not a file" for an entry that exists, else the missing-file
    // text.
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error))
        throw Error("Cannot read " + fileName + ": " +
                    (error ? error.message() : std::filesystem::exists(native, error) ? "not a file"
                                                                                      : "No such file or directory"));
    TFileStream stream(native, TFileStream::Mode::Read);
    // An entry that passes the check but still cannot be opened gets only the bare message.
    if (!stream.Opened()) throw Error("Cannot read " + fileName);
    std::vector<unsigned char> bytes = stream.ReadAll();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TFontOptions StrToFontOptions(std::string_view text) {
    return TResourceLoader::ParseSet(LowerCase(text), kOptionKeys);
}

std::string FontOptionsToString(TFontOptions options) { return TResourceLoader::SetToString(options, kOptionNames); }

TFontStyles StrToFontStyle(std::string_view text) { return TResourceLoader::ParseSet(LowerCase(text), kStyleKeys); }

std::string FontStyleToString(TFontStyles style) { return TResourceLoader::SetToString(style, kStyleNames); }

// The text must be a heading line, then one record per code from 0 to 255. Each record is three
// integers: an enabled flag of 0 or 1, then a width and a height each in 0..cellSize.
std::array<TGlyphMetrics, 256> ParseFontMetrics(std::string_view text, int32_t cellSize) {
    std::array<TGlyphMetrics, 256> metrics{};
    size_t line = 0, code = 0, at = 0;
    // The test at <= size also visits the last line when no newline ends it. After a final '\n'
    // one empty line is visited, which passes only once all 256 records are in; before that it
    // fails as "three numbers expected".
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view content = text.substr(at, end - at);
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
        at = end + 1;
        // The heading line is skipped whatever it holds.
        if (++line == 1) continue;  // the heading
        std::vector<std::string_view> words = Words(content);
        // After the 256th record only blank lines may follow.
        if (code == metrics.size()) {
            if (!words.empty()) MetricsError(line, "more than 256 codes");
            continue;
        }
        if (words.size() != 3) MetricsError(line, "three numbers expected");
        std::optional<int32_t> values[3];
        for (size_t i = 0; i < 3; ++i)
            if (!(values[i] = TryStrToInt(words[i]))) MetricsError(line, "'" + std::string(words[i]) + "' is no integer");
        if (*values[0] != 0 && *values[0] != 1) MetricsError(line, "the enabled flag is not 0 or 1");
        for (size_t i = 1; i < 3; ++i)
            if (*values[i] < 0 || *values[i] > cellSize)
                MetricsError(line, "size " + IntToStr(*values[i]) + " outside 0.." + IntToStr(cellSize));
        // Records fill codes in file order: the n-th record after the heading describes code n-1.
        metrics[code++] = {*values[0] == 1, *values[1], *values[2]};
    }
    if (code < metrics.size()) MetricsError(line, "the file ends after " + IntToStr(int64_t(code)) + " codes");
    return metrics;
}

// --- life and keys ---

TSceneFont::TSceneFont() { AssignSlots(); }

TSceneFont::~TSceneFont() { ReleaseGlyphs(); }

// Each key falls back to the current field, so an absent key keeps its value. The two sets pass
// their current text as the default, so an absent key rebuilds the same bits.
void TSceneFont::LoadFromLoader(TResourceLoader& loader) {
    TMainObject::LoadFromLoader(loader);
    Color = loader.ReadPackedColor("Color", Color);
    AlphaBackground = loader.ReadInteger("AlphaBackground", AlphaBackground);
    TextureSize = loader.ReadInteger("TextureSize", TextureSize);
    FontCellSize = loader.ReadInteger("FontCellSize", FontCellSize);
    ScaleX = float(loader.ReadFloat("ScaleX", ScaleX));
    ScaleY = float(loader.ReadFloat("ScaleY", ScaleY));
    ViewWidth = loader.ReadInteger("ViewWidth", ViewWidth);
    ViewHeight = loader.ReadInteger("ViewHeight", ViewHeight);
    FontName = loader.ReadString("FontName", FontName);
    FileName = loader.ReadString("FileName", FileName);
    FontOptions = StrToFontOptions(loader.ReadString("FontOptions", FontOptionsToString(FontOptions)));
    FontStyle = StrToFontStyle(loader.ReadString("FontStyle", FontStyleToString(FontStyle)));
    // A referenced object that is not a TSceneTexture becomes null through dynamic_cast. An absent
    // key keeps the current Texture.
    Texture = dynamic_cast<TSceneTexture*>(loader.ReadReference("Texture", Texture));

    // The character set, from five families of numbered keys.
    DisableAll();
    // Each family is read from 1 upward and stops at the first absent key, so Char3 is ignored
    // when Char2 is missing. A Char or Str key that is present but empty reads as one blank, so it
    // enables code 32 instead of ending the family.
    auto key = [](const char* name, int n) { return name + IntToStr(n); };
    for (int n = 1;; ++n) {
        std::string value = loader.ReadString(key("Char", n), "");
        if (value.empty()) break;
        EnableCode(uint8_t(value[0]));
    }
    for (int n = 1;; ++n) {
        std::string first = loader.ReadString(key("StartChar", n), "");
        if (first.empty()) break;
        // A start without its end enables the start character alone.
        std::string last = loader.ReadString(key("EndChar", n), first);
        // Both ends use their first character: StartChar1=a with EndChar1=e enables a to e. A
        // reversed pair enables nothing because the loop in EnableRange does not run.
        EnableRange(uint8_t(first[0]), uint8_t(last[0]));
    }
    for (int n = 1;; ++n) {
        // A Code written as -1 also ends this family. Values outside 0..255 are dropped by
        // EnableRange.
        int32_t code = loader.ReadInteger(key("Code", n), -1);
        if (code == -1) break;
        EnableCode(code);
    }
    for (int n = 1;; ++n) {
        int32_t first = loader.ReadInteger(key("StartCode", n), -1);
        if (first == -1) break;
        // A StartCode without its EndCode passes -1 as the last code, which enables nothing.
        EnableRange(first, loader.ReadInteger(key("EndCode", n), -1));
    }
    for (int n = 1;; ++n) {
        std::string text = loader.ReadString(key("Str", n), "");
        if (text.empty()) break;
        EnableString(text);
    }
}

// FontName and FileName write no key when empty, so reading them back keeps the constructor
// values. The two set keys are written with the capitalised names and read back through the
// lowercase ones.
void TSceneFont::SaveToLoader(TResourceLoader& loader) {
    TMainObject::SaveToLoader(loader);
    loader.WritePackedColor("Color", Color);
    loader.WriteInteger("AlphaBackground", AlphaBackground);
    loader.WriteInteger("TextureSize", TextureSize);
    loader.WriteInteger("FontCellSize", FontCellSize);
    loader.WriteFloat("ScaleX", ScaleX);
    loader.WriteFloat("ScaleY", ScaleY);
    loader.WriteInteger("ViewWidth", ViewWidth);
    loader.WriteInteger("ViewHeight", ViewHeight);
    loader.WriteString("FontName", FontName);
    loader.WriteString("FileName", FileName);
    loader.WriteString("FontOptions", FontOptionsToString(FontOptions));
    loader.WriteString("FontStyle", FontStyleToString(FontStyle));
    loader.WriteReference("Texture", Texture);
}

// --- character set ---

void TSceneFont::AssignSlots() {
    // Numbers the enabled codes from 0 in code order, and that number is the glyph's cell in the
    // texture. For example, enabling only 32, 65 and 66 gives slots 0, 1 and 2 and a glyphCount_
    // of 3.
    glyphCount_ = 0;
    for (TCharMap& glyph : glyphs_)
        if (glyph.Enabled) glyph.Slot = uint8_t(glyphCount_++);
}

void TSceneFont::DisableAll() {
    // Sizes are cleared too, so a code enabled later has zero width until the font is built.
    for (TCharMap& glyph : glyphs_) glyph.Enabled = 0, glyph.Width = glyph.Height = 0, glyph.Slot = 0;
    AssignSlots();
}

void TSceneFont::EnableCode(int32_t code) { EnableRange(code, code); }

void TSceneFont::EnableRange(int32_t first, int32_t last) {
    // The range is clamped to 0..255, so EnableRange(-5, 300) enables every code and never indexes
    // outside glyphs_.
    for (int32_t code = std::max(first, 0); code <= std::min(last, 255); ++code) glyphs_[size_t(code)].Enabled = 1;
    AssignSlots();
}

void TSceneFont::EnableString(std::string_view text) {
    // Going through uint8_t maps a negative char to 128..255.
    for (char c : text) glyphs_[uint8_t(c)].Enabled = 1;
    AssignSlots();
}

TCharMap TSceneFont::GetCharMap(int32_t code) const {
    // This method throws on a code outside 0..255, unlike the enable methods, which ignore one.
    if (code < 0 || code > 255) throw Error("TSceneFont.GetCharMap error: Index out of bounds!");
    return glyphs_[size_t(code)];
}

// Builds first so the widths come from the font or the metrics file. It sums the raw widths, not
// Advance, so foFixedSize and foScaled do not change the result.
int32_t TSceneFont::TextWidth(std::string_view text) {
    Build();
    int32_t width = 0;
    for (char c : text) width += glyphs_[uint8_t(c)].Width;
    return width;
}

// --- building ---

int32_t TSceneFont::CheckedCellsPerRow() const {
    // The texture is square, so the result is the number of cells both per row and per column. For
    // example, 256 and 16 give 16 per row and 256 cells; 256 and 20 give 12 per row, because the
    // division truncates.
    if (TextureSize < 2 || TextureSize > MaxTextureSize || !TGLTexture::IsPowerOfTwoOrZero(TextureSize))
        throw Error("TSceneFont.Build error: TextureSize " + IntToStr(TextureSize) + " is not a power of 2 in 2.." +
                    IntToStr(MaxTextureSize));
    if (FontCellSize < 1 || FontCellSize > TextureSize)
        throw Error("TSceneFont.Build error: FontCellSize " + IntToStr(FontCellSize) + " is outside 1..TextureSize");
    return TextureSize / FontCellSize;
}

void TSceneFont::CheckCellsFit() const {
    const int32_t cells = TextureSize / FontCellSize;
    // A glyph beyond the last cell would show whatever the texture repeats there.
    if (glyphCount_ > cells * cells)
        throw Error("TSceneFont.Build error: " + IntToStr(glyphCount_) + " characters need more than the " +
                    IntToStr(cells * cells) + " cells of the texture");
}

// Runs once until ReleaseGlyphs. Sizes are checked before any GL item is made, and two quad
// primitives are created for DrawGlyph to use.
void TSceneFont::Build() {
    if (built_) return;
    // A font outside a scene and a scene without a context give the same error.
    TCustomOpenGL* context = Scene() ? Scene()->Context() : nullptr;
    if (!context) throw Error("TSceneFont.Build error: MainScene is nil!");
    CheckedCellsPerRow();
    for (TGLItemPtr<TGLPrimitive>& primitive : primitives_) {
        primitive.reset(context->Primitives().Add());
        primitive->Indices.Assign(kQuadIndices, 6);
    }
    if (FontOptions & foBuildFromFont) {
        CheckCellsFit();
        // The texture is made once and kept; its size and data are set again on each build from
        // the current TextureSize.
        if (!glTexture_) glTexture_.reset(context->Textures().AddRGBA8(TextureSize, TextureSize));
        glTexture_->SetSize(TextureSize, TextureSize);
        glTexture_->AllocateData();
        DrawGlyphs();
    } else {
        // No texture is made on this path: the glyphs come from the metrics file and BeginDraw
        // binds the scene Texture. The cell check runs after the file, because the file replaces
        // the enabled set.
        ReadMetrics();
        CheckCellsFit();
    }
    ComputeGeometry();
    // built_ is set only after every step succeeds, so a throw leaves the font unbuilt and the
    // next call tries again.
    built_ = true;
}

void TSceneFont::ReleaseGlyphs() {
    for (TGLItemPtr<TGLPrimitive>& primitive : primitives_) primitive.reset();
    glTexture_.reset();
    built_ = false;
}

void TSceneFont::DrawGlyphs() {
    // With foSoften the glyphs are drawn at twice the size on a canvas twice as wide, then reduced
    // back, and their sizes are halved back to texture pixels.
    const int32_t s = FontOptions & foSoften ? 2 : 1;
    const int32_t cells = TextureSize / FontCellSize, cell = FontCellSize * s, side = TextureSize * s;
    platform::GrayCanvas canvas(side, side);
    std::unique_ptr<platform::GlyphFont> font = platform::GlyphFont::Create(FontName, FontStyle, cell);
    // Without any font on the system the glyphs stay blank and zero wide.
    fixedWidth_ = font ? font->CharExtent('W').Width / s : 0;
    for (size_t code = 0; code < glyphs_.size() && font; ++code) {
        TCharMap& glyph = glyphs_[code];
        if (!glyph.Enabled) continue;
        platform::GlyphFont::Extent extent = font->CharExtent(uint8_t(code));
        // The halving truncates: a soft extent 19 wide gives a width of 9.
        glyph.Width = extent.Width / s;
        glyph.Height = extent.Height / s;
        // Slot s sits at column s % cells and row s / cells, counted from the canvas top. With 16
        // cells, slot 17 is at column 1, row 1.
        const platform::CellRect at{(glyph.Slot % cells) * cell, (glyph.Slot / cells) * cell, cell, cell};
        font->DrawChar(uint8_t(code), canvas, at.Left, at.Top, at);
    }
    if (s == 2) {  // each 2 by 2 block averaged
        platform::GrayCanvas reduced(TextureSize, TextureSize);
        for (int y = 0; y < TextureSize; ++y) {
            const uint8_t* upper = canvas.Row(2 * y);
            const uint8_t* lower = canvas.Row(2 * y + 1);
            for (int x = 0; x < TextureSize; ++x)
                reduced.Row(y)[x] = uint8_t((upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1]) / 4);
        }
        canvas = std::move(reduced);
    }
    // White where there is a glyph, its brightness as alpha; texture row 0 is the picture's bottom.
    const uint8_t background = uint8_t(std::clamp(AlphaBackground, 0, 255));
    for (int y = 0; y < TextureSize; ++y) {
        const uint8_t* source = canvas.Row(TextureSize - 1 - y);
        uint8_t* texel = glTexture_->GetScanLine(y);
        for (int x = 0; x < TextureSize; ++x, texel += 4) {
            const uint8_t value = source[x];
            // Any nonzero coverage becomes full white with the coverage as alpha. Empty pixels are
            // black with the background alpha.
            texel[0] = texel[1] = texel[2] = value != 0 ? 255 : 0;
            texel[3] = value != 0 ? value : background;
        }
    }
}

// Build calls this only after it has checked the scene. A file the reader lacks returns quietly,
// keeping the loaded enabled set and sizes; a missing disk file throws.
void TSceneFont::ReadMetrics() {
    std::string text;
    const TMainScene* scene = Scene();
    if (scene->SourceMode & smReader) {
        TResourceFileReader& reader = ResourceFileReader();
        if (!reader.CreateStream(FileName)) return;  // records stay as they are
        std::vector<unsigned char> bytes = reader.Stream()->ReadAll();
        // The stream is closed before parsing, so a parse error does not leave the reader open.
        reader.CloseStream();
        text.assign(bytes.begin(), bytes.end());
    } else {
        text = ReadDiskFile(FileName);
    }
    std::array<TGlyphMetrics, 256> metrics;
    try {
        metrics = ParseFontMetrics(text, FontCellSize);
    } catch (const Error& e) {
        throw Error(std::string(e.what()) + " in " + FileName);
    }
    // The file replaces the flags and sizes of all 256 codes, overriding the character-set keys,
    // and AssignSlots then numbers the slots again.
    for (size_t code = 0; code < glyphs_.size(); ++code) {
        glyphs_[code].Enabled = metrics[code].Enabled;
        glyphs_[code].Width = metrics[code].Width;
        glyphs_[code].Height = metrics[code].Height;
    }
    AssignSlots();
}

// Each quad is one cell tall and the glyph's width wide, with the origin at its bottom left.
// Texture rows count from the bottom, so a cell's top row is t-1 minus its row times k.
void TSceneFont::ComputeGeometry() {
    const int32_t t = TextureSize, k = FontCellSize, cells = t / k;
    const float size = float(t), span = float(t - 1);
    for (TCharMap& glyph : glyphs_) {
        const float w = float(glyph.Width), left = float((glyph.Slot % cells) * k);
        const float top = float(t - 1 - (glyph.Slot / cells) * k);
        glyph.Corners = {TVector{0, float(k), 0}, TVector{0, 0, 0}, TVector{w, 0, 0}, TVector{w, float(k), 0}};
        const float u0 = left / size, u1 = (w + left + 2) / size;
        // With t=256, k=16, slot 0, width 10 and height 14: u runs from 0 to 12/256, and v from
        // 242/255 to 255/256.
        const float v0 = (top - float(glyph.Height) + 1) / span, v1 = top / size;
        glyph.TexCoords = {TTexCoord{u0, v1}, TTexCoord{u0, v0}, TTexCoord{u1, v0}, TTexCoord{u1, v1}};
        // DrawString moves the origin right by Advance after each glyph.
        glyph.Advance = float(FontOptions & foFixedSize ? fixedWidth_ : glyph.Width);
    }
}

// --- drawing ---

void TSceneFont::BeginDraw() {
    // Must be paired with EndDraw. Except under fo3DView it pushes a projection that EndDraw pops,
    // and it leaves the modelview matrix current for DrawString.
    Build();
    TMainScene* scene = Scene();
    TCustomOpenGL* context = scene->Context();
    context->SetLighting(false);
    context->SetCullFace(false);
    context->SetDepthTest(false);
    glDisable(GL_FOG);
    if (glTexture_) {
        // The cache must not believe a scene texture is still bound.
        RenderState().BindSceneTexture(nullptr);
        context->SetTexture2D(true);
        glTexture_->Enable();
    } else {
        context->SetTexture2D(true);
        // Without a built texture, the referenced scene Texture is bound through the render-state
        // cache.
        RenderState().BindSceneTexture(Texture);
    }
    RenderState().SetBlendMode(true, true);

    const TDefViewport* viewport = scene->DefaultViewport();
    const int32_t windowWidth = viewport ? viewport->WindowWidth() : 0;
    const int32_t windowHeight = viewport ? viewport->WindowHeight() : 0;
    // Fits the fixed view's width to the window's shape. A 1024x768 window with a 640x480 view
    // gives 1; a 1280x720 window gives about 1.333, so the ortho width is about 853. With no
    // viewport, a zero height or a zero ViewWidth the factor is 1.
    aspectFactor_ = windowHeight > 0 && ViewWidth != 0
                        ? float(windowWidth) / float(windowHeight) * float(ViewHeight) / float(ViewWidth)
                        : 1.0f;
    // Under fo3DView the current projection is kept, and strings are drawn in it as they are.
    if (FontOptions & fo3DView) return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // foFixedView maps ViewHeight units onto the window height. Otherwise one unit is one window
    // pixel, with the origin at the bottom left.
    if (FontOptions & foFixedView)
        glOrtho(0, double(ViewWidth) * aspectFactor_, 0, ViewHeight, -100, 100);
    else
        glOrtho(0, windowWidth, 0, windowHeight, -100, 100);
    glMatrixMode(GL_MODELVIEW);
}

// Note that y comes before x. The modelview matrix is replaced by identity for the string and
// restored afterwards, and aspectFactor_ comes from the last BeginDraw.
void TSceneFont::DrawString(TTextOrigin horizontal, TTextOrigin vertical, std::string_view text, float y, float x) {
    Build();
    if (TCustomOpenGL* context = Scene()->Context()) context->SetLighting(false);
    SetGLColor(Color);
    glPushMatrix();
    glLoadIdentity();
    float px = x, py = y;
    // The offsets are in view units: with ViewWidth 640 and a factor of 1, toCenter adds 320 to x
    // and toRight adds 640. Vertical offsets skip the factor.
    if (horizontal == toCenter) px += aspectFactor_ * float(ViewWidth) / 2;
    if (horizontal == toRight) px += float(ViewWidth) * aspectFactor_;
    if (vertical == toCenter) py += float(ViewHeight) / 2;
    if (vertical == toTop) py += float(ViewHeight);
    glTranslatef(px, py, 0);
    // The scale is applied before the loop, so it shrinks or grows glyph sizes and advances alike.
    if (FontOptions & foScaled) glScalef(ScaleX, ScaleY, 0);
    for (char c : text) {
        const TCharMap& glyph = glyphs_[uint8_t(c)];
        DrawGlyph(glyph);
        glTranslatef(glyph.Advance, 0, 0);
    }
    glPopMatrix();
}

void TSceneFont::DrawGlyph(const TCharMap& glyph) {
    // Alternates between the two primitives built in Build. It writes the 4 corners as 12 floats
    // (x, y, z) and the 4 texture coordinates as 8 floats (u, v).
    TGLPrimitive& primitive = *primitives_[size_t(nextPrimitive_)];
    nextPrimitive_ ^= 1;
    primitive.Vertices.Assign(&glyph.Corners[0].x, 12);
    primitive.TexCoords[0].Assign(&glyph.TexCoords[0].u, 8);
    // A background alpha above 0 first draws the same quad untextured in BackgroundColor, then
    // restores Color and texturing for the glyph itself.
    if ((BackgroundColor >> 24) != 0) {
        glDisable(GL_TEXTURE_2D);
        SetGLColor(BackgroundColor);
        primitive.Render();
        SetGLColor(Color);
        glEnable(GL_TEXTURE_2D);
    }
    primitive.Render();
}

void TSceneFont::EndDraw() {
    // Under fo3DView BeginDraw pushed nothing, so nothing is popped.
    if (FontOptions & fo3DView) return;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace calidor
