// Scene textures and their list (see SceneTextures.h): the format table, the
// reduction rules, the filling of the texture's pixels from the decoded
// pictures, file lists, keys and settings.
#include "scene/SceneTextures.h"

#include "assets/BmpFile.h"
#include "assets/JpegFile.h"
#include "assets/ResourceFile.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "gl/CustomOpenGL.h"
#include "scene/MainScene.h"
#include "scene/ResourceLoader.h"
#include "scene/SceneHost.h"

#include <array>
#include <cstring>
#include <span>
#include <utility>

namespace calidor {

namespace {

// --- texts ---

template <typename T>
struct Named {
    std::string_view text;
    T value;
};
// In search order; a text holding none of them gives the last entry's value.
constexpr Named<TTextureFormat> kFormats[] = {{"Texture", tfTexture}, {"Alpha", tfAlphaFormat}, {"Sprite", tfSprite}};
constexpr Named<TTextureQuality> kQualities[] = {{"High", tqHigh}, {"Medium", tqMedium}, {"Low", tqLow}};
constexpr Named<TTextureColorBit> kColorBits[] = {{"32", cbBit32}, {"16", cbBit16}};
// ColorBitText indexes this by the TTextureColorBit value, so its order must follow that enum's
// order.
constexpr const char* kColorBitTexts[] = {"Compressed", "32bit", "16bit"};

// Substring search in table order, with letter case counted: "Sprite alpha" holds no "Alpha" but
// does hold "Sprite", giving tfSprite; "32bit" gives cbBit32; "Compressed" matches nothing and
// falls to the given default.
template <typename T, size_t N>
T FromText(std::string_view text, const Named<T> (&names)[N], T otherwise) {
    for (const Named<T>& entry : names)
        if (text.find(entry.text) != std::string_view::npos) return entry.value;
    return otherwise;
}

// --- the GL texture's format ---

// A list operation that makes the GL texture, and its internal format (0:
// the list's compressed choice).
struct TextureKind {
    TGLTexture* (TGLTextureList::*add)(int32_t, int32_t);
    GLenum internalFormat;
};
// Rows: tfTexture, tfAlphaFormat, tfSprite. Columns: animated (never
// compressed, 8 bits per component, rewritten every frame), cbBit16, cbBit32,
// cbCompressed.
constexpr TextureKind kKinds[3][4] = {
    {{&TGLTextureList::AddRGB8, GL_RGB8},
     {&TGLTextureList::AddRGB5, GL_RGB5},
     {&TGLTextureList::AddRGB8, GL_RGB8},
     {&TGLTextureList::AddCompressedRGB, 0}},
    {{&TGLTextureList::AddRGBA8, GL_RGBA8},
     {&TGLTextureList::AddRGBA4, GL_RGBA4},
     {&TGLTextureList::AddRGBA8, GL_RGBA8},
     {&TGLTextureList::AddCompressedRGBA, 0}},
    {{&TGLTextureList::AddRGBA8, GL_RGBA8},
     {&TGLTextureList::AddRGB5A1, GL_RGB5_A1},
     {&TGLTextureList::AddRGBA8, GL_RGBA8},
     {&TGLTextureList::AddCompressedRGBA, 0}},
};

// Animated wins over the colour depth; otherwise cbBit16 and cbBit32 pick their columns and
// anything else the compressed one. The row is the format's value itself. A sprite at cbBit16 gets
// AddRGB5A1 with GL_RGB5_A1, while an animated sprite gets AddRGBA8 whatever the depth.
const TextureKind& KindOf(TTextureFormat format, bool animated, TTextureColorBit colorBit) {
    int column = 3;
    if (animated) column = 0;
    else if (colorBit == cbBit16) column = 1;
    else if (colorBit == cbBit32) column = 2;
    return kKinds[format][column];
}

GLenum InternalFormatOf(const TextureKind& kind, TTextureFormat format, const TGLTextureList& list) {
    // Compressed entries carry 0 and take the list's own compressed format: RGB for tfTexture and
    // RGBA for the other two formats.
    if (kind.internalFormat != 0) return kind.internalFormat;
    return format == tfTexture ? list.CompressedRGBFormat : list.CompressedRGBAFormat;
}

// The software renderer samples the nearest texel. A new texture takes
// mipmaps only in the plain format; a change of the list's settings gives
// every format mipmaps in hardware.
GLenum MinFilterFor(bool generic, bool mipMap, TTextureFormat format, bool anyFormatMipmaps) {
    // With MipMap on, a new sprite gets GL_LINEAR; after ApplySettings in hardware it gets
    // GL_LINEAR_MIPMAP_LINEAR, and in generic mode GL_NEAREST_MIPMAP_NEAREST.
    const bool mipmapped = mipMap && (format == tfTexture || (anyFormatMipmaps && !generic));
    if (generic) return mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    return mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
}

constexpr float AlphaReferenceOf(TTextureFormat format) {
    // 0.5 suits sprites, whose texels are filled with alpha 0 or 255; alpha pictures get 0.02 and
    // plain textures 0.
    return format == tfSprite ? 0.5f : format == tfAlphaFormat ? 0.02f : 0.0f;
}

// --- filling the pixels ---

// The texture's rows (row 0 the bottom one), blue, green, red (and alpha).
struct Target {
    TGLTexture& texture;
    int32_t width, height, bytesPerPixel;
    uint8_t* Row(int32_t y) const { return texture.GetScanLine(y); }
};

struct Offset {
    int32_t x, y;
};
// The samples of one texel's block at each reduction: every pixel at 1 and 2;
// at 4, columns 0 and 2 of the first two rows and 1 and 3 of the last two.
constexpr std::array<Offset, 1> kBox1 = {{{0, 0}}};
constexpr std::array<Offset, 4> kBox2 = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
constexpr std::array<Offset, 8> kBox4 = {{{0, 0}, {2, 0}, {0, 1}, {2, 1}, {1, 2}, {3, 2}, {1, 3}, {3, 3}}};

// 24-bit pictures: each component is the sum of the samples shifted right
// (their mean), alpha the mean of all the alpha picture's components.
template <int Reduction, bool WithAlpha, size_t N>
void FillBox(const Target& target, const std::array<Offset, N>& samples, const TBitmap& colour, const TBitmap* alpha) {
    // The shift divides by the sample count: 1, 4 and 8 samples shift by 0, 2 and 3.
    constexpr int shift = N == 1 ? 0 : N == 4 ? 2 : 3;
    for (int32_t y = 0; y < target.height; ++y) {
        // The picture's rows run top-down: for a texture 64 high at reduction 2, texel row 0 reads
        // picture rows 126 and 127.
        const int32_t top = (target.height - 1 - y) * Reduction;
        // One pointer for each picture row of the block; a sample offset's y picks among them.
        const uint8_t* colourRows[Reduction];
        const uint8_t* alphaRows[Reduction];
        for (int r = 0; r < Reduction; ++r) {
            colourRows[r] = colour.ScanLine(top + r);
            alphaRows[r] = WithAlpha ? alpha->ScanLine(top + r) : nullptr;
        }
        uint8_t* out = target.Row(y);
        for (int32_t x = 0; x < target.width; ++x, out += target.bytesPerPixel) {
            // Byte offset of the block's first pixel. The picture is read at 3 bytes per pixel, so
            // colour and alpha must both be 24-bit here.
            const size_t left = size_t(x) * Reduction * 3;
            unsigned b = 0, g = 0, r = 0, a = 0;
            for (const Offset& s : samples) {
                const uint8_t* p = colourRows[s.y] + left + size_t(s.x) * 3;
                b += p[0];
                g += p[1];
                r += p[2];
                if constexpr (WithAlpha) {
                    const uint8_t* q = alphaRows[s.y] + left + size_t(s.x) * 3;
                    // Each alpha sample adds all three of its components, so a is divided by 3 × N
                    // below: four samples of grey 90 sum to 1080, giving 90.
                    a += unsigned(q[0]) + q[1] + q[2];
                }
            }
            out[0] = uint8_t(b >> shift);
            out[1] = uint8_t(g >> shift);
            out[2] = uint8_t(r >> shift);
            if constexpr (WithAlpha) out[3] = uint8_t(a / (3 * N));
        }
    }
}

template <bool WithAlpha>
void FillBox(const Target& target, int32_t reduction, const TBitmap& colour, const TBitmap* alpha) {
    switch (reduction) {
        case 1: FillBox<1, WithAlpha>(target, kBox1, colour, alpha); break;
        case 2: FillBox<2, WithAlpha>(target, kBox2, colour, alpha); break;
        case 4: FillBox<4, WithAlpha>(target, kBox4, colour, alpha); break;
        default: break;  // the reduction rules make no other step
    }
}

// With an alpha picture, the averaging form with alpha is used. Without one, reduction 1 copies
// rows straight, which fits only 3-byte texels, and any other reduction averages.
void FillBox(const Target& target, int32_t reduction, const TBitmap& colour, const TBitmap* alpha) {
    if (alpha) {
        FillBox<true>(target, reduction, colour, alpha);
    } else if (reduction == 1) {
        // Each row as it is, bottom row first.
        for (int32_t y = 0; y < target.height; ++y)
            std::memcpy(target.Row(y), colour.ScanLine(target.height - 1 - y), size_t(target.width) * 3);
    } else {
        FillBox<false>(target, reduction, colour, nullptr);
    }
}

// One picture pixel per texel; alphaOf(x, y, colour) gives the alpha byte.
template <typename AlphaOf>
void FillSteps(const Target& target, int32_t reduction, const TBitmap& colour, AlphaOf alphaOf) {
    for (int32_t y = 0; y < target.height; ++y) {
        // Only the top-left picture pixel of each block is read, with no averaging: at reduction
        // 2, texel column 3 reads picture column 6.
        const int32_t sourceY = (target.height - 1 - y) * reduction;
        uint8_t* out = target.Row(y);
        for (int32_t x = 0; x < target.width; ++x, out += target.bytesPerPixel) {
            const int32_t sourceX = x * reduction;
            const TPaletteEntry c = colour.Pixel(sourceX, sourceY);
            out[0] = c.b;
            out[1] = c.g;
            out[2] = c.r;
            // alphaOf is called only for 4-byte texels, so 3-byte tfTexture rows get colour alone.
            if (target.bytesPerPixel == 4) out[3] = alphaOf(sourceX, sourceY, c);
        }
    }
}

// Only 24-bit and 8-bit pictures are filled; any other format leaves the texture as it was
// cleared.
bool Decodable(TPixelFormat format) { return format == TPixelFormat::pf24bit || format == TPixelFormat::pf8bit; }

// Mean of the three components: (30 + 60 + 90) / 3 = 60.
uint8_t Brightness(const TPaletteEntry& c) { return uint8_t((unsigned(c.r) + c.g + c.b) / 3); }

// --- pictures ---

struct Decoder {
    std::string_view extension;
    TBitmap (*decode)(std::span<const uint8_t>);
};
// ".jepg" is the spelling scene files have always used beside ".jpg".
constexpr Decoder kDecoders[] = {{".bmp", DecodeBmp}, {".jpg", DecodeJpeg}, {".jepg", DecodeJpeg}};

// From the last '.' of the file-name part, lower-cased ("" when none).
std::string LowerExtension(std::string_view fileName) {
    // Searches only the part FileNamePart returns: "Wall.BMP" gives ".bmp", and "Readme" gives "".
    std::string_view name = FileNamePart(fileName);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : LowerCase(name.substr(dot));
}


// Null when the object belongs to no scene; the settings methods then skip the host.
ISceneHost* HostOf(const TMainObject& object) { return object.Scene() ? object.Scene()->Application : nullptr; }

}  // namespace

// --- texts and rules ---

TTextureFormat TextureFormatFromText(std::string_view text) { return FromText(text, kFormats, tfTexture); }

const char* TextureFormatText(TTextureFormat format) {
    return format == tfAlphaFormat ? "Alpha" : format == tfSprite ? "Sprite" : "Texture";
}

TTextureQuality QualityFromText(std::string_view text) { return FromText(text, kQualities, tqLow); }

// Indexes kQualities by the enum's value, so that table's order must follow the enum's.
const char* QualityText(TTextureQuality quality) { return kQualities[quality].text.data(); }

TTextureColorBit ColorBitFromText(std::string_view text) { return FromText(text, kColorBits, cbCompressed); }

const char* ColorBitText(TTextureColorBit colorBit) { return kColorBitTexts[colorBit]; }

// Block size at a quality. tqMedium at 512 × 512 keeps 2. tqLow at 1024 × 512 halves 4 to 2
// because the larger side is 1024. tqLow at 40 × 40 halves to 2 for a side of 256 or less, then 40
// / 2 = 20 < 32 lowers it to 40 / 32 = 1.
int32_t ReductionFor(TTextureQuality quality, int32_t width, int32_t height) {
    // Pictures under 32 wide are not reduced, which also keeps width / 32 below from giving 0.
    if (width < 32) return 1;
    int32_t reduction = quality == tqHigh ? 1 : quality == tqMedium ? 2 : 4;
    const int32_t larger = std::max(width, height);
    if (quality != tqHigh && (larger == 1024 || larger <= 256)) reduction /= 2;
    // Keeps the reduced width at 32 or more wherever the picture is that wide.
    if (width / reduction < 32) reduction = width / 32;
    return reduction;
}

// --- TSceneTexture ---

TSceneTexture::~TSceneTexture() {
    // The cache must not keep a texture that is gone.
    if (RenderState().Texture() == this) RenderState().ResetRenderState();
}

// Null when the owner is not a TSceneTextureList. LoadImage and CreateGLTexture then use tqHigh,
// no mipmaps and cbCompressed, while LoadFromLoader throws.
TSceneTextureList* TSceneTexture::TextureList() const { return dynamic_cast<TSceneTextureList*>(Owner()); }

// Without a scene, files are read from disk; otherwise the scene's SourceMode decides.
bool TSceneTexture::ReadsFromDisk() const { return !Scene() || (Scene()->SourceMode & smDisk); }

void TSceneTexture::Bind() {
    // Creates and fills the GL texture on first use, or after FreeGLTexture has dropped it.
    EnsureGLTexture();
    glTexture_->Enable();
}

void TSceneTexture::EnsureGLTexture() {
    if (glTexture_) return;
    // Creation comes first because LoadImage does nothing without a GL texture.
    CreateGLTexture(format_);
    LoadImage();
}

void TSceneTexture::CreateGLTexture(TTextureFormat format) {
    // Any earlier GL texture is freed, and the render cache is reset if it held this one.
    FreeGLTexture();
    TCustomOpenGL* context = Scene() ? Scene()->Context() : nullptr;
    // Throws when the object has no scene or the scene has no context.
    if (!context) throw Error("TSceneTexture.CreateGLTexture error: MainScene is nil!");
    TSceneTextureList* list = TextureList();
    const bool mipMap = list && list->MipMap();
    const TTextureColorBit colorBit = list ? list->ColorBit() : cbCompressed;
    TGLTextureList& textures = context->Textures();
    // The pixels are filled blue, green, red (and alpha).
    textures.UseBGRA = true;
    // Set on the shared list just before the add call below. anyFormatMipmaps is false here, so
    // only tfTexture starts mipmapped.
    textures.DefaultMinFilter = MinFilterFor(context->RenderMode() == rmGeneric, mipMap, format, false);
    format_ = format;
    // Made at 0 × 0; LoadImage sets the size once the picture's sides and reduction are known.
    glTexture_.reset((textures.*KindOf(format, Animated, colorBit).add)(0, 0));
    glTexture_->AlphaReference = AlphaReferenceOf(format);
}

void TSceneTexture::FreeGLTexture() {
    if (RenderState().Texture() == this) RenderState().ResetRenderState();
    glTexture_.reset();
}

TBitmap TSceneTexture::LoadBitmap(const std::string& fileName) {
    const std::string extension = LowerExtension(fileName);
    TBitmap bitmap;
    for (const Decoder& decoder : kDecoders) {
        // An extension with no decoder reads no file and leaves the bitmap empty, with source
        // sides of 0.
        if (decoder.extension != extension) continue;
        std::optional<std::vector<unsigned char>> bytes;
        try {
            // Read from disk when LoadFromFile is set or the scene reads from disk.
            bytes = ReadSceneFile(fileName, loadFromFile_ || ReadsFromDisk());
        } catch (const Error& e) {
            // Read and decode errors are rethrown under this method's name, and the decode error
            // also carries the file name.
            throw Error(std::string("TSceneTexture.LoadBitmap error: ") + e.what());
        }
        try {
            // An empty optional leaves the bitmap empty instead of failing.
            if (bytes) bitmap = decoder.decode(*bytes);
        } catch (const Error& e) {
            throw Error("TSceneTexture.LoadBitmap error: " + fileName + ": " + e.what());
        }
        break;
    }
    // The decoded picture's sides, taken before FitToTextureSides.
    sourceWidth_ = bitmap.Width();
    sourceHeight_ = bitmap.Height();
    return FitToTextureSides(std::move(bitmap));
}

void TSceneTexture::LoadImage() {
    if (!glTexture_) return;
    TBitmap bitmap = LoadBitmap(CombinePath(Path, textureName_));
    const TSceneTextureList* list = TextureList();
    // The reduction follows the fitted bitmap's sides: 512 × 512 at tqMedium gives a 256 × 256
    // texture.
    reduction_ = ReductionFor(list ? list->Quality() : tqHigh, bitmap.Width(), bitmap.Height());
    glTexture_->SetSize(bitmap.Width() / reduction_, bitmap.Height() / reduction_);
    glTexture_->AllocateData();
    // Unfilled pixels (a failed fill) are black, never leftover memory.
    if (glTexture_->Data()) std::memset(glTexture_->Data(), 0, size_t(glTexture_->ImageSize()));
    // A separate alpha picture is read only for tfAlphaFormat with a different name, compared by
    // SameText; otherwise the colour picture serves as its own alpha source.
    if (format_ == tfAlphaFormat && !SameText(alphaName_, textureName_)) {
        TBitmap alpha = LoadBitmap(CombinePath(Path, alphaName_));
        AlphaFromBitmap(bitmap, alpha);
    } else {
        AlphaFromBitmap(bitmap, bitmap);
    }
}

void TSceneTexture::AlphaFromBitmap(const TBitmap& colour, const TBitmap& alpha) {
    if (!glTexture_) return;
    // Only tfAlphaFormat needs both pictures the same size, because the other formats never read
    // the alpha picture's pixels.
    if (format_ == tfAlphaFormat && (colour.Width() != alpha.Width() || colour.Height() != alpha.Height()))
        throw Error("TSceneTexture.AlphaFromBitmap error: Texture size is not equal Alpha size!");
    if (AutoSpriteColor && !colour.Empty() && Decodable(colour.PixelFormat())) {
        const TPaletteEntry key = colour.Pixel(0, 0);
        // The top-left pixel becomes the key colour, with red in the low byte, and SpriteColor's
        // own alpha byte is kept.
        SpriteColor = (SpriteColor & 0xFF000000u) | key.r | uint32_t(key.g) << 8 | uint32_t(key.b) << 16;
    }
    const Target target{*glTexture_, glTexture_->Width(), glTexture_->Height(), glTexture_->BytesPerPixel()};
    const int32_t wanted = format_ == tfTexture ? 3 : 4;
    // Nothing to fill: a texture of another layout, or one sized for a
    // larger picture than this one.
    if (!glTexture_->HasData() || glTexture_->DataType() != GL_UNSIGNED_BYTE || target.bytesPerPixel != wanted ||
        int64_t(target.width) * reduction_ > colour.Width() || int64_t(target.height) * reduction_ > colour.Height())
        return;
    const bool colour24 = colour.PixelFormat() == TPixelFormat::pf24bit;
    const bool alpha24 = alpha.PixelFormat() == TPixelFormat::pf24bit;
    // An undecodable picture leaves the cleared texels black.
    if (!Decodable(colour.PixelFormat())) return;
    switch (format_) {
        case tfTexture:
            // 24-bit colour averages each block, while 8-bit colour takes one pixel for each
            // texel.
            if (colour24) FillBox(target, reduction_, colour, nullptr);
            else FillSteps(target, reduction_, colour, [](int32_t, int32_t, TPaletteEntry) { return uint8_t(255); });
            break;
        case tfSprite: {
            const TPaletteEntry key{uint8_t(SpriteColor), uint8_t(SpriteColor >> 8), uint8_t(SpriteColor >> 16)};
            FillSteps(target, reduction_, colour,
                      [&](int32_t, int32_t, TPaletteEntry c) { return uint8_t(c == key ? 0 : 255); });
            break;
        }
        case tfAlphaFormat:
            if (!Decodable(alpha.PixelFormat())) return;
            // Averaging needs both pictures to be 24-bit. If either is 8-bit, each texel takes one
            // pixel's colour and the Brightness of the alpha picture at the same place.
            if (colour24 && alpha24)
                FillBox(target, reduction_, colour, &alpha);
            else
                FillSteps(target, reduction_, colour,
                          [&](int32_t x, int32_t y, TPaletteEntry) { return Brightness(alpha.Pixel(x, y)); });
            break;
    }
}

void TSceneTexture::SetTextureName(const std::string& name) {
    // Only stores the name; the picture is read again only when the GL texture is made anew.
    if (name != textureName_) textureName_ = name;
}

void TSceneTexture::SetAlphaName(const std::string& name) {
    if (name != alphaName_) alphaName_ = name;
}

void TSceneTexture::SetFileIndex(int32_t index) {
    if (FileList.empty()) return;
    const int64_t entries = int64_t(FileList.size());
    // Negative indexes count as 0. With pairs, entry i × 2 is colour and the next one alpha: in a
    // list of 6, index 4 wraps from entry 8 to 8 % 6 = 2, giving colour entry 2 and alpha entry 3.
    int64_t i = std::max(index, 0);
    if (Paired()) i *= 2;
    i %= entries;
    fileIndex_ = int32_t(i);
    SetTextureName(FileList[size_t(i)]);
    // A list of odd length has no alpha partner for its last colour entry:
    // the colour picture stands in for it.
    if (Paired()) SetAlphaName(FileList[size_t(i + 1 < entries ? i + 1 : i)]);
    // Dropping the GL texture makes the next Bind read the new files.
    FreeGLTexture();
}

// Gives the pair number back: stored entry 2 reads as index 1.
int32_t TSceneTexture::GetFileIndex() const { return Paired() ? fileIndex_ / 2 : fileIndex_; }

void TSceneTexture::SetLoadFromFile(bool fromFile) {
    loadFromFile_ = fromFile;
    // Freed so the next Bind reads again from the chosen source.
    FreeGLTexture();
}

void TSceneTexture::LoadFromLoader(TResourceLoader& loader) {
    TMainObject::LoadFromLoader(loader);
    const TSceneTextureList* list = TextureList();
    // A texture can only be loaded inside a TSceneTextureList, whose Path is the default.
    if (!list) throw Error("TSceneTexture.LoadFromLoader error: Invalid class typecast");
    Path = loader.ReadString("Path", list->Path);
    SetTextureName(loader.ReadFileName("TextureName", Path, ""));
    SetAlphaName(loader.ReadFileName("AlphaName", Path, ""));
    // A missing Format key means Alpha when Paired() and Texture otherwise.
    format_ = TextureFormatFromText(loader.ReadString("Format", Paired() ? "Alpha" : "Texture"));
    Animated = loader.ReadBool("Animated", false);
    SpriteColor = loader.ReadPackedColor("SpriteColor", SpriteColor);
    AutoSpriteColor = loader.ReadBool("AutoSpriteColor", false);
    FileListName = loader.ReadFileName("FileListName", Path, "");
    if (!FileListName.empty()) {
        try {
            FileList = ReadFileList(FileListName, ReadsFromDisk());
        } catch (const Error& e) {
            throw Error("TSceneTexture.LoadFromLoader error: " + std::string(e.what()));
        }
    }
    // Comes last, so a non-empty file list's entry replaces the TextureName and AlphaName read
    // above; the default keeps the present index.
    SetFileIndex(loader.ReadInteger("FileIndex", GetFileIndex()));
}

void TSceneTexture::SaveToLoader(TResourceLoader& loader) {
    TMainObject::SaveToLoader(loader);
    if (format_ != tfTexture) loader.WriteString("Format", TextureFormatText(format_));
    loader.WriteFileName("TextureName", Path, textureName_);
    if (format_ != tfTexture)
        loader.WriteFloat("AlphaValue", glTexture_ ? glTexture_->AlphaReference : AlphaReferenceOf(format_));
    if (format_ == tfAlphaFormat) loader.WriteFileName("AlphaName", Path, alphaName_);
    if (format_ == tfSprite) {
        // An automatic key is saved as the flag alone, because AlphaFromBitmap takes the colour
        // again from the picture's top-left pixel.
        if (AutoSpriteColor) loader.WriteBool("AutoSpriteColor", true);
        else loader.WritePackedColor("SpriteColor", SpriteColor);
    }
    loader.WriteBool("Animated", Animated);
    loader.WriteInteger("FileIndex", GetFileIndex());
    const TSceneTextureList* list = TextureList();
    // Path is written only when it differs from the list's, which LoadFromLoader reads as the
    // default.
    if (!list || Path != list->Path) loader.WriteString("Path", Path);
    loader.WriteFileName("FileListName", Path, FileListName);
}

void TSceneTexture::ApplySettings() {
    if (!glTexture_) return;
    const TSceneTextureList* list = TextureList();
    TCustomOpenGL* context = Scene() ? Scene()->Context() : nullptr;
    if (!list || !context) return;
    // Released before its filter and format are changed.
    glTexture_->Release();
    glTexture_->MinFilter = MinFilterFor(context->RenderMode() == rmGeneric, list->MipMap(), format_, true);
    // Uses the same table as at creation, but with the list's present colour depth.
    const GLenum internal = InternalFormatOf(KindOf(format_, Animated, list->ColorBit()), format_, context->Textures());
    glTexture_->SetFormat(internal, glTexture_->Format(), glTexture_->DataType());
}

// --- TSceneTextureList ---

template <typename Op>
void TSceneTextureList::ForEachTexture(Op op) {
    // Items that are not TSceneTexture are skipped.
    for (int i = 0; i < Count(); ++i)
        if (auto* texture = dynamic_cast<TSceneTexture*>(Item(i))) op(*texture);
}

void TSceneTextureList::SetQuality(TTextureQuality quality) {
    // std::exchange hands back the old value, so the textures are updated only when the value
    // really changes.
    if (std::exchange(quality_, quality) != quality) ApplyTextureSettings();
}

void TSceneTextureList::SetColorBit(TTextureColorBit colorBit) {
    if (std::exchange(colorBit_, colorBit) != colorBit) ApplyTextureSettings();
}

void TSceneTextureList::SetMipMap(bool mipMap) {
    if (std::exchange(mipMap_, mipMap) != mipMap) ApplyTextureSettings();
}

void TSceneTextureList::ApplyTextureSettings() {
    ForEachTexture([](TSceneTexture& texture) { texture.ApplySettings(); });
}

void TSceneTextureList::ReleaseTextures() {
    // Each texture is made again on its next Bind.
    ForEachTexture([](TSceneTexture& texture) { texture.FreeGLTexture(); });
}

void TSceneTextureList::Rebuild() {
    // Makes any missing texture along with its picture, then uploads every texture.
    ForEachTexture([](TSceneTexture& texture) {
        texture.EnsureGLTexture();
        texture.GLTexture()->UpLoad();
    });
}

TSceneTexture* TSceneTextureList::AddMadeTexture(const std::string& name, TTextureFormat format,
                                                 const std::string& textureFile, const std::string& alphaFile) {
    const std::string itemName(FileNamePart(name));
    // The name is cut to its file-name part, and an existing item of that name is returned as it
    // is, whatever format or files were asked for.
    if (auto* present = dynamic_cast<TSceneTexture*>(FindItem(itemName))) return present;
    auto made = std::make_unique<TSceneTexture>();
    made->Name = itemName;
    made->Path = Path;
    // Added before CreateGLTexture, which reads the list's settings through TextureList() and
    // throws without a scene context.
    auto* texture = static_cast<TSceneTexture*>(AddItem(std::move(made)));
    texture->CreateGLTexture(format);
    texture->SetTextureName(CombinePath(Path, textureFile));
    if (!alphaFile.empty()) texture->SetAlphaName(CombinePath(Path, alphaFile));
    // SpriteColor starts at 0, so a sprite made here keys on black.
    texture->SpriteColor = 0;
    texture->LoadImage();
    return texture;
}

TSceneTexture* TSceneTextureList::AddTexture(const std::string& name, const std::string& textureFile) {
    return AddMadeTexture(name, tfTexture, textureFile, "");
}

TSceneTexture* TSceneTextureList::AddAlphaTexture(const std::string& name, const std::string& textureFile,
                                                  const std::string& alphaFile) {
    return AddMadeTexture(name, tfAlphaFormat, textureFile, alphaFile);
}

TSceneTexture* TSceneTextureList::AddSpriteTexture(const std::string& name, const std::string& textureFile) {
    return AddMadeTexture(name, tfSprite, textureFile, "");
}

void TSceneTextureList::LoadFromLoader(TResourceLoader& loader) {
    TResource::LoadFromLoader(loader);
    // Missing keys keep the present values, since the current text is the default.
    quality_ = QualityFromText(loader.ReadString("Quality", QualityText(quality_)));
    colorBit_ = ColorBitFromText(loader.ReadString("ColorBit", ColorBitText(colorBit_)));
    mipMap_ = loader.ReadBool("MipMap", mipMap_);
}

void TSceneTextureList::SaveToLoader(TResourceLoader& loader) {
    TResource::SaveToLoader(loader);
    loader.WriteString("Quality", QualityText(quality_));
    loader.WriteString("ColorBit", ColorBitText(colorBit_));
    loader.WriteBool("MipMap", mipMap_);
}

void TSceneTextureList::LoadSettings() {
    if (ISceneHost* host = HostOf(*this)) {
        // Option keys join the list's Name and a word, such as "Textures Quality" for a list named
        // Textures; each setter updates the textures only on a change.
        SetQuality(QualityFromText(host->ReadOptionString(Name + " Quality", QualityText(quality_))));
        SetColorBit(ColorBitFromText(host->ReadOptionString(Name + " ColorBit", ColorBitText(colorBit_))));
        SetMipMap(host->ReadOptionBool(Name + " MipMap", mipMap_));
        ForEachTexture([&](TSceneTexture& texture) {
            if (!texture.FileListName.empty())
                texture.SetFileIndex(host->ReadOptionInteger(FileListSetting(texture.FileListName), 0));
            texture.SetLoadFromFile(host->ReadOptionBool(texture.Name + " LoadFromFile", texture.LoadFromFile()));
            // Only a texture set to load from file takes stored picture names.
            if (texture.LoadFromFile()) {
                texture.SetTextureName(host->ReadOptionString(texture.Name + " TextureName", texture.TextureName()));
                texture.SetAlphaName(host->ReadOptionString(texture.Name + " AlphaName", texture.AlphaName()));
            }
        });
    }
    // The base settings are read even without a host.
    TResource::LoadSettings();
}

void TSceneTextureList::SaveSettings() {
    if (ISceneHost* host = HostOf(*this)) {
        // Writes the same keys that LoadSettings reads.
        host->WriteOptionString(Name + " Quality", QualityText(quality_));
        host->WriteOptionString(Name + " ColorBit", ColorBitText(colorBit_));
        host->WriteOptionBool(Name + " MipMap", mipMap_);
        ForEachTexture([&](TSceneTexture& texture) {
            if (!texture.FileListName.empty())
                host->WriteOptionInteger(FileListSetting(texture.FileListName), texture.GetFileIndex());
            host->WriteOptionBool(texture.Name + " LoadFromFile", texture.LoadFromFile());
            if (texture.LoadFromFile()) {
                host->WriteOptionString(texture.Name + " TextureName", texture.TextureName());
                host->WriteOptionString(texture.Name + " AlphaName", texture.AlphaName());
            }
        });
    }
    TResource::SaveSettings();
}

}  // namespace calidor
