// The perspective-span engine behind every textured span filler. Included only by the files that
// instantiate the fillers (textured_span_*.cpp) and by the textured set-up, which takes the plain
// unblended members into its row loop, so the template is compiled in a few units.
//
// A span divides once per PerspectiveRun pixels: u and v are exact at the start of every run and
// step linearly in 16.16 in between; the last run (1 to 16 pixels) ends exactly on the span's last
// pixel. u and v share one register, so the pixel loop keeps its general registers for the target
// and the depth; a wrapping texture of up to 16384 texels a side is addressed with one 16-bit
// multiply-add. Per pixel: depth test, texel fetch, colour key, depth write (None only), colour and
// blend; every interpolant steps from each pixel to the next, drawn or skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

#include "core/fixed.h"
#include "raster/blend.h"
#include "raster/depth.h"
#include "raster/raster_state.h"
#include "raster/small_division.h"
#include "raster/textured_fillers.h"

// A texel coordinate in texels to 16.16 with its rounding bias (wrapping 32-bit arithmetic).
inline uint32_t ToTexelFixed(float texels, int32_t bias) {
    return static_cast<uint32_t>(kiro_round_to_int(texels * 65536.0f)) + static_cast<uint32_t>(bias);
}

// A pixel's 16.16 texel coordinates u and v in lanes 0 and 1 of one register, stepped together by one
// 32-bit addition a lane (the same wrapping sums as two scalar ones). Lanes 2 and 3 carry no meaning:
// every reader masks or drops them.
using TexelCoordinates = __m128i;

// ToTexelFixed of u and v lane by lane: the same products, kiro_round_to_int (the same conversion
// under the same rounding mode) and wrapping bias additions.
inline TexelCoordinates ToTexelFixedPair(float u, float v, __m128i rounding) {
    return _mm_add_epi32(kiro_round_lanes_to_int(_mm_mul_ps(_mm_setr_ps(u, v, 0.0f, 0.0f), _mm_set1_ps(65536.0f))),
                         rounding);
}

// The biases of TexturedSpanConstants in lanes 0 and 1, read one by one as they were stored (a load
// across two stores would wait for both).
inline __m128i TexelRoundingPair(const TexturedSpanConstants &c) {
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(c.uRounding), _mm_cvtsi32_si128(c.vRounding));
}

// Calls pixel(uv) width times, left to right, with the 16.16 texel coordinates of each pixel, and
// next() between two pixels, never after the last one (a span of one pixel, the most common in a
// frame of small triangles, moves to no second one); c holds the triangle's gradients and rounding
// the biases of c as TexelRoundingPair gives them.
template <int N, class Pixel, class Next>
[[gnu::always_inline]] inline void WalkPerspectiveRuns(const TriangleEdge<N> &left, const TriangleEdge<N> &right,
                                                       int32_t width, const TexturedSpanConstants &c, __m128i rounding,
                                                       Pixel &&pixel, Next &&next) {
    const float zL = 1.0f / left.value[0];
    float uL = zL * left.value[1];
    float vL = zL * left.value[2];
    // A span of one run (most spans of a small triangle) is only its last run: the run-end values
    // below are formed only for the whole runs before it.
    int32_t rest = width;
    if (width > PerspectiveRun) {
        // The gradients over one run, formed here rather than by the set-up: most triangles have no
        // span wider than a run. The same products as run * gradient anywhere else.
        const float run = static_cast<float>(PerspectiveRun);
        const float dWRun = run * c.dOneOverZdX;
        const float dPRun = run * c.dUOverZdX;
        const float dQRun = run * c.dVOverZdX;
        float wR = left.value[0] + dWRun;
        float pR = left.value[1] + dPRun;
        float qR = left.value[2] + dQRun;
        int32_t runs = width >> PerspectiveRunShift;
        rest = width & PerspectiveRunMask;
        if (rest == 0) {
            runs -= 1;
            rest = PerspectiveRun;
        }
        for (; runs > 0; --runs) {
            const float zR = 1.0f / wR;
            const float uR = zR * pR;
            const float vR = zR * qR;
            TexelCoordinates uv = ToTexelFixedPair(uL, vL, rounding);
            // The run's step is a floor division by 16 (arithmetic shift), lane by lane.
            const float uDifference = uR - uL;
            const float vDifference = vR - vL;
            const __m128i step = _mm_srai_epi32(
                kiro_round_lanes_to_int(_mm_setr_ps(uDifference * 65536.0f, vDifference * 65536.0f, 0.0f, 0.0f)),
                PerspectiveRunShift);
            // The last run follows, so every pixel of a whole run has a next one.
            for (int32_t k = 0; k < PerspectiveRun; ++k) {
                pixel(uv);
                next();
                uv = _mm_add_epi32(uv, step);
            }
            wR += dWRun;
            pR += dPRun;
            qR += dQRun;
            uL = uR;
            vL = vR;
        }
    }
    // The last run ends on the exact values of the span's last pixel, one column left of right. A run
    // of one pixel needs no end: its pixel is the run's start (most spans of a small triangle are).
    TexelCoordinates uv = ToTexelFixedPair(uL, vL, rounding);
    pixel(uv);
    if (rest > 1) {
        const float zR = 1.0f / (right.value[0] - c.dOneOverZdX);
        const float uR = zR * (right.value[1] - c.dUOverZdX);
        const float vR = zR * (right.value[2] - c.dVOverZdX);
        // Truncating division, so the last pixel lands on its own coordinate.
        const float uDifference = uR - uL;
        const float vDifference = vR - vL;
        // Both differences converted (kiro_round_to_int lane by lane) and divided in one register.
        const __m128i differences =
            kiro_round_lanes_to_int(_mm_setr_ps(uDifference * 65536.0f, vDifference * 65536.0f, 0.0f, 0.0f));
        const __m128i step = DividePairBySmall(differences, rest - 1);
        for (int32_t k = 1; k < rest; ++k) {
            next();
            uv = _mm_add_epi32(uv, step);
            pixel(uv);
        }
    }
}

// How a span addresses its texels: clamped, wrapped, or wrapped in a texture whose masks and row
// length fit 15 bits (TexelWrapFitsWords), whose index one 16-bit multiply-add forms.
enum class TexelAddressing { Clamped, Wrapped, WrappedSmall };

// Whether the bound wrapping texture's masks and row length are below 2^15 (any texture up to 16384
// texels a side), so that WrappedSmall addresses it.
inline bool TexelWrapFitsWords(const RasterState &rs) {
    return static_cast<uint32_t>(rs.wrapMaskU) <= 0x7FFFu && static_cast<uint32_t>(rs.wrapMaskV) <= 0x7FFFu &&
           static_cast<uint32_t>(rs.texelRowOrShift) <= 14u;
}

// The texture a span reads, copied from RasterState once per span.
template <TexelAddressing Addressing>
struct TexelSource;

// A wrapping texture: column and row masked, the row times the row length (1 << shift) and the column
// added in 64 bits, in the register that holds the coordinates. The masks are 0 or more
// (BindTextureTexels), so the masked column and row are too, and widen to the same index unsigned:
// the index is the very one the shift-and-mask addressing gives.
template <>
struct TexelSource<TexelAddressing::Wrapped> {
    const TrueColorPixel *texels;
    __m128i masks;        // wrap mask of u and of v in lanes 0 and 1, 0 above
    __m128i multipliers;  // 1 and the row length in the lanes the unsigned multiply reads (0 and 2)

    static TexelSource FromRasterState(const RasterState &rs) {
        const int32_t rowLength = int32_t{1} << rs.texelRowOrShift;  // shift 0..30 (BindTextureTexels)
        return {rs.texels, _mm_setr_epi32(rs.wrapMaskU, rs.wrapMaskV, 0, 0), _mm_setr_epi32(1, 0, rowLength, 0)};
    }

    ptrdiff_t Index(TexelCoordinates uv) const {
        const __m128i whole = _mm_and_si128(_mm_srai_epi32(uv, 16), masks);  // column, row, 0, 0
        const __m128i products = _mm_mul_epu32(_mm_unpacklo_epi32(whole, _mm_setzero_si128()), multipliers);
        return _mm_cvtsi128_si64(_mm_add_epi64(products, _mm_shuffle_epi32(products, _MM_SHUFFLE(3, 2, 3, 2))));
    }
    TrueColorPixel Fetch(TexelCoordinates uv) const { return texels[Index(uv)]; }
};

// A wrapping texture within TexelWrapFitsWords: the whole parts of u and v are the upper 16 bits of
// their lanes, and masks below 2^15 keep only bits the arithmetic shift would have left there, so the
// masked words are the masked column and row; one multiply-add of the 16-bit words then gives
// column + row x row length, below 2^31 and equal to the shift-and-mask index.
template <>
struct TexelSource<TexelAddressing::WrappedSmall> {
    const TrueColorPixel *texels;
    __m128i masks;        // the wrap masks of u and v in words 0 and 1, 0 above
    __m128i multipliers;  // 1 and the row length in words 0 and 1, 0 above

    static TexelSource FromRasterState(const RasterState &rs) {
        return {rs.texels, _mm_setr_epi32((rs.wrapMaskV << 16) | rs.wrapMaskU, 0, 0, 0),
                _mm_setr_epi32((int32_t{1} << (rs.texelRowOrShift + 16)) | 1, 0, 0, 0)};
    }

    ptrdiff_t Index(TexelCoordinates uv) const {
        const __m128i whole = _mm_shufflelo_epi16(uv, _MM_SHUFFLE(3, 1, 3, 1));  // words: u >> 16, v >> 16
        const __m128i index = _mm_madd_epi16(_mm_and_si128(whole, masks), multipliers);
        return static_cast<uint32_t>(_mm_cvtsi128_si32(index));
    }
    TrueColorPixel Fetch(TexelCoordinates uv) const { return texels[Index(uv)]; }
};

// A clamped texture: the column and row held inside the last column and row, then the row times the
// row length. The limits are 0 or more, so the clamped column and row are too and widen unsigned.
template <>
struct TexelSource<TexelAddressing::Clamped> {
    const TrueColorPixel *texels;
    int32_t rowLength;
    int32_t limitU;  // last column
    int32_t limitV;  // last row

    static TexelSource FromRasterState(const RasterState &rs) {
        return {rs.texels, rs.texelRowOrShift, rs.texelLastColumn, rs.texelLastRow};
    }

    ptrdiff_t Index(TexelCoordinates uv) const {
        int32_t column = _mm_cvtsi128_si32(uv) >> 16;
        int32_t row = _mm_cvtsi128_si32(_mm_shuffle_epi32(uv, _MM_SHUFFLE(1, 1, 1, 1))) >> 16;
        column = column < 0 ? 0 : (column > limitU ? limitU : column);
        row = row < 0 ? 0 : (row > limitV ? limitV : row);
        return static_cast<ptrdiff_t>(static_cast<uint32_t>(row)) * rowLength + static_cast<uint32_t>(column);
    }
    TrueColorPixel Fetch(TexelCoordinates uv) const { return texels[Index(uv)]; }
};

inline int32_t TexelRed(TrueColorPixel t) { return static_cast<int32_t>((t >> 16) & 0xFF); }
inline int32_t TexelGreen(TrueColorPixel t) { return static_cast<int32_t>((t >> 8) & 0xFF); }
inline int32_t TexelBlue(TrueColorPixel t) { return static_cast<int32_t>(t & 0xFF); }

inline TrueColorPixel PackChannels(int32_t r, int32_t g, int32_t b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// A 16.16 colour accumulator of the Gouraud models, started from the left edge and stepped per pixel.
struct ColorAccumulator {
    uint32_t value;
    uint32_t step;
    ColorAccumulator(float edgeValue, int32_t bias, int32_t perPixel)
        : value(static_cast<uint32_t>(kiro_round_to_int(edgeValue * 65536.0f)) + static_cast<uint32_t>(bias)),
          step(static_cast<uint32_t>(perPixel)) {}
    int32_t Whole() const { return static_cast<int32_t>(value) >> 16; }
    int32_t Fixed() const { return static_cast<int32_t>(value); }
    void Step() { value += step; }
};

// Texel channel modulated by a colour channel: bits 8 to 15 of the product (255 x 255 gives 254).
inline int32_t Modulate(int32_t texel, int32_t colour) { return ((texel * colour) >> 8) & 0xFF; }

inline int32_t Saturate255(int32_t v) { return v > 255 ? 255 : v; }

// The colour models: Shade(source, dest) gives the pixel to store, Step() moves to the next pixel.
// Each is made per span from the left edge and its Constants, the triangle's part taken from
// RasterState once (Constants::FromRasterState), so that a span does not read it again.
template <TexturedColor Color, BlendMode Mode, int N>
struct TexelShader;

template <BlendMode Mode, int N>
struct TexelShader<TexturedColor::Unlit, Mode, N> {
    struct Constants {
        int32_t factor;
        static Constants FromRasterState(const RasterState &rs) { return {rs.blendFactor}; }
    };
    int32_t factor;
    TexelShader(const TriangleEdge<N> &, const Constants &c) : factor(c.factor) {}
    TrueColorPixel Shade(TrueColorPixel source, TrueColorPixel dest) const {
        return BlendPixel<Mode>(source, dest, factor);
    }
    void Step() {}
};

// The texel's three channels times three 8-bit factors, bits 8 to 15 of each product, packed back into
// 0x00RRGGBB, in one 16-bit multiply of the four byte lanes. Exact against Modulate for any factors in
// the 16-bit range: bits 8 to 15 of a product depend only on the low 16 bits of its operands. Lane 3
// (alpha) carries factor 0, so the top byte comes out 0 as PackChannels gives it.
inline TrueColorPixel ModulateTexel(TrueColorPixel texel, __m128i factors16) {
    const __m128i channels = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(texel)), _mm_setzero_si128());
    const __m128i products = _mm_srli_epi16(_mm_mullo_epi16(channels, factors16), 8);
    return static_cast<TrueColorPixel>(_mm_cvtsi128_si32(_mm_packus_epi16(products, products)));
}

template <BlendMode Mode, int N>
struct TexelShader<TexturedColor::Flat, Mode, N> {
    struct Constants {
        int32_t factor;
        __m128i factors16;  // blue, green, red, 0 in the low four 16-bit lanes
        static Constants FromRasterState(const RasterState &rs) {
            return {rs.blendFactor,
                    _mm_set_epi16(0, 0, 0, 0, 0, static_cast<int16_t>(rs.modulateRed),
                                  static_cast<int16_t>(rs.modulateGreen), static_cast<int16_t>(rs.modulateBlue))};
        }
    };
    int32_t factor;
    __m128i factors16;
    TexelShader(const TriangleEdge<N> &, const Constants &c) : factor(c.factor), factors16(c.factors16) {}
    TrueColorPixel Shade(TrueColorPixel t, TrueColorPixel dest) const {
        return BlendPixel<Mode>(ModulateTexel(t, factors16), dest, factor);
    }
    void Step() {}
};

template <BlendMode Mode, int N>
struct TexelShader<TexturedColor::FlatSpecular, Mode, N> {
    struct Constants {
        int32_t factor, red, green, blue, specularRed, specularGreen, specularBlue;
        static Constants FromRasterState(const RasterState &rs) {
            return {rs.blendFactor,
                    static_cast<int32_t>(rs.modulateRed),
                    static_cast<int32_t>(rs.modulateGreen),
                    static_cast<int32_t>(rs.modulateBlue),
                    static_cast<int32_t>((rs.flatSpecularRed >> 16) & 0xFF),
                    static_cast<int32_t>((rs.flatSpecularGreen >> 8) & 0xFF),
                    static_cast<int32_t>(rs.flatSpecularBlue & 0xFF)};
        }
    };
    int32_t factor, red, green, blue, specularRed, specularGreen, specularBlue;
    TexelShader(const TriangleEdge<N> &, const Constants &c)
        : factor(c.factor),
          red(c.red),
          green(c.green),
          blue(c.blue),
          specularRed(c.specularRed),
          specularGreen(c.specularGreen),
          specularBlue(c.specularBlue) {}
    TrueColorPixel Shade(TrueColorPixel t, TrueColorPixel dest) const {
        const TrueColorPixel source = PackChannels(Saturate255(Modulate(TexelRed(t), red) + specularRed),
                                                   Saturate255(Modulate(TexelGreen(t), green) + specularGreen),
                                                   Saturate255(Modulate(TexelBlue(t), blue) + specularBlue));
        return BlendPixel<Mode>(source, dest, factor);
    }
    void Step() {}
};

template <BlendMode Mode, int N>
struct TexelShader<TexturedColor::Gouraud, Mode, N> {
    struct Constants {
        int32_t factor;
        __m128i bias;   // ColorRoundingBias of blue, green, red in lanes 0 to 2
        __m128i steps;  // the 16.16 steps of blue, green, red in lanes 0 to 2
        static Constants FromRasterState(const RasterState &rs) {
            // Each group read in the pieces the set-up wrote it in (channels 0..1 and 2): a load that
            // spans two stores would wait for both to land.
            const auto threeChannels = [](const int32_t *channels) {  // red, green, blue, 0
                return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(channels)),
                                          _mm_cvtsi32_si128(channels[2]));
            };
            return {rs.blendFactor,
                    _mm_shuffle_epi32(threeChannels(&rs.channelBias[ChannelRed]), _MM_SHUFFLE(3, 0, 1, 2)),
                    _mm_shuffle_epi32(threeChannels(&rs.channelStep[ChannelRed]), _MM_SHUFFLE(3, 0, 1, 2))};
        }
    };
    int32_t factor;
    // The 16.16 accumulators of blue, green and red in lanes 0 to 2 (the byte order of a pixel), lane 3
    // at 0; each lane wraps in 32 bits as ColorAccumulator does.
    __m128i accumulators;
    __m128i steps;
    TexelShader(const TriangleEdge<N> &left, const Constants &c) : factor(c.factor), steps(c.steps) {
        static_assert(N == 6, "1/z, u/z, v/z, red, green, blue");
        // ColorAccumulator's start, kiro_round_to_int(value x 65536) + bias, lane by lane: interpolants
        // 5, 4 and 3 (blue, green, red) and 3 again, in one shuffle, its fourth lane then cleared. They
        // are read in the pieces they were written in (the edge's 0..3 and 4..5).
        const __m128 zeroToThree = _mm_loadu_ps(&left.value[0]);
        const __m128 fourToFive = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&left.value[4])));
        const __m128 blueGreenRed = _mm_shuffle_ps(fourToFive, zeroToThree, _MM_SHUFFLE(3, 3, 0, 1));
        const __m128i fixed = kiro_round_lanes_to_int(_mm_mul_ps(blueGreenRed, _mm_set1_ps(65536.0f)));
        const __m128i threeLanes = _mm_set_epi32(0, -1, -1, -1);
        accumulators = _mm_and_si128(threeLanes, _mm_add_epi32(fixed, c.bias));
    }
    TrueColorPixel Shade(TrueColorPixel t, TrueColorPixel dest) const {
        // Whole() of each accumulator lies in the 16-bit range, so the saturating pack keeps it exactly.
        const __m128i whole = _mm_srai_epi32(accumulators, 16);
        const TrueColorPixel source = ModulateTexel(t, _mm_packs_epi32(whole, whole));
        return BlendPixel<Mode>(source, dest, factor);
    }
    void Step() { accumulators = _mm_add_epi32(accumulators, steps); }
};

// One channel of the Gouraud specular model, worked at its place p in the pixel word so that the
// fraction bits of the specular below that place take part in the saturation and the blend.
// Wrapping 32-bit arithmetic; the blend's product is exact.
template <BlendMode Mode>
inline uint32_t SpecularChannel(int32_t lit, int32_t specular, int32_t dest, int p, int32_t factor) {
    const int32_t limit = 255 << p;
    const uint32_t litPlaced = static_cast<uint32_t>(lit) << p;
    const uint32_t destPlaced = static_cast<uint32_t>(dest) << p;
    int32_t v = static_cast<int32_t>(litPlaced + static_cast<uint32_t>(specular));
    if (v > limit) v = limit;
    int64_t out = v;
    if constexpr (Mode == BlendMode::Add) {
        int32_t sum = static_cast<int32_t>(destPlaced + litPlaced + static_cast<uint32_t>(specular));
        if (sum > limit) sum = limit;
        out = sum;
    } else if constexpr (Mode == BlendMode::Sub) {
        const int32_t difference = static_cast<int32_t>(static_cast<uint32_t>(v) - destPlaced);
        out = difference < 0 ? 0 : difference;
    } else if constexpr (Mode == BlendMode::Blend) {
        out = v + ((static_cast<int64_t>(destPlaced) - v) * factor >> 8);
    }
    return static_cast<uint32_t>(static_cast<uint64_t>(out) >> p) & 0xFFu;
}

template <BlendMode Mode, int N>
struct TexelShader<TexturedColor::GouraudSpecular, Mode, N> {
    struct Constants {
        int32_t factor;
        int32_t bias[RasterChannelCount];
        int32_t step[RasterChannelCount];
        static Constants FromRasterState(const RasterState &rs) {
            Constants c{rs.blendFactor, {}, {}};
            for (int i = 0; i < RasterChannelCount; ++i) {
                c.bias[i] = rs.channelBias[i];
                c.step[i] = rs.channelStep[i];
            }
            return c;
        }
    };
    int32_t factor;
    ColorAccumulator red, green, blue, specularRed, specularGreen, specularBlue;
    TexelShader(const TriangleEdge<N> &left, const Constants &c)
        : factor(c.factor),
          red(left.value[3], c.bias[ChannelRed], c.step[ChannelRed]),
          green(left.value[4], c.bias[ChannelGreen], c.step[ChannelGreen]),
          blue(left.value[5], c.bias[ChannelBlue], c.step[ChannelBlue]),
          specularRed(left.value[6], c.bias[ChannelSpecularRed], c.step[ChannelSpecularRed]),
          specularGreen(left.value[7], c.bias[ChannelSpecularGreen], c.step[ChannelSpecularGreen]),
          specularBlue(left.value[8], c.bias[ChannelSpecularBlue], c.step[ChannelSpecularBlue]) {}
    TrueColorPixel Shade(TrueColorPixel t, TrueColorPixel dest) const {
        // Red keeps the specular's 16 fraction bits, green 8, blue none.
        const uint32_t r =
            SpecularChannel<Mode>(Modulate(TexelRed(t), red.Whole()), specularRed.Fixed(), TexelRed(dest), 16, factor);
        const uint32_t g = SpecularChannel<Mode>(Modulate(TexelGreen(t), green.Whole()), specularGreen.Fixed() >> 8,
                                                 TexelGreen(dest), 8, factor);
        const uint32_t b = SpecularChannel<Mode>(Modulate(TexelBlue(t), blue.Whole()), specularBlue.Fixed() >> 16,
                                                 TexelBlue(dest), 0, factor);
        return (r << 16) | (g << 8) | b;
    }
    void Step() {
        red.Step();
        green.Step();
        blue.Step();
        specularRed.Step();
        specularGreen.Step();
        specularBlue.Step();
    }
};

// The texel addressing of a filler: Wraps selects wrapping, SmallWrap (a texture within
// TexelWrapFitsWords) its 15-bit form.
template <bool Wraps, bool SmallWrap>
constexpr TexelAddressing AddressingOf = !Wraps      ? TexelAddressing::Clamped
                                         : SmallWrap ? TexelAddressing::WrappedSmall
                                                     : TexelAddressing::Wrapped;

// Everything a textured span reads that is the same for every span of a triangle, taken from
// RasterState once: in locals of the set-up, no pixel store can change it, so the row loop keeps it
// instead of reading and rearranging it again for every span.
template <TexturedColor Color, BlendMode Mode, TexelAddressing Addressing>
struct TexturedSpanSetup {
    TexelSource<Addressing> source;
    typename TexelShader<Color, Mode, TexturedInterpolants<Color>>::Constants shading;
    TexturedSpanConstants gradients;
    __m128i rounding;  // TexelRoundingPair(gradients)
    int32_t depthStep;
    TrueColorPixel mask;

    static TexturedSpanSetup FromRasterState(const RasterState &rs) {
        return {TexelSource<Addressing>::FromRasterState(rs),
                TexelShader<Color, Mode, TexturedInterpolants<Color>>::Constants::FromRasterState(rs),
                rs.texturedSpan,
                TexelRoundingPair(rs.texturedSpan),
                rs.depthStep,
                rs.maskColor};
    }
};

// The body of every textured filler, with the triangle's span constants in setup; the triangle set-up
// also calls it directly for the plain member of its family, which the row loop then takes in.
template <TexturedColor Color, TexelTest Test, bool DepthTested, bool Wraps, BlendMode Mode, bool SmallWrap = false>
[[gnu::always_inline]] inline void FillTexturedSpan(
    const TexturedEdge<Color> *left, const TexturedEdge<Color> *right, int32_t width,
    const TexturedSpanSetup<Color, Mode, AddressingOf<Wraps, SmallWrap>> &setup) {
    static_assert(Test != TexelTest::Mask || Color == TexturedColor::Unlit, "only the unlit family masks");
    constexpr int N = TexturedInterpolants<Color>;
    const RasterState &rs = theRasterState;
    TexelShader<Color, Mode, N> shader(*left, setup.shading);
    TrueColorPixel *pixel = rs.colorRow + left->x;
    [[maybe_unused]] DepthBufferValue *depth = nullptr;
    [[maybe_unused]] DepthBufferValue z = 0;
    if constexpr (DepthTested) {
        depth = rs.depthRow + left->x;
        z = DepthFromOneOverZ(left->value[0]);
    }
    WalkPerspectiveRuns(
        *left, *right, width, setup.gradients, setup.rounding,
        [&](TexelCoordinates uv) __attribute__((always_inline)) {
            bool visible = true;
            if constexpr (DepthTested) visible = DepthPasses(z, *depth);
            if (visible) {
                const TrueColorPixel texel = setup.source.Fetch(uv);
                if (Test == TexelTest::Plain || !IsColorKey(texel)) {
                    if constexpr (DepthTested && Mode == BlendMode::None) *depth = z;
                    *pixel = shader.Shade(Test == TexelTest::Mask ? setup.mask : texel, *pixel);
                }
            }
        },
        [&]() __attribute__((always_inline)) {
            shader.Step();
            ++pixel;
            if constexpr (DepthTested) {
                ++depth;
                z = StepDepth(z, setup.depthStep);
            }
        });
}

// The same with the span constants read from RasterState for this span.
template <TexturedColor Color, TexelTest Test, bool DepthTested, bool Wraps, BlendMode Mode, bool SmallWrap = false>
[[gnu::always_inline]] inline void FillTexturedSpan(const TexturedEdge<Color> *left, const TexturedEdge<Color> *right,
                                                    int32_t width) {
    const auto setup = TexturedSpanSetup<Color, Mode, AddressingOf<Wraps, SmallWrap>>::FromRasterState(theRasterState);
    FillTexturedSpan<Color, Test, DepthTested, Wraps, Mode, SmallWrap>(left, right, width, setup);
}

template <TexturedColor Color, TexelTest Test, bool DepthTested, bool Wraps, BlendMode Mode>
void SpanTextured(const TexturedEdge<Color> *left, const TexturedEdge<Color> *right, int32_t width) {
    if (Wraps && TexelWrapFitsWords(theRasterState)) {
        FillTexturedSpan<Color, Test, DepthTested, Wraps, Mode, true>(left, right, width);
    } else {
        FillTexturedSpan<Color, Test, DepthTested, Wraps, Mode>(left, right, width);
    }
}
