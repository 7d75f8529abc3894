// Bind functions of the exporter's keyframer channels: each hands the keyframer the address of one
// animated field of the sequence's context record and marks the record as animated.
#pragma once

#include <cstdint>

#include "engine_access.h"

// Each stores the field's address in *target; when the record's animated word (its node, target or
// material sequence) is 0 it becomes all ones, a non-zero word stays. The sequence and channel are
// not used. The context is a NodeRecord for the Node, Camera and Light resolvers, a MaterialRecord
// for the Material ones.
int32_t ResolveNodeHidden(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveNodePosition(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveNodeTargetPosition(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveNodeRotation(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveCameraFov(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveCameraRoll(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveLightMultiplier(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveLightAttenuationNear(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveLightAttenuationFar(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveLightColor(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveMaterialAmbient(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveMaterialDiffuse(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveMaterialSpecular(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveMaterialSelfIllum(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveMaterialOpacity(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveMaterialShininess(void **target, KfSequence *sequence, int32_t channel, void *context);
int32_t ResolveMaterialSpecularLevel(void **target, KfSequence *sequence, int32_t channel, void *context);
