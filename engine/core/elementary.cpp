// Sine, cosine, tangent, arc tangent and power in double precision from exactly reduced arguments.
//
// Reduction below 2^20: x - n pi/2 with pi/2 in three parts, the first two of 30 bits, so that n times
// them and x less the first product are exact; what rounds is below 2^-52 of the result. Above: x =
// m 2^e (m the 24-bit significand) times 2/pi, from the bits of 2/pi that can reach the two bits of the
// quadrant and the 96 bits below them (the ones above give multiples of 4). The fraction, taken to the
// nearest quadrant, is at least 2^-30 for any float, so the 96 bits keep more than 53 after it. sin and
// cos of r in [-pi/4, pi/4] are their Taylor series to the term below 2^-54, summed in pairs.
// atan(t), t in [0, 1], is atan(k/8) (a table) plus atan of (t - k/8) / (1 + t k/8), at most 1/16.
// x^y is exp(y log x): log from m 2^k (m within sqrt(2) of 1) as k log 2 plus a table's log c and the
// series of log(1 + r), m = c (1 + r) exactly; exp from n log 2 / 32 + r as 2^(n/32) from a table times
// the series of e^r; whole powers up to 4 are products, exact where a float's square is, so that a
// result halfway between floats rounds to even.
#include "core/elementary.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace {

// Bits of 2/pi after the binary point, 32 to a word: enough for the largest float's quadrant.
constexpr uint32_t kTwoOverPi[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                   0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561};

constexpr double kHalfPiHigh = 1.5707963267948966;    // pi/2 to the nearest double
constexpr double kHalfPiLow = 6.123233995736766e-17;  // pi/2 minus kHalfPiHigh
constexpr double kPiHigh = 3.141592653589793;
constexpr double kPiLow = 1.2246467991473532e-16;
constexpr float kQuarterPiFloat = 0.78539818f;  // pi/4 rounded up: below it no reduction is needed
constexpr double kTwoOverPiDouble = 0x1.45f306dc9c883p-1;
constexpr double kHalfPiPart1 = 0x1.921fb54p+0;  // pi/2 to 30 bits, then the next 30, then the rest
constexpr double kHalfPiPart2 = 0x1.10b46118p-30;
constexpr double kHalfPiPart3 = 0x1.313198a2e037p-61;
constexpr float kShortReductionLimit = 0x1p20f;  // n below 2^20: n times a 30-bit part is exact

// 1/n! with alternating signs, by rising n: sin's odd terms from x^3, cos's even ones from x^2.
constexpr double kSineTerms[] = {
    -1.0 / 6.0,        1.0 / 120.0,        -1.0 / 5040.0,          1.0 / 362880.0,
    -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0, 1.0 / 355687428096000.0};
constexpr double kCosineTerms[] = {-1.0 / 2.0,       1.0 / 24.0,        -1.0 / 720.0,         1.0 / 40320.0,
                                   -1.0 / 3628800.0, 1.0 / 479001600.0, -1.0 / 87178291200.0, 1.0 / 20922789888000.0};
// (-1)^n / (2n + 1) from n = 1: atan's terms from u^3.
constexpr double kArcTangentTerms[] = {-1.0 / 3.0, 1.0 / 5.0, -1.0 / 7.0, 1.0 / 9.0, -1.0 / 11.0, 1.0 / 13.0};
// atan(k/8), k = 0 to 8, as a double and the rest below it.
constexpr double kArcTangentHigh[] = {0.0,
                                      0.12435499454676144,
                                      0.24497866312686414,
                                      0.35877067027057225,
                                      0.4636476090008061,
                                      0.5585993153435624,
                                      0.6435011087932844,
                                      0.7188299996216245,
                                      0.7853981633974483};
constexpr double kArcTangentLow[] = {0.0,
                                     -3.1253241424539383e-18,
                                     1.0698755618734451e-17,
                                     -2.4623815582638635e-17,
                                     2.2698777452961687e-17,
                                     -5.4556305485916264e-18,
                                     1.5834785051444286e-17,
                                     -2.1478388444456983e-17,
                                     3.061616997868383e-17};

template <size_t N>
double Polynomial(const double (&terms)[N], double s) {
    double p = terms[N - 1];
    for (size_t i = N - 1; i-- > 0;) p = terms[i] + s * p;
    return p;
}

// The same polynomials in pairs, c0 + c1 s, then pairs of pairs by s^2 (Estrin's scheme): the terms of
// a level do not wait for one another.
double PolynomialInPairs(const double (&c)[8], double s) {
    const double s2 = s * s;
    return ((c[0] + s * c[1]) + s2 * (c[2] + s * c[3])) + (s2 * s2) * ((c[4] + s * c[5]) + s2 * (c[6] + s * c[7]));
}
double PolynomialInPairs(const double (&c)[6], double s) {
    const double s2 = s * s;
    return ((c[0] + s * c[1]) + s2 * (c[2] + s * c[3])) + (s2 * s2) * (c[4] + s * c[5]);
}

double SineSeries(double r) {
    const double s = r * r;
    return r + r * (s * PolynomialInPairs(kSineTerms, s));
}

double CosineSeries(double r) {
    const double s = r * r;
    return 1.0 + s * PolynomialInPairs(kCosineTerms, s);
}

struct Reduced {
    double r;           // x minus quadrant pi/2, in [-pi/4, pi/4]
    uint32_t quadrant;  // modulo 4
};

// The bits [bit, bit + 32) of a little-endian number of 32-bit words (0 beyond its ends).
uint32_t WordAt(const uint32_t *words, int count, int bit) {
    const int index = bit >> 5, shift = bit & 31;
    const uint64_t low = index >= 0 && index < count ? words[index] : 0;
    const uint64_t high = index + 1 >= 0 && index + 1 < count ? words[index + 1] : 0;
    return static_cast<uint32_t>(((high << 32) | low) >> shift);
}

// |x| at least pi/4 and finite, taken positive.
Reduced Reduce(float ax) {
    if (ax < kShortReductionLimit) {
        const double n = static_cast<double>(static_cast<int32_t>(ax * kTwoOverPiDouble + 0.5));
        const double r = ((ax - n * kHalfPiPart1) - n * kHalfPiPart2) - n * kHalfPiPart3;
        return {r, static_cast<uint32_t>(n) & 3u};
    }
    const uint32_t bits = std::bit_cast<uint32_t>(ax);
    const uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;  // pi/4 and above are normal
    const int e = static_cast<int>(bits >> 23) - 150;   // ax = m 2^e
    // Words before first only give multiples of 4, and the five from first on leave out less than
    // 2^-100; the product keeps s = 32 (first + 5) - e bits below the point.
    const int first = e >= 2 ? (e - 2) / 32 : 0;
    const int s = 32 * (first + 5) - e;
    uint32_t product[6] = {};
    uint64_t carry = 0;
    for (int i = 0; i < 5; ++i) {
        const uint64_t part = m * kTwoOverPi[first + 4 - i] + carry;
        product[i] = static_cast<uint32_t>(part);
        carry = part >> 32;
    }
    product[5] = static_cast<uint32_t>(carry);
    uint32_t quadrant = WordAt(product, 6, s) & 3u;
    // The 96 bits below the point, the top word first.
    uint32_t f[3] = {WordAt(product, 6, s - 32), WordAt(product, 6, s - 64), WordAt(product, 6, s - 96)};
    const bool upper = (f[0] & 0x80000000u) != 0;  // half or more: the next quadrant, from below
    if (upper) {
        ++quadrant;
        // 2^96 - f, the distance to the next quadrant.
        uint64_t borrow = 0;
        for (int i = 2; i >= 0; --i) {
            const uint64_t d = (uint64_t{0} - f[i]) - borrow;
            borrow = (f[i] != 0 || borrow != 0) ? 1 : 0;
            f[i] = static_cast<uint32_t>(d);
        }
    }
    // The 96-bit fraction to a double, from its leading bit: one rounding.
    const uint64_t top = (uint64_t{f[0]} << 32) | f[1];
    double fraction;
    if (top != 0) {
        const int lead = std::countl_zero(top);
        const uint64_t normal = lead == 0 ? top : (top << lead) | (uint64_t{f[2]} >> (32 - lead));
        fraction = static_cast<double>(normal) * std::bit_cast<double>(static_cast<uint64_t>(1023 - 64 - lead) << 52);
    } else {
        fraction = static_cast<double>(f[2]) * 0x1p-96;
    }
    if (upper) fraction = -fraction;
    return {fraction * kHalfPiHigh + fraction * kHalfPiLow, quadrant & 3u};
}

bool Special(float x) { return (std::bit_cast<uint32_t>(x) & 0x7F800000u) == 0x7F800000u; }
float Magnitude(float x) { return std::bit_cast<float>(std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu); }
bool Negative(float x) { return (std::bit_cast<uint32_t>(x) & 0x80000000u) != 0; }
float WithSignOf(float magnitude, float sign) {
    return std::bit_cast<float>((std::bit_cast<uint32_t>(magnitude) & 0x7FFFFFFFu) |
                                (std::bit_cast<uint32_t>(sign) & 0x80000000u));
}

constexpr float kTiny = 0x1p-12f;  // below it sin x and tan x round to x, cos x to 1

// atan(t) for t in [0, 1].
double ArcTangentUnit(double t) {
    const int k = static_cast<int>(t * 8.0 + 0.5);
    const double c = k * 0.125;
    const double u = k == 0 ? t : (t - c) / (1.0 + t * c);
    const double series = u + u * ((u * u) * Polynomial(kArcTangentTerms, u * u));
    return kArcTangentHigh[k] + (kArcTangentLow[k] + series);
}

constexpr double kLog2High = 0.6931471805592082;  // log 2 to 40 bits: k times it is exact
constexpr double kLog2Low = 7.371002565167799e-13;
constexpr double kSquareRoot2 = 1.4142135623730951;
constexpr double kThirtyTwoOverLog2 = 0x1.71547652b82fep+5;
constexpr double kLog2Over32High = 0x1.62e42fefa2p-6;  // log 2 / 32 to 40 bits: n times it is exact
constexpr double kLog2Over32Low = 0x1.9ef35793c7673p-46;

struct LogEntry {
    float inverse;  // near 1/c: m times it is exact, a 24-bit m by a 24-bit inverse
    double high, low;
};
struct ExpEntry {
    double high, low;
};

// 64/i rounded to a float, and -log of that float as a double and the rest, for i = 45 to 91.
constexpr LogEntry kLogTable[] = {
    {0x1.6c16c2p+0f, -0x1.68ac8589c6a0fp-2, 0x1.6cd89da30aa26p-57},
    {0x1.642c86p+0f, -0x1.522ae1b38a3d5p-2, 0x1.47bf4b01a8a1cp-56},
    {0x1.5c9882p+0f, -0x1.3c2525533317bp-2, 0x1.4ad28b1bfe46dp-56},
    {0x1.555556p+0f, -0x1.269623134db8ap-2, -0x1.e0efb88485a95p-56},
    {0x1.4e5e0ap+0f, -0x1.1178e6c27e478p-2, -0x1.6338a64271d5p-58},
    {0x1.47ae14p+0f, -0x1.f991c3cb3b37p-3, -0x1.f664fd6f98079p-57},
    {0x1.414142p+0f, -0x1.d10383e655e65p-3, 0x1.bf3a9408c740ep-58},
    {0x1.3b13b2p+0f, -0x1.a93ed8c8ad9cap-3, -0x1.bcafd38941b76p-57},
    {0x1.3521dp+0f, -0x1.823c18551a3bep-3, 0x1.1232cbc613cdfp-57},
    {0x1.2f684cp+0f, -0x1.5bf407b543db1p-3, 0x1.1f5b3f6b8a29ap-61},
    {0x1.29e412p+0f, -0x1.365fc6c159004p-3, -0x1.fa81ce5c7dc22p-59},
    {0x1.24924ap+0f, -0x1.1178ee227e458p-3, 0x1.0e6315f01cba1p-58},
    {0x1.1f7048p+0f, -0x1.da727838446ap-4, -0x1.401fa7c1ddac2p-58},
    {0x1.1a7b96p+0f, -0x1.9335e4d594988p-4, -0x1.70eaf4f4bbbe8p-59},
    {0x1.15b1e6p+0f, -0x1.4d31165207eacp-4, -0x1.ed3e85945daedp-59},
    {0x1.111112p+0f, -0x1.08599959e39a5p-4, 0x1.dd6f24e581de9p-58},
    {0x1.0c9714p+0f, -0x1.894a8349fb262p-5, -0x1.a8ba3266070cdp-60},
    {0x1.08421p+0f, -0x1.0415c89e74404p-5, -0x1.c05c9c81fdecdp-59},
    {0x1.041042p+0f, -0x1.0205a38935667p-6, 0x1.b0647ce7d4d29p-61},
    {0x1p+0f, 0.0, 0.0},
    {0x1.f81f82p-1f, 0x1.fc0a890fc03e4p-7, 0x1.f3db4e851a025p-64},
    {0x1.f07c2p-1f, 0x1.f82990e78338p-6, 0x1.33e345a474878p-60},
    {0x1.e9131ap-1f, 0x1.77459be32dd23p-5, 0x1.58d3f33863dffp-59},
    {0x1.e1e1e2p-1f, 0x1.f0a30a01162a7p-5, 0x1.85f3259b11022p-59},
    {0x1.dae608p-1f, 0x1.341d7461bd1ddp-4, 0x1.29980db65a305p-60},
    {0x1.d41d42p-1f, 0x1.6f0d272e56b4dp-4, -0x1.106d99604b992p-58},
    {0x1.cd8568p-1f, 0x1.a926d8a4ad57p-4, -0x1.af42b3ab91a14p-60},
    {0x1.c71c72p-1f, 0x1.e27074e2af2e8p-4, -0x1.615782ac8ac09p-60},
    {0x1.c0e07p-1f, 0x1.0d77e8cd08e5ap-3, 0x1.9a5dc63e58601p-57},
    {0x1.bacf92p-1f, 0x1.29552c41ff52ep-3, -0x1.1fd1335a9aebep-58},
    {0x1.b4e81cp-1f, 0x1.44d2b38cb7d29p-3, -0x1.0585316b9acbp-60},
    {0x1.af286cp-1f, 0x1.5ff3060a793d5p-3, -0x1.bc60f05a71a18p-58},
    {0x1.a98ef6p-1f, 0x1.7ab890410d909p-3, 0x1.fe36b2d74b0b3p-59},
    {0x1.a41a42p-1f, 0x1.9525a80f456b8p-3, -0x1.e6fb3ff47272bp-57},
    {0x1.9ec8eap-1f, 0x1.af3c91880bffep-3, 0x1.e672e728be6fdp-58},
    {0x1.99999ap-1f, 0x1.c8ff7a79a9a26p-3, -0x1.4f68a22edeab4p-57},
    {0x1.948b1p-1f, 0x1.e27075e2af2e7p-3, -0x1.61578157356b5p-59},
    {0x1.8f9c18p-1f, 0x1.fb918bd5e3e44p-3, -0x1.caaabca476ee8p-57},
    {0x1.8acb9p-1f, 0x1.0a3250a7390fp-2, -0x1.0460195491c17p-57},
    {0x1.861862p-1f, 0x1.1675c97aba611p-2, 0x1.1ce6397632e3p-57},
    {0x1.818182p-1f, 0x1.22941e6cf7969p-2, 0x1.442847cb75d73p-58},
    {0x1.7d05f4p-1f, 0x1.2e8e2bee11d31p-2, -0x1.0f4cdb90968a4p-56},
    {0x1.78a4c8p-1f, 0x1.3a64c596945eap-2, -0x1.8d0ca31369da2p-58},
    {0x1.745d18p-1f, 0x1.4618ba21c5ecap-2, 0x1.f42de234224b2p-56},
    {0x1.702e06p-1f, 0x1.51aad7c2df82ep-2, -0x1.0db0aebabfed6p-60},
    {0x1.6c16c2p-1f, 0x1.5d1bda55809dp-2, -0x1.9dc9cd7ae2aaep-56},
    {0x1.681682p-1f, 0x1.686c8039b14b4p-2, 0x1.d90af1d813902p-56},
};
// 2^(j/32) as a double and the rest, for j = 0 to 31.
constexpr ExpEntry kExpTable[] = {
    {0x1p+0, 0.0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80dp-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f09p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e454p+0, 0x1.9d3e12dd8a18bp-54},
};

// (-1)^n / n from n = 2: log(1 + r) = r + r^2 (terms), |r| below 0.0112.
constexpr double kLog1pTerms[] = {-1.0 / 2.0, 1.0 / 3.0, -1.0 / 4.0, 1.0 / 5.0,
                                  -1.0 / 6.0, 1.0 / 7.0, -1.0 / 8.0, 1.0 / 9.0};
// 1/n! from n = 2: e^r - 1 = r + r^2 (terms), |r| up to log 2 / 64.
constexpr double kExpm1Terms[] = {1.0 / 2.0, 1.0 / 6.0, 1.0 / 24.0, 1.0 / 120.0, 1.0 / 720.0, 1.0 / 5040.0};

// log x for a finite float x > 0 (a normal double): k log 2 + log c + log(1 + r), m = c (1 + r) within
// 1/128 of c = i/64 and m within sqrt(2) of 1.
double LogPositive(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    int k = static_cast<int>(bits >> 52) - 1023;
    double m = std::bit_cast<double>((bits & 0xFFFFFFFFFFFFFull) | (uint64_t{1023} << 52));  // [1, 2)
    if (m > kSquareRoot2) {
        m *= 0.5;
        ++k;
    }
    const LogEntry &entry = kLogTable[static_cast<int>(m * 64.0 + 0.5) - 45];
    const double r = m * entry.inverse - 1.0;
    const double log1p = r + (r * r) * PolynomialInPairs(kLog1pTerms, r);
    return (k * kLog2High + entry.high) + (k * kLog2Low + (entry.low + log1p));
}

// e^z for z in [-120, 100]: a normal double, 2^(n/32) e^r with |r| up to log 2 / 64.
double ExpBounded(double z) {
    const int n = static_cast<int>(z * kThirtyTwoOverLog2 + (z >= 0.0 ? 0.5 : -0.5));
    const double r = (z - n * kLog2Over32High) - n * kLog2Over32Low;
    const double expm1 = r + (r * r) * PolynomialInPairs(kExpm1Terms, r);
    const ExpEntry &entry = kExpTable[n & 31];
    const double e = entry.high + (entry.low + entry.high * expm1);
    return e * std::bit_cast<double>(static_cast<uint64_t>(1023 + (n >> 5)) << 52);
}

// A float that is an integer (every float of 2^24 and more is an even one).
bool IsInteger(float y) { return Magnitude(y) >= 0x1p24f || static_cast<float>(static_cast<int32_t>(y)) == y; }
bool IsOddInteger(float y) { return Magnitude(y) < 0x1p24f && IsInteger(y) && (static_cast<int32_t>(y) & 1) != 0; }

// |x|^y for finite x other than 0 and finite y other than 0.
float PowerOfMagnitude(float x, float y) {
    const double ax = Magnitude(x);
    if (y == 1.0f) return static_cast<float>(ax);
    if (y == 2.0f) return static_cast<float>(ax * ax);
    if (y == 3.0f) return static_cast<float>(ax * ax * ax);
    if (y == 4.0f) {
        const double square = ax * ax;
        return static_cast<float>(square * square);
    }
    const double z = y * LogPositive(ax);
    if (z > 100.0) return std::bit_cast<float>(0x7F800000u);
    if (z < -120.0) return 0.0f;
    return static_cast<float>(ExpBounded(z));
}

}  // namespace

float Power(float x, float y) {
    const uint32_t xBits = std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu, yBits = std::bit_cast<uint32_t>(y) & 0x7FFFFFFFu;
    if (yBits == 0 || x == 1.0f) return 1.0f;
    if (xBits > 0x7F800000u || yBits > 0x7F800000u) return x + y;  // a NaN
    const bool odd = IsOddInteger(y);
    if (xBits == 0) {
        const float magnitude = Negative(y) ? std::bit_cast<float>(0x7F800000u) : 0.0f;
        return odd ? WithSignOf(magnitude, x) : magnitude;
    }
    if (yBits == 0x7F800000u) {
        if (x == -1.0f) return 1.0f;
        return (xBits < 0x3F800000u) == Negative(y) ? std::bit_cast<float>(0x7F800000u) : 0.0f;
    }
    if (xBits == 0x7F800000u) {
        const float magnitude = Negative(y) ? 0.0f : std::bit_cast<float>(0x7F800000u);
        return Negative(x) && odd ? -magnitude : magnitude;
    }
    if (Negative(x) && !IsInteger(y)) return (x - x) / (x - x);  // not a number: no real power
    const float magnitude = PowerOfMagnitude(x, y);
    return Negative(x) && odd ? -magnitude : magnitude;
}

float Sine(float x) {
    if (Special(x)) return x - x;  // NaN for infinities, a NaN itself (quieted) for a NaN
    const float ax = Magnitude(x);
    if (ax < kTiny) return x;
    if (ax <= kQuarterPiFloat) return static_cast<float>(SineSeries(x));
    const Reduced reduced = Reduce(ax);
    double v;
    switch (reduced.quadrant) {
    case 0: v = SineSeries(reduced.r); break;
    case 1: v = CosineSeries(reduced.r); break;
    case 2: v = -SineSeries(reduced.r); break;
    default: v = -CosineSeries(reduced.r); break;
    }
    return static_cast<float>(Negative(x) ? -v : v);
}

float Cosine(float x) {
    if (Special(x)) return x - x;
    const float ax = Magnitude(x);
    if (ax <= kQuarterPiFloat) return static_cast<float>(CosineSeries(ax));
    const Reduced reduced = Reduce(ax);
    double v;
    switch (reduced.quadrant) {
    case 0: v = CosineSeries(reduced.r); break;
    case 1: v = -SineSeries(reduced.r); break;
    case 2: v = -CosineSeries(reduced.r); break;
    default: v = SineSeries(reduced.r); break;
    }
    return static_cast<float>(v);
}

float Tangent(float x) {
    if (Special(x)) return x - x;
    const float ax = Magnitude(x);
    if (ax < kTiny) return x;
    double r = ax;
    uint32_t quadrant = 0;
    if (ax > kQuarterPiFloat) {
        const Reduced reduced = Reduce(ax);
        r = reduced.r;
        quadrant = reduced.quadrant;
    }
    const double v = quadrant % 2 == 0 ? SineSeries(r) / CosineSeries(r) : -CosineSeries(r) / SineSeries(r);
    return static_cast<float>(Negative(x) ? -v : v);
}

float ArcTangent2(float y, float x) {
    const uint32_t xBits = std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu, yBits = std::bit_cast<uint32_t>(y) & 0x7FFFFFFFu;
    if (xBits > 0x7F800000u || yBits > 0x7F800000u) return x + y;  // a NaN
    const float pi = static_cast<float>(kPiHigh), halfPi = static_cast<float>(kHalfPiHigh);
    if (yBits == 0) return Negative(x) ? WithSignOf(pi, y) : y;  // atan2(+-0, -0 or x < 0) is +-pi
    if (xBits == 0) return WithSignOf(halfPi, y);
    if (xBits == 0x7F800000u) {
        if (yBits == 0x7F800000u)
            return WithSignOf(static_cast<float>(Negative(x) ? 3.0 * kPiHigh / 4.0 : kPiHigh / 4.0), y);
        return Negative(x) ? WithSignOf(pi, y) : WithSignOf(0.0f, y);
    }
    if (yBits == 0x7F800000u) return WithSignOf(halfPi, y);
    const double ax = Magnitude(x), ay = Magnitude(y);
    double a = ay <= ax ? ArcTangentUnit(ay / ax) : kHalfPiHigh - (ArcTangentUnit(ax / ay) - kHalfPiLow);
    if (Negative(x)) a = kPiHigh - (a - kPiLow);
    return WithSignOf(static_cast<float>(a), y);
}
