// Textured fill throughput: Mpixels/s of each textured family (unlit, flat, flat specular, Gouraud,
// Gouraud specular) in its plain, wrapping, depth-tested and colour-keyed form, under None and Blend,
// on 512-pixel spans and on whole small triangles of about 8 and 64 pixels (entry, set-up and spans),
// beside memset of the same bytes. Run: textured_bench --benchmark_min_time=0.1 (the pixels/s column
// is items_per_second). For CSV output run --benchmark_filter=span and =tri apart: only the triangle
// group has the pixels counter.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "kiro/material.h"
#include "kiro/mesh.h"
#include "kiro/render_state.h"
#include "kiro/viewport.h"
#include "raster/raster_state.h"
#include "raster/textured_fillers.h"
#include "raster/triangle_entries.h"

namespace {

// Two groups of benchmarks share the global theRasterState and one generated texture. The span
// group fills that state by hand in SpanTarget and calls SpanTextured directly, one row per
// iteration. The triangle group describes a viewport, material and polygon in TriangleTarget and
// draws through an entry function, after counting how many pixels one triangle writes. Each run
// builds its target before the timed loop and keeps it until the end, because the state and the
// records hold raw pointers into the target's vectors.
constexpr int32_t SpanWidth = 512;
constexpr int32_t Rows = 64;
constexpr int32_t TextureSize = 256;

// A texel is keyed where x and y agree in their low five bits, which gives 8 keyed texels in each
// row of 256, for example x = 0, 32, 64 and so on in row 0. The sum for the others can reach
// 0x3FFFFFC, so the mask cuts it back to 24 bits.
std::vector<uint32_t> MakeTexels() {
    std::vector<uint32_t> texels(static_cast<size_t>(TextureSize) * TextureSize);
    for (int32_t y = 0; y < TextureSize; ++y)
        for (int32_t x = 0; x < TextureSize; ++x)
            texels[static_cast<size_t>(y * TextureSize + x)] =
                ((x ^ y) & 31) == 0 ? TexelColorKey : static_cast<uint32_t>(x * 0x010203 + y * 0x030201) & 0xFFFFFFu;
    return texels;
}

// The RasterState of one textured triangle: 1/z falling from 1 to 0.5 across the span, u over the
// texture's width, v over a tenth of its height.
struct SpanTarget {
    // Member initialisers run before the constructor body, so the vectors already have their final
    // storage when their addresses go into theRasterState. Resizing one later would leave a stale
    // pointer there.
    std::vector<uint32_t> texels = MakeTexels();
    std::vector<uint32_t> color = std::vector<uint32_t>(static_cast<size_t>(Rows) * SpanWidth, 0x00336699u);
    std::vector<uint32_t> depth = std::vector<uint32_t>(static_cast<size_t>(Rows) * SpanWidth, 0);
    SpanTarget() {
        RasterState &rs = theRasterState;
        rs.texels = texels.data();
        rs.texelRowOrShift = 8;  // both addressings of a 256-texel row
        // 255 has its low eight bits all set, so it serves as a wrap mask as well as the last
        // index. This holds only while TextureSize is a power of two.
        rs.wrapMaskU = rs.wrapMaskV = TextureSize - 1;
        rs.texelLastColumn = rs.texelLastRow = TextureSize - 1;
        rs.blendFactor = 100;
        rs.modulateRed = 200;
        rs.modulateGreen = 180;
        rs.modulateBlue = 160;
        rs.flatSpecularRed = 0x100000u;
        rs.flatSpecularGreen = 0x1000u;
        rs.flatSpecularBlue = 0x10u;
        for (int ch = 0; ch < RasterChannelCount; ++ch) {
            // Even channels rise and odd ones fall, so a span carries steps of both signs.
            rs.channelStep[ch] = ch % 2 == 0 ? 1000 : -1000;
            rs.channelBias[ch] = 0x8000;
        }
        rs.depthStep = -1024;
        // The step is -0.5 / 512, about -0.00098 per pixel, which takes 1/z from 1 to 0.5 over the
        // span. Each gradient below is stored twice, for one pixel and for 16 pixels, so both
        // members of a pair must change together.
        const float dW = -0.5f / SpanWidth;
        rs.texturedSpan =
            TexturedSpanConstants{dW, 16.0f * dW, 0.3f, 16.0f * 0.3f, 0.02f, 16.0f * 0.02f, 0x8000, 0x8000};
    }
    // Points colour and depth at the same row, which must lie in 0 to 63. Row 63 starts at element
    // 32256 of the 32768 in each buffer.
    void Row(int32_t y) {
        theRasterState.colorRow = color.data() + static_cast<size_t>(y) * SpanWidth;
        theRasterState.depthRow = depth.data() + static_cast<size_t>(y) * SpanWidth;
    }
};

// Colour, test, depth, wrapping and blend are template arguments, so each combination times its
// own instantiation, with no choice between forms made at run time.
template <TexturedColor Color, TexelTest Test, bool DepthTested, bool Wraps, BlendMode Mode>
void BM_Span(benchmark::State &state) {
    SpanTarget target;
    constexpr int N = TexturedInterpolants<Color>;
    TriangleEdge<N> left{}, right{};
    // Values 0 to 2 hold 1/z, u/z and v/z, and colour channels follow from 3. With only three
    // interpolants the loop does nothing.
    for (int i = 3; i < N; ++i) left.value[i] = 128.0f;
    left.value[0] = 1.0f;
    left.value[1] = 0.0f;
    left.value[2] = 10.0f;
    const RasterState &rs = theRasterState;
    right.x = SpanWidth;
    // The right edge is derived from the same gradients the state holds, so the two agree: 1/z
    // ends at 0.5 and v/z at 10 + 512 * 0.02 = 20.24, which makes v run from 10 to about 40.5.
    right.value[0] = 1.0f + SpanWidth * rs.texturedSpan.dOneOverZdX;
    right.value[1] = SpanWidth * rs.texturedSpan.dUOverZdX;
    right.value[2] = 10.0f + SpanWidth * rs.texturedSpan.dVOverZdX;
    int32_t y = 0;
    for (auto _ : state) {
        target.Row(y);
        // This clear of 2048 bytes is inside the timed loop, so the depth-tested figures include
        // its cost.
        if (DepthTested) std::memset(theRasterState.depthRow, 0, SpanWidth * 4);  // every pixel passes
        SpanTextured<Color, Test, DepthTested, Wraps, Mode>(&left, &right, SpanWidth);
        // Cycling through 64 rows spreads the writes over 128 KiB of colour rather than hitting
        // one row again and again.
        y = (y + 1) % Rows;
        // Makes the compiler assume that memory is read here, so it cannot drop the stores of the
        // fill.
        benchmark::ClobberMemory();
    }
    // Every iteration counts as 512 pixels, including those that fall on keyed texels.
    state.SetItemsProcessed(state.iterations() * SpanWidth);
}

// The argument is a pixel count, so 512 means 2048 bytes. The same row is rewritten each time,
// unlike the span benchmarks, which move through their target.
void BM_Memset(benchmark::State &state) {
    std::vector<uint32_t> row(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::memset(row.data(), 0x5A, row.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Memset)->Arg(8)->Arg(64)->Arg(512);

// The two booleans are DepthTested and then Wraps. The name must be a string literal, because the
// suffix is joined to it by literal concatenation.
#define SPAN_FAMILY(colour, name)                                                                            \
    BENCHMARK(BM_Span<colour, TexelTest::Plain, false, false, BlendMode::None>)->Name(name "/plain/None");   \
    BENCHMARK(BM_Span<colour, TexelTest::Plain, false, false, BlendMode::Blend>)->Name(name "/plain/Blend"); \
    BENCHMARK(BM_Span<colour, TexelTest::Plain, false, true, BlendMode::None>)->Name(name "/wrap/None");     \
    BENCHMARK(BM_Span<colour, TexelTest::Plain, false, true, BlendMode::Blend>)->Name(name "/wrap/Blend");   \
    BENCHMARK(BM_Span<colour, TexelTest::Plain, true, false, BlendMode::None>)->Name(name "/Z/None");        \
    BENCHMARK(BM_Span<colour, TexelTest::Plain, true, false, BlendMode::Blend>)->Name(name "/Z/Blend");      \
    BENCHMARK(BM_Span<colour, TexelTest::Key, false, false, BlendMode::None>)->Name(name "/key/None");       \
    BENCHMARK(BM_Span<colour, TexelTest::Key, false, false, BlendMode::Blend>)->Name(name "/key/Blend");

// Five families in eight forms register 40 span benchmarks.
SPAN_FAMILY(TexturedColor::Unlit, "span512/Unlit")
SPAN_FAMILY(TexturedColor::Flat, "span512/Flat")
SPAN_FAMILY(TexturedColor::FlatSpecular, "span512/FlatSpec")
SPAN_FAMILY(TexturedColor::Gouraud, "span512/Gouraud")
SPAN_FAMILY(TexturedColor::GouraudSpecular, "span512/GouraudSpec")

// Whole triangles through the entries: a right triangle of legs `leg` pixels, repeated across a
// 512 x 64 target, texture slot 0 (or 1 for the key form) of a 256 x 256 texture.
struct TriangleTarget {
    std::vector<uint32_t> texels = MakeTexels();
    std::vector<uint32_t> color = std::vector<uint32_t>(static_cast<size_t>(Rows) * SpanWidth, 0);
    std::vector<uint32_t> depth = std::vector<uint32_t>(static_cast<size_t>(Rows) * SpanWidth, 0);
    Viewport viewport{};
    Material material{};
    MeshVertex vertices[3]{};
    MeshPolygon polygon{};

    // The polygon points at this object's own material and the slots at its own texels, so a
    // target must be used where it was built, not copied.
    TriangleTarget(float leg, bool wraps, AlphaMode mode) {
        viewport.width = static_cast<float>(SpanWidth);
        viewport.height = static_cast<float>(Rows);
        viewport.scissorX1 = viewport.width;
        viewport.scissorY1 = viewport.height;
        viewport.pitch = SpanWidth;
        viewport.frameBuffer = color.data();
        viewport.depthBuffer = depth.data();
        viewport.flags = VIEWPORT_DEPTH_FLAGS | VIEWPORT_DRAWABLE;
        // Called once the viewport is complete, so that anything taken from it sees the final
        // size, buffers and flags.
        SetRenderInfos(&viewport, nullptr);
        // All slots get the same texture, so entries for slot 0 and slot 1 read equal texels. The
        // row field depends on the mode: a shift of 8 for the power-of-two form, otherwise the row
        // length 256.
        for (TextureSlot &slot : material.slots) {
            slot.pixels = texels.data();
            slot.width = slot.height = TextureSize;
            slot.row = wraps ? 8 : TextureSize;
            slot.mode = wraps ? static_cast<uint32_t>(TextureSlotPowerOfTwo) : 0u;
        }
        material.alphaMode = static_cast<uint16_t>(mode);
        material.alphaLevel = 155;
        material.flags = MaterialFlagSpecular;
        polygon.frontMaterial = polygon.backMaterial = &material;
        polygon.flags = PolygonFlagBackSide;  // stored order is the drawing order
        const float xs[3] = {0.0f, leg, 0.0f};
        const float ys[3] = {0.0f, 0.0f, leg};
        for (int i = 0; i < 3; ++i) {
            polygon.vertexIndex[i] = static_cast<uint32_t>(i);
            vertices[i].screenX = xs[i] + 0.25f;
            vertices[i].screenY = ys[i] + 0.25f;
            vertices[i].inverseZ = 0.5f + 0.1f * static_cast<float>(i);
            // Coordinates are stored already multiplied by 1/z. With a leg of 12, corner 1 has u =
            // 36 and 1/z = 0.6, so u0 is 21.6; no coordinate comes near the texture's edge.
            polygon.corners[i].u0 = xs[i] * 3.0f * vertices[i].inverseZ;
            polygon.corners[i].v0 = ys[i] * 2.0f * vertices[i].inverseZ;
            polygon.colors[i] = 0x00C0A080u;
            polygon.speculars[i] = 0x00101010u;
        }
    }
    // Only screen positions change; depth and texture coordinates stay, so every placement samples
    // the same texture area. The leg is read back from the vertices before the loop overwrites
    // them.
    void MoveTo(float x, float y) {
        const float xs[3] = {0.0f, 1.0f, 0.0f};
        const float ys[3] = {0.0f, 0.0f, 1.0f};
        const float leg = vertices[1].screenX - vertices[0].screenX;
        for (int i = 0; i < 3; ++i) {
            vertices[i].screenX = x + xs[i] * leg + 0.25f;
            vertices[i].screenY = y + ys[i] * leg + 0.25f;
        }
    }
    // Fills the target with a marker colour, draws once and counts the pixels that no longer hold
    // it. Depth is cleared first so that earlier drawing cannot hide any. Both buffers are left
    // changed.
    int64_t PixelsOf(TriangleEntry entry) {
        std::fill(color.begin(), color.end(), 0x01020304u);
        std::fill(depth.begin(), depth.end(), 0u);
        entry(&polygon, vertices);
        int64_t count = 0;
        for (uint32_t p : color) count += p != 0x01020304u ? 1 : 0;
        return count;
    }
};

void BM_Triangle(benchmark::State &state, TriangleEntry entry, float leg, bool wraps, AlphaMode mode) {
    TriangleTarget target(leg, wraps, mode);
    // The key form's texture has keyed texels: count the pixels on a key-free copy.
    const std::vector<uint32_t> keyed = target.texels;
    for (uint32_t &t : target.texels)
        if (t == TexelColorKey) t = 0;
    const int64_t pixels = target.PixelsOf(entry);
    // The sizes are equal, so the assignment reuses the existing storage and the slots' pixel
    // pointers stay valid.
    target.texels = keyed;
    // Cells are one pixel wider than the leg. A leg of 12 gives 39 by 4 cells, one of 4.6 gives 91
    // by 11. The leg must not exceed 63, or down becomes 0 and the remainder below divides by
    // zero.
    const int32_t across = static_cast<int32_t>(SpanWidth / (leg + 1.0f));
    const int32_t down = static_cast<int32_t>(Rows / (leg + 1.0f));
    int32_t i = 0;
    for (auto _ : state) {
        // Fills the grid row by row: with a leg of 12, i = 40 is column 1 of row 1, at (13, 13).
        target.MoveTo(static_cast<float>(i % across) * (leg + 1.0f),
                      static_cast<float>((i / across) % down) * (leg + 1.0f));
        entry(&target.polygon, target.vertices);
        ++i;
        // Each lap returns to the same cells, where depth from the previous lap would affect the
        // test. Clearing once per lap spreads the cost over 156 or 1001 triangles.
        if (i % (across * down) == 0) std::fill(target.depth.begin(), target.depth.end(), 0u);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["pixels"] = static_cast<double>(pixels);
}

// The entry must be a bare function name, since 0, 0Z or 1 is pasted onto it:
// DrawUnlitTexturedTriangle becomes DrawUnlitTexturedTriangle0Z for the depth-tested form.
#define TRIANGLE_FORMS(entry, name, leg)                                                                   \
    benchmark::RegisterBenchmark(name "/plain/None", BM_Triangle, &entry##0, leg, false, AlphaModeNone);   \
    benchmark::RegisterBenchmark(name "/plain/Blend", BM_Triangle, &entry##0, leg, false, AlphaModeBlend); \
    benchmark::RegisterBenchmark(name "/wrap/None", BM_Triangle, &entry##0, leg, true, AlphaModeNone);     \
    benchmark::RegisterBenchmark(name "/wrap/Blend", BM_Triangle, &entry##0, leg, true, AlphaModeBlend);   \
    benchmark::RegisterBenchmark(name "/Z/None", BM_Triangle, &entry##0Z, leg, false, AlphaModeNone);      \
    benchmark::RegisterBenchmark(name "/Z/Blend", BM_Triangle, &entry##0Z, leg, false, AlphaModeBlend);    \
    benchmark::RegisterBenchmark(name "/key/None", BM_Triangle, &entry##1, leg, false, AlphaModeNone);     \
    benchmark::RegisterBenchmark(name "/key/Blend", BM_Triangle, &entry##1, leg, false, AlphaModeBlend);

// Legs of 4.6 and 12 pixels give triangles of 10 and 66 pixels (the "pixels" counter).
const bool TrianglesRegistered = [] {
    // Runs while the program's globals are initialised, so the 64 triangle benchmarks are
    // registered before main starts. The flat entry is labelled FlatSpec because every target's
    // material carries the specular flag.
    TRIANGLE_FORMS(DrawUnlitTexturedTriangle, "tri8/Unlit", 4.6f)
    TRIANGLE_FORMS(DrawFlatTexturedTriangle, "tri8/FlatSpec", 4.6f)
    TRIANGLE_FORMS(DrawGouraudTexturedTriangle, "tri8/Gouraud", 4.6f)
    TRIANGLE_FORMS(DrawGouraudSpecularTexturedTriangle, "tri8/GouraudSpec", 4.6f)
    TRIANGLE_FORMS(DrawUnlitTexturedTriangle, "tri64/Unlit", 12.0f)
    TRIANGLE_FORMS(DrawFlatTexturedTriangle, "tri64/FlatSpec", 12.0f)
    TRIANGLE_FORMS(DrawGouraudTexturedTriangle, "tri64/Gouraud", 12.0f)
    TRIANGLE_FORMS(DrawGouraudSpecularTexturedTriangle, "tri64/GouraudSpec", 12.0f)
    return true;
}();

}  // namespace
