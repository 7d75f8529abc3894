// TCB interpolation: Kochanek-Bartels splines with tension, continuity, bias and ease, for value keys
// by Hermite curves and for rotation keys by squad over logarithmic tangents.
#include <xmmintrin.h>

#include <cmath>
#include <cstring>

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

// The blend factor u after the ease out of a segment's start key (e1) and the ease in of its end key (e2).
float EaseFactor(float u, float e1, float e2) {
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

// The blend factor after the ease of the segment's end keys.
float Ease(const KfKeyChannel *channel, const KfSegment &segment) {
    if (segment.a == segment.b) return segment.u;
    const int32_t format = channel->format;
    return EaseFactor(segment.u, InfoOf(channel->keys[segment.a], format).easeOut,
                      InfoOf(channel->keys[segment.b], format).easeIn);
}

// h1 a + h2 b + h3 a's outgoing tangent + h4 b's incoming tangent, summed left to right, on all four
// words at once (each lane rounds as the scalar expression does).
void HermiteValues(const float *a, const float *b, const float *outTangent, const float *inTangent, float u,
                   float *values) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h1 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h2 = 3.0f * u2 - 2.0f * u3;
    const float h3 = u3 - 2.0f * u2 + u;
    const float h4 = u3 - u2;
    __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(h1), _mm_loadu_ps(a)), _mm_mul_ps(_mm_set1_ps(h2), _mm_loadu_ps(b)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(h3), _mm_loadu_ps(outTangent)));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(h4), _mm_loadu_ps(inTangent)));
    _mm_storeu_ps(values, sum);
}

void HermiteValues(const KfKeyChannel *channel, const KfSegment &segment, float u, float *values) {
    const KfKeyFrame &a = channel->keys[segment.a];
    const KfKeyFrame &b = channel->keys[segment.b];
    HermiteValues(a.values.f, b.values.f, a.work.value.outTangent, b.work.value.inTangent, u, values);
}

Quaternion KeyQuaternion(const KfKeyFrame &key) {
    return Quaternion{key.values.f[0], key.values.f[1], key.values.f[2], key.values.f[3]};
}

Quaternion AsQuaternion(const float *values) { return Quaternion{values[0], values[1], values[2], values[3]}; }

// Completes the segment copy with what TCB reads besides the keys' values: the tangents or control
// quaternions, the ease, and for rotations the end key's angle and axis with the blends' set-ups.
void CopyTcbSegment(KfKeyChannel *channel, const KfSegment &segment) {
    const KfKeyFrame &a = channel->keys[segment.a];
    const KfKeyFrame &b = channel->keys[segment.b];
    KfSegmentCopy &copy = channel->copy;
    const int32_t format = channel->format;
    copy.easeOut = InfoOf(channel->keys[segment.a], format).easeOut;
    copy.easeIn = InfoOf(channel->keys[segment.b], format).easeIn;
    if (format != KfFormatQuaternion) {
        std::memcpy(copy.outTangent, a.work.value.outTangent, sizeof copy.outTangent);
        std::memcpy(copy.inTangent, b.work.value.inTangent, sizeof copy.inTangent);
        return;
    }
    std::memcpy(copy.outTangent, &a.work.rotation.controlA, sizeof copy.outTangent);
    std::memcpy(copy.inTangent, &b.work.rotation.controlB, sizeof copy.inTangent);
    copy.angle = b.work.rotation.angle;
    copy.axis = b.work.rotation.axis;
    copy.withinOneTurn = kfslerp::SquadIsWithinOneTurn(copy.angle) ? 1 : 0;
    if (copy.withinOneTurn != 0) {
        copy.keysSetUp = kfslerp::MakeSlerpSetUp(AsQuaternion(copy.startValue), AsQuaternion(copy.endValue));
        copy.controlsSetUp = kfslerp::MakeSlerpSetUp(AsQuaternion(copy.outTangent), AsQuaternion(copy.inTangent));
    }
}

// The TCB value of a copied segment at the eased factor u, into values.
void BlendCopiedSegment(const KfKeyChannel *channel, float u, float *values) {
    const KfSegmentCopy &copy = channel->copy;
    if (channel->format != KfFormatQuaternion) {
        HermiteValues(copy.startValue, copy.endValue, copy.outTangent, copy.inTangent, u, values);
        return;
    }
    const Quaternion p = AsQuaternion(copy.startValue);
    const Quaternion q = AsQuaternion(copy.endValue);
    const Quaternion a = AsQuaternion(copy.outTangent);
    const Quaternion b = AsQuaternion(copy.inTangent);
    Quaternion out;
    if (copy.withinOneTurn != 0) {
        out = kfslerp::BlendSquad(copy.keysSetUp, copy.controlsSetUp, p, a, b, q, u);
    } else {
        SquadQuaternion(&out, copy.angle, &copy.axis, &p, &a, &b, &q, u);
    }
    values[0] = out.x;
    values[1] = out.y;
    values[2] = out.z;
    values[3] = out.w;
}

int32_t EvaluateTcb(KfKeyChannel *channel, float time) {
    float values[4];
    if (IsInKfSegmentCopy(channel, time)) {  // the cached segment again
        const KfSegmentCopy &copy = channel->copy;
        const float u = (time - copy.startTime) / (copy.endTime - copy.startTime);
        BlendCopiedSegment(channel, EaseFactor(u, copy.easeOut, copy.easeIn), values);
        WriteKfTarget(channel, values);
        return 1;
    }
    KfSegment segment;
    if (!LocateKfSegment(channel, time, &segment)) return 0;
    const float u = Ease(channel, segment);
    if (CopyKfSegmentKeys(channel, segment)) {
        CopyTcbSegment(channel, segment);
        BlendCopiedSegment(channel, u, values);
    } else if (channel->format == KfFormatQuaternion) {
        const KfKeyFrame &a = channel->keys[segment.a];
        const KfKeyFrame &b = channel->keys[segment.b];
        const Quaternion p = KeyQuaternion(a);
        const Quaternion q = KeyQuaternion(b);
        Quaternion out;
        SquadQuaternion(&out, b.work.rotation.angle, &b.work.rotation.axis, &p, &a.work.rotation.controlA,
                        &b.work.rotation.controlB, &q, u);
        values[0] = out.x;
        values[1] = out.y;
        values[2] = out.z;
        values[3] = out.w;
    } else {
        HermiteValues(channel, segment, u, values);
    }
    WriteKfTarget(channel, values);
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
