// TGLTexture and TGLTextureList: sizes and formats, upload with client-built
// mipmaps, in-place replacement, binding, and the list's format table.
#include "gl/GLTextures.h"

#include <cstring>
#include <vector>

#include "core/Error.h"
#include "gl/CustomOpenGL.h"

namespace calidor {

namespace {

// Formats outside the listed ones, such as single-channel luminance or alpha, count as one
// component.
int32_t ComponentsOf(GLenum format) {
    switch (format) {
        case GL_LUMINANCE_ALPHA: return 2;
        case GL_RGB:
        case GL_BGR_EXT: return 3;
        case GL_RGBA:
        case GL_BGRA_EXT: return 4;
        default: return 1;
    }
}

// Packed types hold the whole pixel in one unit, so their size ignores the component count; e.g.
// RGBA with GL_UNSIGNED_SHORT_4_4_4_4 is 2 bytes, not 8. Unlisted types, GL_UNSIGNED_BYTE
// included, take one byte per component.
int32_t BytesPerPixelOf(int32_t components, GLenum type) {
    switch (type) {
        case GL_SHORT:
        case GL_UNSIGNED_SHORT: return components * 2;
        case GL_INT:
        case GL_UNSIGNED_INT:
        case GL_FLOAT: return components * 4;
        case GL_UNSIGNED_BYTE_3_3_2:
        case GL_UNSIGNED_BYTE_2_3_3_REV: return 1;
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
        case GL_UNSIGNED_SHORT_5_6_5:
        case GL_UNSIGNED_SHORT_5_6_5_REV:
        case GL_UNSIGNED_SHORT_4_4_4_4_REV:
        case GL_UNSIGNED_SHORT_1_5_5_5_REV: return 2;
        case GL_UNSIGNED_INT_8_8_8_8:
        case GL_UNSIGNED_INT_10_10_10_2:
        case GL_UNSIGNED_INT_8_8_8_8_REV:
        case GL_UNSIGNED_INT_2_10_10_10_REV: return 4;
        default: return components;
    }
}

// Relies on the four mipmap filter enums being consecutive, from GL_NEAREST_MIPMAP_NEAREST to
// GL_LINEAR_MIPMAP_LINEAR.
bool IsMipmapFilter(GLenum filter) { return filter >= GL_NEAREST_MIPMAP_NEAREST && filter <= GL_LINEAR_MIPMAP_LINEAR; }

// One mipmap step in place: the w x h image of n-byte pixels at `pixels`
// becomes its half-size image, written from the start of the same buffer.
// Each output byte is the sum of the 2 x 2 source block >> 2; along a side of
// 1 the same sample stands in for its missing neighbour.
void HalveInPlace(uint8_t* pixels, int32_t w, int32_t h, int32_t n, int32_t& nw, int32_t& nh) {
    // A side already at 1 stays at 1, so a 4 x 1 image halves to 2 x 1 and then to 1 x 1.
    nw = w < 2 ? w : w / 2;
    nh = h < 2 ? h : h / 2;
    const size_t row = static_cast<size_t>(w) * n;
    for (int32_t y = 0; y < nh; ++y) {
        // With h of 1 both source rows are row 0, so the block holds each horizontal pair twice
        // and the shift averages them; e.g. values 10 and 30 give (10+30+10+30) >> 2 = 20.
        const int32_t y0 = h < 2 ? 0 : 2 * y, y1 = h < 2 ? 0 : 2 * y + 1;
        for (int32_t x = 0; x < nw; ++x) {
            const int32_t x0 = w < 2 ? 0 : 2 * x, x1 = w < 2 ? 0 : 2 * x + 1;
            for (int32_t c = 0; c < n; ++c) {
                const unsigned sum = pixels[y0 * row + x0 * n + c] + pixels[y0 * row + x1 * n + c] +
                                     pixels[y1 * row + x0 * n + c] + pixels[y1 * row + x1 * n + c];
                // Writing never overtakes reading: output index <= every source index.
                pixels[(static_cast<size_t>(y) * nw + x) * n + c] = static_cast<uint8_t>(sum >> 2);
            }
        }
    }
}

}  // namespace

// ---- TGLTexture -----------------------------------------------------------

TGLTexture::TGLTexture(TGLTextureList* owner) : TGLItem(owner) { Recalculate(); }

TGLTexture::~TGLTexture() {
    Release();
    FreeData();
}

TGLTextureList* TGLTexture::List() const { return static_cast<TGLTextureList*>(Owner()); }

// Every size and format setter calls this so the derived sizes never lag; the defaults RGB,
// GL_UNSIGNED_BYTE and 256 x 256 give 3 bytes per pixel, rows of 768 bytes and images of 196608
// bytes.
void TGLTexture::Recalculate() {
    components_ = ComponentsOf(format_);
    bytesPerPixel_ = BytesPerPixelOf(components_, dataType_);
    rowSize_ = bytesPerPixel_ * width_;
    imageSize_ = rowSize_ * height_;
}

void TGLTexture::SetWidth(int32_t width) {
    if (!IsPowerOfTwoOrZero(width)) throw Error("TGLTexture.SetWidth error: Width is not power 2");
    width_ = width;
    Recalculate();
}

void TGLTexture::SetHeight(int32_t height) {
    if (!IsPowerOfTwoOrZero(height)) throw Error("TGLTexture.SetHeight error: Height is not power 2");
    height_ = height;
    Recalculate();
}

// The width is stored before the height is checked, so a rejected height leaves the new width with
// the old height.
void TGLTexture::SetSize(int32_t width, int32_t height) {
    SetWidth(width);
    SetHeight(height);
}

void TGLTexture::SetFormat(GLenum internalFormat, GLenum format, GLenum dataType) {
    internalFormat_ = internalFormat;
    format_ = format;
    dataType_ = dataType;
    Recalculate();
}

void TGLTexture::SetType(GLenum dataType) {
    dataType_ = dataType;
    Recalculate();
}

void TGLTexture::AllocateData() {
    FreeData();
    // A negative FrameCount or image size counts as zero, and a zero size leaves no buffer at all.
    const size_t size = static_cast<size_t>(std::max(FrameCount, 0)) * static_cast<size_t>(std::max(imageSize_, 0));
    if (size == 0) return;
    // The bytes are left uninitialised; every frame needs filling before it is sent.
    data_ = std::make_unique_for_overwrite<uint8_t[]>(size);
    dataSize_ = size;
}

void TGLTexture::FreeData() {
    data_.reset();
    dataSize_ = 0;
    ContentTag = 0;
}

uint8_t* TGLTexture::Data() const {
    if (!data_) return nullptr;
    // e.g. with two 196608-byte frames, Frame 1 starts at 196608 and ends exactly at the buffer
    // size, while Frame 2 gives nullptr.
    const size_t offset = static_cast<size_t>(Frame) * static_cast<size_t>(imageSize_);
    // A frame beyond the buffer would hand OpenGL memory we do not own.
    if (Frame < 0 || offset + static_cast<size_t>(imageSize_) > dataSize_) return nullptr;
    return data_.get() + offset;
}

uint8_t* TGLTexture::GetScanLine(int32_t row) const {
    uint8_t* frame = Data();
    if (!frame || row < 0 || row >= height_) return nullptr;
    return frame + static_cast<size_t>(row) * static_cast<size_t>(rowSize_);
}

void TGLTexture::Bind() {
    TGLTextureList* list = List();
    // Without active multitexturing the texture binds on whatever unit is already active.
    if (list && list->MultiTextureActive) glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(TextureUnit));
    glBindTexture(Target, name_);
}

void TGLTexture::UpLoad() {
    if (uploaded_) return;
    // The name is made and bound first because the parameter calls below apply to the bound
    // texture.
    glGenTextures(1, &name_);
    Bind();
    glTexParameteri(Target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter));
    // Every mipmap filter lies numerically above GL_LINEAR, so it also gives linear magnification;
    // only GL_NEAREST gives nearest.
    glTexParameteri(Target, GL_TEXTURE_MAG_FILTER, MinFilter >= GL_LINEAR ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = Repeat ? GL_REPEAT : GL_CLAMP;
    glTexParameteri(Target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(Target, GL_TEXTURE_WRAP_T, wrap);
    // Environment mode and colour belong to the active texture unit, not the texture object, so
    // they are set again on each upload.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(EnvMode));
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, EnvColor.data());
    // Pixel rows are read tightly packed from the start of the buffer, matching RowSize.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexParameterf(Target, GL_TEXTURE_PRIORITY, Priority);
    try {
        SendImage();
    } catch (...) {
        // No half-made GL name stays behind a failed upload.
        glDeleteTextures(1, &name_);
        name_ = 0;
        throw;
    }
    // Set only after the image was sent, so a throw leaves the texture not uploaded and the next
    // Enable tries again.
    uploaded_ = true;
}

void TGLTexture::SendImage() {
    const GLint internal = static_cast<GLint>(internalFormat_);
    // Copying from the frame buffer takes precedence over every other case, so a copied texture
    // gets only level 0 even with a mipmap filter.
    if (Source == 1 && Target == GL_TEXTURE_2D)
        glCopyTexImage2D(Target, 0, internalFormat_, CopyX, CopyY, width_, height_, 0);
    else if (Source == 1 && Target == GL_TEXTURE_1D)
        glCopyTexImage1D(Target, 0, internalFormat_, CopyX, CopyY, width_, 0);
    else if (IsMipmapFilter(MinFilter))
        BuildMipmaps();
    else if (Target == GL_TEXTURE_2D)
        glTexImage2D(Target, 0, internal, width_, height_, 0, format_, dataType_, Data());
    else if (Target == GL_TEXTURE_1D)
        glTexImage1D(Target, 0, internal, width_, 0, format_, dataType_, Data());
    else
        throw Error("TGLTexture.UpLoad error: Target has invalid format");
}

// Levels come only from 3- or 4-component GL_UNSIGNED_BYTE pixels in an allocated frame; otherwise
// nothing is sent. Each level targets GL_TEXTURE_2D and sets a trilinear minifying filter,
// whatever MinFilter says.
void TGLTexture::BuildMipmaps() {
    int32_t n = 0;
    if (format_ == GL_RGB || format_ == GL_BGR_EXT) n = 3;
    if (format_ == GL_RGBA || format_ == GL_BGRA_EXT) n = 4;
    const uint8_t* source = Data();
    if (width_ < 1 || height_ < 1 || n == 0 || dataType_ != GL_UNSIGNED_BYTE || !source) return;
    // Halving works on this copy, so the client pixels stay intact for later uploads.
    std::vector<uint8_t> scratch(source, source + static_cast<size_t>(n) * width_ * height_);
    int32_t w = width_, h = height_;
    for (GLint level = 0;; ++level) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(internalFormat_), w, h, 0, format_, dataType_,
                     scratch.data());
        // A 4 x 2 image sends levels 4 x 2, 2 x 1 and 1 x 1, then stops.
        if (w == 1 && h == 1) break;
        HalveInPlace(scratch.data(), w, h, n, w, h);
    }
}

void TGLTexture::UpdateData() {
    if (!uploaded_) {
        UpLoad();
        return;
    }
    // Only level 0 is replaced and higher mipmap levels keep their old pixels; the width and
    // height must still fit the image UpLoad created.
    Bind();
    if (Source == 1 && Target == GL_TEXTURE_2D)
        glCopyTexSubImage2D(Target, 0, 0, 0, CopyX, CopyY, width_, height_);
    else if (Source == 1 && Target == GL_TEXTURE_1D)
        glCopyTexSubImage1D(Target, 0, 0, CopyX, CopyY, width_);
    else if (Target == GL_TEXTURE_2D)
        glTexSubImage2D(Target, 0, 0, 0, width_, height_, format_, dataType_, Data());
    else if (Target == GL_TEXTURE_1D)
        glTexSubImage1D(Target, 0, 0, width_, format_, dataType_, Data());
    else
        throw Error("TGLTexture.UpdateData error: Target has invalid format");
}

// A texture released by Release or ReleaseAll is uploaded again here from the pixels it kept.
void TGLTexture::Enable() {
    if (!uploaded_) UpLoad();
    Bind();
    glEnable(Target);
}

void TGLTexture::Release() {
    if (!uploaded_) return;
    glDeleteTextures(1, &name_);
    name_ = 0;
    uploaded_ = false;
}

// ---- TGLTextureList -------------------------------------------------------

TGLTextureList::TGLTextureList(TCustomOpenGL* openGL) : TGLItemList(openGL, 1000) {}

TGLTextureList::~TGLTextureList() { Clear(); }

TGLTexture* TGLTextureList::Add() { return Adopt(std::make_unique<TGLTexture>(this)); }

TGLTexture* TGLTextureList::AddWithFormat(const FormatChoice& choice, int32_t width, int32_t height) {
    TGLTexture* texture = Add();
    // Compressed rows carry 0 as their internal format and take the list's choice, which is
    // GL_RGB8 or GL_RGBA8 without compression support.
    const GLenum internal =
        choice.compressed ? (choice.alpha ? CompressedRGBAFormat : CompressedRGBFormat) : choice.internalFormat;
    GLenum format = choice.alpha ? GL_RGBA : GL_RGB;
    if (UseBGRA) format = choice.alpha ? GL_BGRA_EXT : GL_BGR_EXT;
    GLenum type = GL_UNSIGNED_BYTE;
    // e.g. AddRGB5 with both flags set gives GL_BGR_EXT with GL_UNSIGNED_SHORT_5_6_5_REV at 2
    // bytes per pixel; with neither set it gives GL_RGB with GL_UNSIGNED_BYTE at 3 bytes.
    if (UsePackedPixels) type = UseBGRA ? choice.packedTypeBGRA : choice.packedType;
    texture->SetFormat(internal, format, type);
    // A zero width or height gives a 0 x 0 texture with no buffer. The texture is already in the
    // list when SetSize throws on a side that is not a power of two.
    if (width != 0 && height != 0) {
        texture->SetSize(width, height);
        texture->AllocateData();
    } else {
        texture->SetSize(0, 0);
    }
    texture->EnvMode = DefaultEnvMode;
    texture->MinFilter = DefaultMinFilter;
    return texture;
}

TGLTexture* TGLTextureList::AddRGBA4(int32_t width, int32_t height) {
    return AddWithFormat({GL_RGBA4, true, GL_UNSIGNED_SHORT_4_4_4_4, GL_UNSIGNED_SHORT_4_4_4_4_REV, false}, width,
                         height);
}

TGLTexture* TGLTextureList::AddRGB5A1(int32_t width, int32_t height) {
    return AddWithFormat({GL_RGB5_A1, true, GL_UNSIGNED_SHORT_5_5_5_1, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}, width,
                         height);
}

TGLTexture* TGLTextureList::AddRGB5(int32_t width, int32_t height) {
    return AddWithFormat({GL_RGB5, false, GL_UNSIGNED_SHORT_5_6_5, GL_UNSIGNED_SHORT_5_6_5_REV, false}, width,
                         height);
}

TGLTexture* TGLTextureList::AddRGB8(int32_t width, int32_t height) {
    return AddWithFormat({GL_RGB8, false, GL_UNSIGNED_INT_8_8_8_8, GL_UNSIGNED_INT_8_8_8_8_REV, false}, width,
                         height);
}

TGLTexture* TGLTextureList::AddRGBA8(int32_t width, int32_t height) {
    return AddWithFormat({GL_RGBA8, true, GL_UNSIGNED_INT_8_8_8_8, GL_UNSIGNED_INT_8_8_8_8_REV, false}, width,
                         height);
}

TGLTexture* TGLTextureList::AddCompressedRGBA(int32_t width, int32_t height) {
    return AddWithFormat({0, true, GL_UNSIGNED_INT_8_8_8_8, GL_UNSIGNED_INT_8_8_8_8_REV, true}, width, height);
}

TGLTexture* TGLTextureList::AddCompressedRGB(int32_t width, int32_t height) {
    return AddWithFormat({0, false, GL_UNSIGNED_INT_8_8_8_8, GL_UNSIGNED_INT_8_8_8_8_REV, true}, width, height);
}

void TGLTextureList::ReleaseAll() {
    // Each texture keeps its pixels and is uploaded again on its next Enable.
    for (int i = 0; i < Count(); ++i) Item(i)->Release();
}

void TGLTextureList::ContextCreated() {
    if (OpenGL()) OpenGL()->SetPerspectiveHint(true);
    BGRASupported = GLExtensionSupported("GL_EXT_bgra");
    PackedPixelsSupported = GLExtensionSupported("GL_EXT_packed_pixels");
    MultiTextureSupported = GLExtensionSupported("GL_ARB_multitexture");
    // Multitexturing is switched on whenever the driver offers it, which makes Bind select
    // TextureUnit.
    MultiTextureActive = MultiTextureSupported;
    MaxTextureUnits = 1;
    if (MultiTextureSupported) {
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        MaxTextureUnits = units;
    }
    // The ARB extension is preferred over S3TC when both are present.
    if (GLExtensionSupported("GL_ARB_texture_compression")) {
        CompressionSupported = true;
        CompressedRGBFormat = GL_COMPRESSED_RGB_ARB;
        CompressedRGBAFormat = GL_COMPRESSED_RGBA_ARB;
        glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_FASTEST);
    } else if (GLExtensionSupported("GL_EXT_texture_compression_s3tc")) {
        CompressionSupported = true;
        CompressedRGBFormat = GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
        CompressedRGBAFormat = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    } else {
        CompressionSupported = false;
        CompressedRGBFormat = GL_RGB8;
        CompressedRGBAFormat = GL_RGBA8;
    }
    // The BGRA and packed-pixel choices are turned off on each new context whatever the support
    // flags say, so they must be set again afterwards to affect new textures.
    UseBGRA = false;
    UsePackedPixels = false;
    DefaultMinFilter = GL_LINEAR;
    DefaultEnvMode = GL_MODULATE;
}

}  // namespace calidor
