// The per-key preparation of TCB channels: tangents of value keys, control quaternions of rotations.
#pragma once

#include "keyframer/kf_records.h"

// How the ends of a channel's keys join: open, a cyclic ring (modes 4 before and after) or a ring whose
// last key repeats the first (modes 8 before and after).
enum class KfTcbRing { Open, Cyclic, RepeatedEnd };

KfTcbRing GetKfTcbRing(const KfKeyChannel *channel);

// The tangent factors of a key from its parameters and the intervals before (dp) and after (dn) it.
struct KfTcbFactors {
    float ksm, ksp, kdm, kdp;
};

KfTcbFactors ComputeKfTcbFactors(const KfKeyInfo &info, float fp, float fn);
void AdjustKfTcbIntervals(float dp, float dn, float continuity, float *fp, float *fn);

void PrepareTcbValueKeys(KfKeyChannel *channel);
void PrepareTcbRotationKeys(KfKeyChannel *channel);
