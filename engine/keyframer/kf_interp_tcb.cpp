// TCB interpolation: Kochanek-Bartels splines with tension, continuity, bias and ease, for value keys
// by Hermite curves and for rotation keys by squad over logarithmic tangents.
#include <xmmintrin.h>

#include <cmath>

#include "core/quaternion.h"
#include "keyframer/kf_interpolator.h"
#include "keyframer/kf_slerp.h"
#include "keyframer/kf_tcb.h"

namespace {

float Clamp(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }

KfKeyInfo &InfoOf(KfKeyFrame &key, int32_t format) {
    return format == KfFormatQuaternion ? key.work.rotation.info : key.work.value.info;
}

int32_t SetTcbKeyInfo(KfKeyFrame *key, int32_t format, KfKeyInfo *info) {
    info->tension = Clamp(info->tension, -1.0f, 1.0f);
    info->continuity = Clamp(info->continuity, -1.0f, 1.0f);
    info->bias = Clamp(info->bias, -1.0f, 1.0f);
    info->easeIn = Clamp(info->easeIn, 0.0f, 1.0f);
    info->easeOut = Clamp(info->easeOut, 0.0f, 1.0f);
    InfoOf(*key, format) = *info;
    return 1;
}

int32_t AcceptValueFormats(int32_t format) { return format != KfFormatEvent ? 1 : 0; }

int32_t PrepareTcb(KfKeyChannel *channel) {
    if (channel->keyCount < 2 || channel->keys == nullptr) return 1;
    if (channel->format == KfFormatQuaternion) {
        PrepareTcbRotationKeys(channel);
    } else {
        PrepareTcbValueKeys(channel);
    }
    return 1;
}

// The blend factor after the ease of the segment's end keys.
float Ease(const KfKeyChannel *channel, const KfSegment &segment) {
    float u = segment.u;
    if (segment.a == segment.b) return u;
    const int32_t format = channel->format;
    KfKeyFrame &a = channel->keys[segment.a];
    KfKeyFrame &b = channel->keys[segment.b];
    float e1 = InfoOf(a, format).easeOut;
    float e2 = InfoOf(b, format).easeIn;
    const float sum = e1 + e2;
    if (u == 0.0f || u - 1.0f == 0.0f || sum == 0.0f) return u;
    if (sum > 1.0f) {
        e1 = e1 / sum;
        e2 = e2 / sum;
    }
    const float k = 1.0f / (2.0f - e1 - e2);
    if (u - e1 < 0.0f) return (k / e1) * u * u;
    if (u - (1.0f - e2) < 0.0f) return k * (2.0f * u - e1);
    return 1.0f - (k / e2) * (1.0f - u) * (1.0f - u);
}

void HermiteValues(const KfKeyChannel *channel, const KfSegment &segment, float u, float *values) {
    const KfKeyFrame &a = channel->keys[segment.a];
    const KfKeyFrame &b = channel->keys[segment.b];
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h1 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h2 = 3.0f * u2 - 2.0f * u3;
    const float h3 = u3 - 2.0f * u2 + u;
    const float h4 = u3 - u2;
    // h1 a + h2 b + h3 a's outgoing + h4 b's incoming, summed left to right, on all four words at once.
    __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(h1), _mm_loadu_ps(a.values.f)),
                            _mm_mul_ps(_mm_set1_ps(h2), _mm_loadu_ps(b.values.f)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(h3), _mm_loadu_ps(a.work.value.outTangent)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(h4), _mm_loadu_ps(b.work.value.inTangent)));
    _mm_storeu_ps(values, sum);
}

Quaternion KeyQuaternion(const KfKeyFrame &key) {
    return Quaternion{key.values.f[0], key.values.f[1], key.values.f[2], key.values.f[3]};
}

int32_t EvaluateTcb(KfKeyChannel *channel, float time) {
    KfSegment segment;
    if (!LocateKfSegment(channel, time, &segment)) return 0;
    const float u = Ease(channel, segment);
    if (channel->format == KfFormatQuaternion) {
        const KfKeyFrame &a = channel->keys[segment.a];
        const KfKeyFrame &b = channel->keys[segment.b];
        const Quaternion p = KeyQuaternion(a);
        const Quaternion q = KeyQuaternion(b);
        const Quaternion out = kfslerp::Squad(&channel->keysSetUp, &channel->controlsSetUp, b.work.rotation.angle,
                                              b.work.rotation.axis, p, a.work.rotation.controlA,
                                              b.work.rotation.controlB, q, u);
        const float values[4] = {out.x, out.y, out.z, out.w};
        WriteKfTarget(channel, values);
    } else {
        float values[4];
        HermiteValues(channel, segment, u, values);
        WriteKfTarget(channel, values);
    }
    channel->cachedSegment = segment.a;
    return 1;
}

// The float values of a value channel at a time, unrounded, into a caller's buffer of components floats.
int32_t EvaluateTcbInto(KfKeyChannel *channel, void *output, float time) {
    if (channel->format < KfFormatInt || channel->format > KfFormatVector4 || output == nullptr) return 0;
    KfSegment segment;
    if (!LocateKfSegment(channel, time, &segment)) return 0;
    float values[4];
    HermiteValues(channel, segment, Ease(channel, segment), values);
    auto *out = static_cast<float *>(output);
    for (int32_t c = 0; c < GetKfTargetComponents(channel->format); ++c) out[c] = values[c];
    return 1;
}

}  // namespace

const KfInterpolator kKfTcbInterpolator = {
    KfInterpolateTcb, PrepareTcb,         EvaluateTcb,         EvaluateTcbInto, KfChannelNothing,
    KfChannelNothing, AcceptValueFormats, KfKeepExtrapolation, SetTcbKeyInfo,
};
