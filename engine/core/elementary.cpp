// Sine, cosine, tangent, arc tangent and power in double precision from exactly reduced arguments.
//
// Reduction: x = m 2^e (m the 24-bit significand) times 2/pi, from the bits of 2/pi that can reach
// the two bits of the quadrant and the 96 bits below them (the ones above give multiples of 4). The
// fraction, taken to the nearest quadrant, is at least 2^-30 for any float, so the 96 bits keep more
// than 53 after it. sin and cos of r in [-pi/4, pi/4] are their Taylor series to the term below 2^-54.
// atan(t), t in [0, 1], is atan(k/8) (a table) plus atan of (t - k/8) / (1 + t k/8), at most 1/16.
// x^y is exp(y log x): log from m 2^k (m within sqrt(2) of 1) as k log 2 + 2 atanh((m - 1) / (m + 1)),
// exp from n log 2 + r (|r| up to log 2 / 2) as 2^n times the series of e^r; whole powers up to 4 are
// products, exact where a float's square is, so that a result halfway between floats rounds to even.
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

double SineSeries(double r) {
    const double s = r * r;
    return r + r * (s * Polynomial(kSineTerms, s));
}

double CosineSeries(double r) {
    const double s = r * r;
    return 1.0 + s * Polynomial(kCosineTerms, s);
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
constexpr double kInverseLog2 = 1.4426950408889634;
constexpr double kSquareRoot2 = 1.4142135623730951;
// 2/(2n + 3) from n = 0: 2 atanh(f) = 2f + f (f^2 terms).
constexpr double kLogTerms[] = {2.0 / 3.0,  2.0 / 5.0,  2.0 / 7.0,  2.0 / 9.0,  2.0 / 11.0, 2.0 / 13.0,
                                2.0 / 15.0, 2.0 / 17.0, 2.0 / 19.0, 2.0 / 21.0, 2.0 / 23.0};
// 1/n! from n = 2: e^r = 1 + r + r^2 (terms).
constexpr double kExpTerms[] = {1.0 / 2.0,          1.0 / 6.0,        1.0 / 24.0,        1.0 / 120.0,
                                1.0 / 720.0,        1.0 / 5040.0,     1.0 / 40320.0,     1.0 / 362880.0,
                                1.0 / 3628800.0,    1.0 / 39916800.0, 1.0 / 479001600.0, 1.0 / 6227020800.0,
                                1.0 / 87178291200.0};

// log x for a finite float x > 0 (a normal double).
double LogPositive(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    int k = static_cast<int>(bits >> 52) - 1023;
    double m = std::bit_cast<double>((bits & 0xFFFFFFFFFFFFFull) | (uint64_t{1023} << 52));  // [1, 2)
    if (m > kSquareRoot2) {
        m *= 0.5;
        ++k;
    }
    const double f = (m - 1.0) / (m + 1.0);
    const double s = f * f;
    return k * kLog2High + (k * kLog2Low + (2.0 * f + f * (s * Polynomial(kLogTerms, s))));
}

// e^z for z in [-120, 100]: a normal double.
double ExpBounded(double z) {
    const int n = static_cast<int>(z * kInverseLog2 + (z >= 0.0 ? 0.5 : -0.5));
    const double r = (z - n * kLog2High) - n * kLog2Low;
    const double e = 1.0 + (r + (r * r) * Polynomial(kExpTerms, r));
    return e * std::bit_cast<double>(static_cast<uint64_t>(1023 + n) << 52);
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
