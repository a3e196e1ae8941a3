// The scene's textures: TSceneTexture turns a BMP or JPEG picture into a GL
// texture (brought to power-of-two sides, reduced for the quality setting,
// in plain colour, colour with an alpha picture, or colour with a key colour
// made transparent); TSceneTextureList holds them with the quality, colour
// depth and mipmap settings they share, and stores those in the user's
// settings.
#pragma once

#include "assets/Bitmap.h"
#include "gl/GLItems.h"
#include "gl/GLTextures.h"
#include "gl/VectorMath.h"
#include "scene/MainObject.h"
#include "scene/RenderState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calidor {

class TSceneTextureList;

enum TTextureFormat : uint8_t { tfTexture = 0, tfAlphaFormat = 1, tfSprite = 2 };
enum TTextureQuality : uint8_t { tqHigh = 0, tqMedium = 1, tqLow = 2 };
enum TTextureColorBit : uint8_t { cbCompressed = 0, cbBit32 = 1, cbBit16 = 2 };

// The texts of scene files and settings, and their reading by substring search.
TTextureFormat TextureFormatFromText(std::string_view text);
const char* TextureFormatText(TTextureFormat format);
TTextureQuality QualityFromText(std::string_view text);
const char* QualityText(TTextureQuality quality);
TTextureColorBit ColorBitFromText(std::string_view text);
const char* ColorBitText(TTextureColorBit colorBit);

// The pixel step between a picture and its texture for the quality.
int32_t ReductionFor(TTextureQuality quality, int32_t width, int32_t height);

class TSceneTexture : public TMainObject, public IRenderTexture {
public:
    ~TSceneTexture() override;
    const char* ClassName() const override { return "TSceneTexture"; }

    // Makes sure the texture exists, then uploads when needed, binds it and
    // enables its target.
    void Bind();
    void BindTexture() override { Bind(); }
    // Creates and fills the GL texture when there is none.
    void EnsureGLTexture();
    // A new, empty GL texture of the format (the list's colour depth decides
    // its internal format), replacing any present one.
    void CreateGLTexture(TTextureFormat format);
    // Decodes the pictures and fills the GL texture's pixels (reduced, rows
    // from the bottom, blue, green, red and alpha); they are uploaded on Bind.
    void LoadImage();
    // The picture in the file, fitted to power-of-two sides; a name of any
    // extension but ".bmp", ".jpg" (or ".jepg") is an empty picture, and so
    // is a file the scene-file reader does not have.
    TBitmap LoadBitmap(const std::string& fileName);
    // Fills the GL texture's pixels from a colour and an alpha picture.
    void AlphaFromBitmap(const TBitmap& colour, const TBitmap& alpha);
    // Destroys the GL texture; the next Bind makes it again from the files.
    void FreeGLTexture();

    void SetTextureName(const std::string& name);
    void SetAlphaName(const std::string& name);
    const std::string& TextureName() const { return textureName_; }
    const std::string& AlphaName() const { return alphaName_; }
    // Chooses an entry (a pair of entries when paired) of the file list.
    void SetFileIndex(int32_t index);
    int32_t GetFileIndex() const;
    int32_t FileIndex() const { return fileIndex_; }
    bool LoadFromFile() const { return loadFromFile_; }
    void SetLoadFromFile(bool fromFile);
    // Colour and alpha pictures come in pairs (in the file list too).
    bool Paired() const { return Alpha || !alphaName_.empty(); }
    TTextureFormat Format() const { return format_; }
    TGLTexture* GLTexture() const { return glTexture_.get(); }
    int32_t Reduction() const { return reduction_; }
    int32_t SourceWidth() const { return sourceWidth_; }
    int32_t SourceHeight() const { return sourceHeight_; }
    // The list this texture is an item of, or null.
    TSceneTextureList* TextureList() const;

    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;

    std::string Path = ".\\";
    bool Animated = false;
    TPackedColor SpriteColor = 0;
    bool AutoSpriteColor = false;
    std::string FileListName;
    std::vector<std::string> FileList;

private:
    friend class TSceneTextureList;
    // Root scene's source mode says disk (or there is no scene).
    bool ReadsFromDisk() const;
    void ApplySettings();

    std::string textureName_, alphaName_;
    TTextureFormat format_ = tfTexture;
    int32_t fileIndex_ = -1;
    bool loadFromFile_ = false;
    TGLItemPtr<TGLTexture> glTexture_;
    int32_t reduction_ = 1;
    int32_t sourceWidth_ = 0, sourceHeight_ = 0;
};

class TSceneTextureList : public TResource {
public:
    const char* ClassName() const override { return "TSceneTextureList"; }

    // Each stores the value and, when it changed, ApplyTextureSettings.
    void SetQuality(TTextureQuality quality);
    void SetColorBit(TTextureColorBit colorBit);
    void SetMipMap(bool mipMap);
    TTextureQuality Quality() const { return quality_; }
    TTextureColorBit ColorBit() const { return colorBit_; }
    bool MipMap() const { return mipMap_; }

    // Every texture with a GL texture is uploaded again on its next use, with
    // the filter and internal format of the present settings.
    void ApplyTextureSettings();
    // Frees every texture's GL texture.
    void ReleaseTextures();
    // Makes and uploads every texture's GL texture.
    void Rebuild() override;

    // Textures the mesh loader asks for, named name (without folder) and
    // made at once from files under this list's Path; nothing when the list
    // already has one of that name. The sprite's key colour is black.
    TSceneTexture* AddTexture(const std::string& name, const std::string& textureFile);
    TSceneTexture* AddAlphaTexture(const std::string& name, const std::string& textureFile,
                                   const std::string& alphaFile);
    TSceneTexture* AddSpriteTexture(const std::string& name, const std::string& textureFile);

    void LoadFromLoader(TResourceLoader& loader) override;
    void SaveToLoader(TResourceLoader& loader) override;
    void LoadSettings() override;
    void SaveSettings() override;

private:
    TSceneTexture* AddMadeTexture(const std::string& name, TTextureFormat format, const std::string& textureFile,
                                  const std::string& alphaFile);
    template <typename Op>
    void ForEachTexture(Op op);

    TTextureQuality quality_ = tqHigh;
    TTextureColorBit colorBit_ = cbCompressed;
    bool mipMap_ = false;
};

}  // namespace calidor
