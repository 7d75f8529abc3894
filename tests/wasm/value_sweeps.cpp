// The sweeps: special values, a spread over every exponent (a fixed stride through the 2^32 bit
// patterns) and a dense walk of the range the engine uses each routine in.
#include "wasm/value_sweeps.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>

#include "core/elementary.h"
#include "core/fixed.h"
#include "kiro/engine.h"

namespace {

// Running FNV-1a 64 state over 32-bit words. The shifts feed the low byte of a word first, so the
// hash does not depend on the machine's byte order. It does depend on the order of the Add calls,
// so the same results visited in another order give another hash.
struct Hash {
    uint64_t value = 14695981039346656037ull;
    void Add(uint32_t word) {
        for (int i = 0; i < 4; ++i) value = (value ^ ((word >> (8 * i)) & 0xFFu)) * 1099511628211ull;
    }
};

// Calls visit with the specials, a stride through every bit pattern and count values from lo to hi.
void Sweep(uint32_t stride, float lo, float hi, uint32_t count, const std::function<void(float)> &visit) {
    const float inf = std::numeric_limits<float>::infinity();
    // Besides zeros, infinities and a NaN, these hold halfway cases for rounding and the edges of
    // int32: 2147483520 is the largest float below 2^31, -2147483648 still fits, and -2147483904
    // is the next float below it.
    for (const float v : {0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 0.5f, -0.5f, 1.5f, 2.5f,
                          -2.5f, 2147483520.0f, 2147483648.0f, -2147483648.0f, -2147483904.0f, 1e-45f, 3.4e38f})
        visit(v);
    // The counter has 64 bits because a 32-bit one would wrap before reaching 2^32 and the loop
    // would not end. A stride of 4099 gives 1047809 values; being odd, it varies the low mantissa
    // bits too.
    for (uint64_t b = 0; b < (uint64_t{1} << 32); b += stride) visit(std::bit_cast<float>(static_cast<uint32_t>(b)));
    // The fraction runs from 0 to just under 1, so lo is visited and hi is not. The counts in use,
    // 2^20 and 2^18, convert to float exactly.
    for (uint32_t i = 0; i < count; ++i) visit(lo + (hi - lo) * (static_cast<float>(i) / static_cast<float>(count)));
}

void Print(const char *name, const Hash &hash) { std::printf("values %s %016" PRIx64 "\n", name, hash.value); }

void Unary(const char *name, float (*f)(float), float lo, float hi) {
    Hash hash;
    // The bits are hashed, not the value, so 0 and -0 count as different results.
    Sweep(4099, lo, hi, 1u << 20, [&](float v) { hash.Add(std::bit_cast<uint32_t>(f(v))); });
    Print(name, hash);
}

}  // namespace

void PrintValueSweeps() {
    // The integer result travels as the bits of a float only to fit Unary's signature. Unary casts
    // it back, so no numeric conversion takes place.
    Unary(
        "round_to_int", [](float v) { return std::bit_cast<float>(kiro_round_to_int(v)); }, -3e9f, 3e9f);
    {
        Hash hash;
        float lanes[4];
        int filled = 0;
        // Sweep hands over one value at a time, so they gather here until four fill the lanes of
        // one vector call.
        Sweep(4099, -3e9f, 3e9f, 1u << 20, [&](float v) {
            lanes[filled++] = v;
            if (filled < 4) return;
            filled = 0;
            int32_t out[4];
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), kiro_round_lanes_to_int(_mm_loadu_ps(lanes)));
            for (int32_t o : out) hash.Add(static_cast<uint32_t>(o));
        });
        Print("round_lanes_to_int", hash);
    }
    const float pi = 3.14159265f;
    Unary("sine", Sine, -8.0f * pi, 8.0f * pi);
    Unary("cosine", Cosine, -8.0f * pi, 8.0f * pi);
    Unary("tangent", Tangent, -2.0f * pi, 2.0f * pi);
    for (const float x : {1.0f, -1.0f, 0.001f, -250.0f}) {
        Hash hash;
        // Both argument orders are hashed, so the fixed x also serves as the numerator and its
        // sign is tried in either place.
        Sweep(4099, -4.0f, 4.0f, 1u << 18, [&](float y) {
            hash.Add(std::bit_cast<uint32_t>(ArcTangent2(y, x)));
            hash.Add(std::bit_cast<uint32_t>(ArcTangent2(x, y)));
        });
        std::printf("values arc_tangent2_x%g %016" PRIx64 "\n", static_cast<double>(x), hash.value);
    }
    // The specular highlight: a cosine in [0, 1] to the power of a shininess.
    for (const float shininess : {1.0f, 2.0f, 7.5f, 40.0f, 128.0f}) {
        Hash hash;
        for (uint32_t i = 0; i <= (1u << 20); ++i)
            hash.Add(std::bit_cast<uint32_t>(Power(static_cast<float>(i) / static_cast<float>(1u << 20), shininess)));
        // The even steps above have nothing between 0 and 2^-20. Walking the bit patterns up to
        // that of 1.0f reaches the small exponents as well.
        for (uint32_t b = 0; b <= 0x3F800000u; b += 977)
            hash.Add(std::bit_cast<uint32_t>(Power(std::bit_cast<float>(b), shininess)));
        std::printf("values pow_shininess%g %016" PRIx64 "\n", static_cast<double>(shininess), hash.value);
    }
}

void PrintSizeGuards() {
    InitEngine3D();
    // 65536 times 65536 is 2^32 texels, a count that becomes 0 in 32 bits.
    Texture *texture = CreateCheckerTexture(65536, 65536, 8, 0, 0xFFFFFF);
    std::printf("guard checker_texture_65536x65536 %s\n", texture == nullptr ? "refused" : "made");
    if (texture != nullptr) {
        // The pixels go first, since their pointer is read from the texture.
        FreeMemory(texture->pixels);
        FreeMemory(texture);
    }
    // 82595525 vertices of 52 bytes (a 32-bit build's) pass 2^32 bytes by 4: a count that wraps.
    for (const int32_t vertices : {82595525}) {
        Mesh *mesh = CreateMesh(vertices, 1, 0);
        std::printf("guard mesh_%d_vertices %s\n", vertices, mesh == nullptr ? "refused" : "made");
        if (mesh != nullptr) DeleteMesh(mesh);
    }
    ReleaseEngine3D();
}
