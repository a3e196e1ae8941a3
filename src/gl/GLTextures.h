// TGLTexture: one OpenGL texture object with the client-side pixels it is made
// from (which stay allocated, so the texture can be replaced in place every
// frame and sent again after a new context). TGLTextureList: the context's
// textures, their seven format choices and the driver's texture extensions.
#pragma once

#include <cstdint>
#include <memory>

#include "gl/GLApi.h"
#include "gl/GLItems.h"
#include "gl/VectorMath.h"

namespace calidor {

class TGLTextureList;

class TGLTexture : public TGLItem {
public:
    explicit TGLTexture(TGLTextureList* owner);
    ~TGLTexture() override;

    // Width and height are 0 or a power of two; anything else raises
    // "TGLTexture.SetWidth error: Width is not power 2" (or the Height one)
    // and leaves the value as it was.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetSize(int32_t width, int32_t height);
    void SetFormat(GLenum internalFormat, GLenum format, GLenum dataType);
    void SetType(GLenum dataType);

    // Frees the buffer, then allocates FrameCount x ImageSize bytes.
    void AllocateData();
    void FreeData();
    bool HasData() const { return data_ != nullptr; }
    // The current frame's pixels (nullptr without a buffer).
    uint8_t* Data() const;
    // Row `row` of the current frame; row 0 is the first row handed to
    // OpenGL (texture coordinate t = 0).
    uint8_t* GetScanLine(int32_t row) const;

    // Selects the texture unit (with multitexturing) and binds the texture.
    void Bind();
    // Creates the GL texture and sends the pixels; nothing when uploaded.
    void UpLoad();
    // Replaces level 0 with the current pixels (uploads when not uploaded).
    void UpdateData();
    // Uploads when needed, binds and enables the target.
    void Enable();
    // Deletes the GL name; the pixels stay.
    void Release();
    bool Uploaded() const { return uploaded_; }
    GLuint Name() const { return name_; }

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    GLenum Format() const { return format_; }
    GLenum InternalFormat() const { return internalFormat_; }
    GLenum DataType() const { return dataType_; }
    int32_t BytesPerPixel() const { return bytesPerPixel_; }
    int32_t RowSize() const { return rowSize_; }
    int32_t ImageSize() const { return imageSize_; }
    int32_t Components() const { return components_; }

    // Plain parameters, read at the next upload.
    int32_t CopyX = 0;
    int32_t CopyY = 0;
    bool Repeat = true;
    float Priority = 1.0f;
    GLenum MinFilter = GL_LINEAR;
    GLenum Target = GL_TEXTURE_2D;
    GLenum EnvMode = GL_MODULATE;
    TColor EnvColor{1, 1, 1, 1};
    uint8_t Source = 0;  // 0 the pixel buffer, 1 the current frame buffer
    int32_t TextureUnit = 0;
    int32_t Frame = 0;
    int32_t FrameCount = 1;
    float AlphaReference = 0;
    // What the writer of the pixels says they hold (0: nothing known), so
    // that it can leave out writing and sending the same picture again. A new
    // buffer (AllocateData, FreeData) clears it.
    uint64_t ContentTag = 0;

    static bool IsPowerOfTwoOrZero(int32_t value) { return value >= 0 && (value & (value - 1)) == 0; }

private:
    void Recalculate();
    void SendImage();
    void BuildMipmaps();
    TGLTextureList* List() const;

    bool uploaded_ = false;
    GLuint name_ = 0;
    int32_t width_ = 256;
    int32_t height_ = 256;
    std::unique_ptr<uint8_t[]> data_;
    size_t dataSize_ = 0;
    GLenum format_ = GL_RGB;
    GLenum internalFormat_ = GL_RGB8;
    GLenum dataType_ = GL_UNSIGNED_BYTE;
    int32_t bytesPerPixel_ = 0;
    int32_t rowSize_ = 0;
    int32_t imageSize_ = 0;
    int32_t components_ = 0;
};

class TGLTextureList : public TGLItemList {
public:
    explicit TGLTextureList(TCustomOpenGL* openGL);
    ~TGLTextureList() override;

    TGLTexture* Add();
    TGLTexture* AddRGBA4(int32_t width, int32_t height);
    TGLTexture* AddRGB5A1(int32_t width, int32_t height);
    TGLTexture* AddRGB5(int32_t width, int32_t height);
    TGLTexture* AddRGB8(int32_t width, int32_t height);
    TGLTexture* AddRGBA8(int32_t width, int32_t height);
    TGLTexture* AddCompressedRGBA(int32_t width, int32_t height);
    TGLTexture* AddCompressedRGB(int32_t width, int32_t height);

    // Deletes every GL name and keeps the pixels (before the context goes).
    void ReleaseAll();
    void ContextCreated() override;
    TGLTexture* Item(int index) const { return static_cast<TGLTexture*>(TGLItemList::Item(index)); }

    bool BGRASupported = false;
    bool PackedPixelsSupported = false;
    GLenum DefaultMinFilter = GL_LINEAR;
    GLenum DefaultEnvMode = GL_MODULATE;
    bool UseBGRA = false;
    bool UsePackedPixels = false;
    bool MultiTextureSupported = false;
    int32_t MaxTextureUnits = 1;
    bool MultiTextureActive = false;
    bool CompressionSupported = false;
    GLenum CompressedRGBFormat = GL_RGB8;
    GLenum CompressedRGBAFormat = GL_RGBA8;

private:
    // One row of the format table of the add operations.
    struct FormatChoice {
        GLenum internalFormat;  // 0: take the list's compressed choice
        bool alpha;
        GLenum packedType, packedTypeBGRA;
        bool compressed;
    };
    TGLTexture* AddWithFormat(const FormatChoice& choice, int32_t width, int32_t height);
};

}  // namespace calidor
