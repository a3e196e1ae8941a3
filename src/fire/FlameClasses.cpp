// The flame field: simulation step, time stepping, colour schemes, palette and
// dither tables, and the copy of the field into texture pixels.
#include "fire/FlameClasses.h"

#include "gl/GLTextures.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace calidor {

static_assert(std::endian::native == std::endian::little,
              "pixels are assembled as 32-bit values with blue in the lowest byte");

namespace {

constexpr int32_t kFieldSize = 256;
constexpr uint8_t kHotLineFill = 25;  // every byte: each cell starts far above MaxHeat
constexpr int32_t kDefaultWidth = 254;
constexpr int32_t kDefaultRate = 5;
constexpr double kMaxFrameTime = 0.1;  // seconds of simulation per frame at most
constexpr int32_t kSourceRowsAboveBottom = 7;  // the source feeds row Height-7
constexpr int32_t kMaxGap = 12;

constexpr std::array<int32_t, TFlame2D::StopCount> kUnevenBounds{0, 256, 400, 500, 1024};
constexpr std::array<int32_t, TFlame2D::StopCount> kEvenBounds{0, 256, 512, 768, 1024};

using SchemeStops = std::array<uint8_t, 4 * TFlame2D::StopCount>;  // (R, G, B, A) x 5

// Schemes 0-2 have a transparent blue base, 3-5 a transparent black base
// through dark red, the last a nearly opaque dark-brown base.
constexpr std::array<SchemeStops, 7> kColorSchemes{{
    {0, 0, 64, 0, 0, 0, 128, 0, 255, 100, 0, 150, 255, 255, 150, 200, 255, 255, 255, 255},
    {0, 0, 64, 0, 0, 0, 128, 0, 255, 128, 0, 150, 255, 255, 160, 200, 255, 255, 255, 255},
    {0, 0, 64, 0, 0, 0, 128, 0, 255, 140, 0, 150, 255, 255, 160, 200, 255, 255, 255, 255},
    {0, 0, 0, 0, 100, 0, 0, 100, 255, 100, 0, 200, 255, 255, 200, 255, 255, 255, 255, 255},
    {0, 0, 0, 0, 100, 50, 0, 100, 255, 128, 0, 200, 255, 255, 200, 255, 255, 255, 255, 255},
    {0, 0, 0, 0, 100, 70, 0, 100, 255, 160, 0, 200, 255, 255, 200, 255, 255, 255, 255, 255},
    {25, 10, 0, 210, 64, 16, 0, 180, 255, 140, 0, 255, 255, 255, 140, 255, 255, 255, 255, 255},
}};

// The ordered-dither additions, indexed by (byte AND 12) + position. Only bytes
// with bit 3 set are raised, so only the last eight entries are ever used.
constexpr std::array<uint8_t, 16> kDitherAdd{0, 0, 0, 0, 16, 0, 0, 0, 0, 16, 16, 0, 16, 16, 16, 0};

constexpr uint8_t ByteOf(TFlame2D::Pixel pixel, int b) { return static_cast<uint8_t>(pixel >> (8 * b)); }

constexpr TFlame2D::Pixel PixelOf(const std::array<uint8_t, 4>& bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<TFlame2D::Pixel>(bytes[3]) << 24);
}

constexpr TFlame2D::Pixel SwapBytes02(TFlame2D::Pixel p) {
    return (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
}

// The rows of a step. Every heat value lies within 0..MaxHeat, so all sums are
// non-negative and a shift equals the truncating division; with the source
// and destination rows declared distinct the loops vectorise.

// The source line feeds its row without decay.
void FeedRow(const int32_t* __restrict hot, int32_t* __restrict row, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) row[i] = (hot[i] + row[i] + hot[i - 1] + hot[i + 1]) >> 2;
}

// Heat rises into the row above and cools by the decay; a value below the
// decay passes unchanged.
void RiseRow(const int32_t* __restrict src, int32_t* __restrict dst, int32_t first, int32_t last,
             int32_t decay) {
#pragma GCC unroll 4
    for (int32_t i = first; i <= last; ++i) {
        const int32_t v = (src[i] + src[i - 1] + src[i + 1] + dst[i]) >> 2;
        dst[i] = v - (decay & -static_cast<int32_t>(v >= decay));
    }
}

// Below the source the heat fades to about 8/9 of the average per row.
void FadeRow(const int32_t* __restrict src, int32_t* __restrict dst, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
        const uint32_t sum = static_cast<uint32_t>(src[i] + src[i - 1] + src[i + 1] + dst[i]);
        dst[i] = static_cast<int32_t>(sum / 45u * 10u);
    }
}

// Writes the pixels of two cells whose heat values are the low and high
// halves of `two` (both non-negative, so each half is an index). Pixels are
// stored bytewise, as texture rows need not be aligned for 32-bit values.
inline void StorePair(uint8_t* out, uint64_t two, const TFlame2D::Pixel* even, const TFlame2D::Pixel* odd) {
    std::memcpy(out, &even[static_cast<uint32_t>(two)], sizeof(TFlame2D::Pixel));
    std::memcpy(out + 4, &odd[two >> 32], sizeof(TFlame2D::Pixel));
}

// Pixel x of out = even[cells[x]] for even x and odd[cells[x]] for odd x, over
// 2 x pairs cells. One table read per pixel is unavoidable; around it the loop
// keeps loads and stores few: two cells per 64-bit load, and with SSE2 four
// pixels gathered into one 16-byte store.
void LookUpPairs(const int32_t* __restrict cells, uint8_t* __restrict out, int32_t pairs,
                 const TFlame2D::Pixel* __restrict even, const TFlame2D::Pixel* __restrict odd) {
    const auto load = [cells](int32_t k) {
        uint64_t two;
        std::memcpy(&two, cells + 2 * k, sizeof two);
        return two;
    };
    int32_t k = 0;
#if defined(__SSE2__)
    const auto pixel = [](const TFlame2D::Pixel* table, uint64_t index) {
        return _mm_cvtsi32_si128(static_cast<int>(table[index]));
    };
#pragma GCC unroll 2
    for (; k + 2 <= pairs; k += 2) {
        const uint64_t a = load(k), b = load(k + 1);
        const __m128i ab = _mm_unpacklo_epi32(pixel(even, static_cast<uint32_t>(a)), pixel(odd, a >> 32));
        const __m128i cd = _mm_unpacklo_epi32(pixel(even, static_cast<uint32_t>(b)), pixel(odd, b >> 32));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * k), _mm_unpacklo_epi64(ab, cd));
    }
#endif
    for (; k < pairs; ++k) StorePair(out + 8 * k, load(k), even, odd);
}

// The source line flickers by a random walk and has one cold gap of 1 to 12
// cells.
template <class Random>
void Flicker(Random& random, int32_t* hot, int32_t left, int32_t right, int32_t jitter) {
    const int32_t spread = 2 * jitter + 1;
    for (int32_t i = left; i <= right; ++i) {
        const int32_t v = hot[i] + 4 * (random.Random(spread) - jitter);
        hot[i] = std::clamp(v, 0, TFlame2D::MaxHeat);
    }
    const int32_t gapStart = left + random.Random(right - left);
    const int32_t gapEnd = std::min(gapStart + random.Random(kMaxGap), right);
    std::fill(hot + gapStart, hot + gapEnd + 1, 0);
}

}  // namespace

TFlame2D::TFlame2D(std::unique_ptr<FlameRandom> random)
    : random_(random ? std::move(random) : std::make_unique<FastFlameRandom>()),
      fastRandom_(dynamic_cast<FastFlameRandom*>(random_.get())) {
    hotJitter_ = 100;
    FlameDecay = 2;
    SetFlameWidth(kDefaultWidth);
    timeAccumulator_ = 0.0f;
    SetBurningRate(kDefaultRate);
    unevenSegments_ = true;
    alphaEnabled_ = true;
    UpdateSegmentBounds();
    SetColorScheme(0);
    SetSize(kFieldSize, kFieldSize);
}

void TFlame2D::SetSize(int32_t width, int32_t height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    cells_.assign(static_cast<size_t>(width) * height, 0);
    hotLine_.assign(width, 0);
    std::memset(hotLine_.data(), kHotLineFill, hotLine_.size() * sizeof(int32_t));
    ++revision_;
}

void TFlame2D::SetFlameWidth(int32_t width) {
    flameWidth_ = width;
    std::fill(cells_.begin(), cells_.end(), 0);
    ++revision_;
}

// A width outside 0..Width-2 would put an edge outside the field, so the step
// uses the nearest width that fits.
int32_t TFlame2D::LeftEdge() const {
    const int32_t usable = std::clamp(flameWidth_, 0, std::max(width_ - 2, 0));
    return (width_ - usable) / 2;
}

void TFlame2D::SetBurningRate(int32_t rate) {
    stepsPerSecond_ = std::clamp(rate, 1, 10) * 12 + 50;
}

int32_t TFlame2D::GetBurningRate() const { return std::clamp((stepsPerSecond_ - 50) / 12, 1, 10); }

void TFlame2D::SetColorScheme(uint32_t scheme) {
    const SchemeStops& stops = kColorSchemes[std::min<size_t>(scheme, kColorSchemes.size() - 1)];
    unevenSegments_ = true;
    UpdateSegmentBounds();
    SetColorStops(stops);
}

void TFlame2D::SetColorStops(const std::array<uint8_t, 4 * StopCount>& stops) {
    for (int k = 0; k < StopCount; ++k) {
        const uint8_t* rgba = &stops[4 * k];
        colorStops_[k] = PixelOf({rgba[2], rgba[1], rgba[0], rgba[3]});  // stored blue first
    }
    RebuildPalette();
}

void TFlame2D::SetAlphaEnabled(bool enabled) {
    alphaEnabled_ = enabled;
    RebuildPalette();
}

void TFlame2D::SetUnevenSegments(bool uneven) {
    unevenSegments_ = uneven;
    UpdateSegmentBounds();
}

void TFlame2D::UpdateSegmentBounds() { segmentBounds_ = unevenSegments_ ? kUnevenBounds : kEvenBounds; }

void TFlame2D::RebuildPalette() {
    BuildPalette();
    BuildDitherTable();
    if (SwapPalBytes) SwapRedBlue();
    ++revision_;
}

void TFlame2D::BuildPalette() {
    const auto opaque = [this](Pixel p) { return alphaEnabled_ ? p : (p | 0xFF000000u); };
    int32_t k = 0;
    for (int32_t j = 0; j < MaxHeat; ++j) {
        while (k + 2 < StopCount && j >= segmentBounds_[k + 1]) ++k;
        const int32_t len = segmentBounds_[k + 1] - segmentBounds_[k];
        const int32_t i = j - segmentBounds_[k];
        std::array<uint8_t, 4> bytes{};
        for (int b = 0; b < 4; ++b) {
            const int32_t s = ByteOf(colorStops_[k], b);
            const int32_t e = ByteOf(colorStops_[k + 1], b);
            bytes[b] = static_cast<uint8_t>(s + i * (e - s) / len);
        }
        palette_[j] = opaque(PixelOf(bytes));
    }
    palette_[MaxHeat] = opaque(colorStops_[StopCount - 1]);
}

void TFlame2D::BuildDitherTable() {
    for (int p = 0; p < DitherPositions; ++p) {
        for (int32_t v = 0; v < PaletteSize; ++v) {
            std::array<uint8_t, 4> bytes{};
            for (int b = 0; b < 4; ++b) {
                const uint8_t q = ByteOf(palette_[v], b);
                const bool raised = q < 240 && (q & 8) != 0;
                bytes[b] = static_cast<uint8_t>(raised ? q + kDitherAdd[(q & 12) + p] : q);
            }
            ditherPlanes_[p][v] = PixelOf(bytes);
        }
    }
}

void TFlame2D::SwapRedBlue() {
    for (Pixel& p : palette_) p = SwapBytes02(p);
    for (auto& plane : ditherPlanes_)
        for (Pixel& p : plane) p = SwapBytes02(p);
}

void TFlame2D::Advance(float seconds) {
    timeAccumulator_ += seconds;
    if (timeAccumulator_ > kMaxFrameTime) timeAccumulator_ = static_cast<float>(kMaxFrameTime);
    const double period = 1.0 / stepsPerSecond_;
    while (period <= timeAccumulator_) {
        timeAccumulator_ = static_cast<float>(timeAccumulator_ - period);
        Step();
    }
}

void TFlame2D::Step() {
    ++revision_;
    const int32_t h = height_;
    const int32_t left = LeftEdge();
    const int32_t right = RightEdge();
    const int32_t decay = std::max(FlameDecay, 0);  // a negative decay would heat past MaxHeat
    int32_t* hot = hotLine_.data();

    if (fastRandom_ != nullptr)
        Flicker(*fastRandom_, hot, left, right, hotJitter_);  // calls inlined
    else
        Flicker(*random_, hot, left, right, hotJitter_);

    const auto clearEdges = [left, right](int32_t* row) { row[left] = row[right] = 0; };
    const int32_t sourceRow = h - kSourceRowsAboveBottom;

    int32_t* fed = Row(sourceRow);
    clearEdges(fed);
    FeedRow(hot, fed, left + 1, right - 1);

    for (int32_t n = sourceRow; n >= 1; --n) {
        int32_t* dst = Row(n - 1);
        clearEdges(dst);
        RiseRow(Row(n), dst, left + 1, right - 1, decay);
    }
    // The fade zone is computed last, so the fed row has already risen before
    // it is replaced by its faded value.
    for (int32_t r = sourceRow - 1; r <= h - 2; ++r) {
        int32_t* dst = Row(r + 1);
        clearEdges(dst);
        FadeRow(Row(r), dst, left + 1, right - 1);
    }
}

void TFlame2D::CopyToPixels(const FlamePixels& target, bool dithered) const {
    if (target.rows == nullptr || target.width <= 0 || target.height <= 0) return;
    // The dithered rows are written in pairs of columns; the position in the
    // 2 x 2 cell follows the parity of the field row and of the column.
    const int32_t written = dithered ? 2 * (target.width / 2) : target.width;
    const int32_t known = std::min(width_, written);  // columns with a cell behind them
    const Pixel* tables[2][2] = {{palette_.data(), palette_.data()}, {palette_.data(), palette_.data()}};
    if (dithered) {
        for (int parity = 0; parity < 2; ++parity)
            for (int column = 0; column < 2; ++column) tables[parity][column] = ditherPlanes_[2 * parity + column].data();
    }
    for (int32_t r = 0; r < target.height; ++r) {
        uint8_t* out = target.rows + static_cast<ptrdiff_t>(target.height - 1 - r) * target.stride;
        const Pixel* even = tables[r % 2][0];
        const Pixel* odd = tables[r % 2][1];
        const bool inField = r < height_;
        const int32_t pairs = inField ? known / 2 : 0;
        if (inField) LookUpPairs(Row(r), out, pairs, even, odd);
        // Columns past the last whole pair, and anything beyond the field,
        // which counts as cold.
        for (int32_t x = 2 * pairs; x < written; ++x) {
            const int32_t heat = inField && x < known ? Row(r)[x] : 0;
            std::memcpy(out + sizeof(Pixel) * x, &(x % 2 == 0 ? even : odd)[heat], sizeof(Pixel));
        }
    }
}

FlamePixels TFlame2D::TexturePixels(const TGLTexture& texture) {
    FlamePixels pixels;
    pixels.rows = texture.GetScanLine(0);
    if (pixels.rows == nullptr) return pixels;
    pixels.width = std::min(texture.Width(), texture.RowSize() / static_cast<int32_t>(sizeof(Pixel)));
    pixels.height = texture.Height();
    pixels.stride = texture.RowSize();
    return pixels;
}

void TFlame2D::CopyToTexture(TGLTexture* texture, bool dithered) const {
    if (texture == nullptr) return;
    CopyToPixels(TexturePixels(*texture), dithered);
    texture->UpdateData();
}

}  // namespace calidor
