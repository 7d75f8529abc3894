// The resolvers: one line each of which field they bind and which word marks the record animated.
#include "animation/target_resolvers.h"

#include "scene/records.h"

namespace {

// The word a preview reads to know the fields are live; a sequence handle already there stays.
void MarkAnimated(KfSequence **word) {
    // All ones is only a mark that the word is not null, never a handle to follow. Code that uses
    // the word as a sequence must tell the two apart.
    if (*word == nullptr) *word = reinterpret_cast<KfSequence *>(~uintptr_t{0});
}

template <typename Record, typename Field>
int32_t Bind(void **target, void *context, Field Record::*field, KfSequence *Record::*word) {
    // The cast from void is unchecked, so the context set on the sequence must be a record of the
    // type this resolver was built for; another type would yield an address at the wrong offset.
    auto *record = static_cast<Record *>(context);
    *target = &(record->*field);
    MarkAnimated(&(record->*word));
    return 1;
}

}  // namespace

// Makes a function with the bind callback's signature. The field may be of any type, but the word
// must be a KfSequence pointer member or Bind does not compile.
#define KIRO_NODE_RESOLVER(name, field, word)                                \
    int32_t name(void **target, KfSequence *, int32_t, void *context) {      \
        return Bind(target, context, &NodeRecord::field, &NodeRecord::word); \
    }
// Material fields all share the one sequence word, so binding any of them marks the whole
// material.
#define KIRO_MATERIAL_RESOLVER(name, field)                                              \
    int32_t name(void **target, KfSequence *, int32_t, void *context) {                  \
        return Bind(target, context, &MaterialRecord::field, &MaterialRecord::sequence); \
    }

// The synchro track binds its values to the hidden field through this one. The target position
// alone marks targetSequence, so a moving target does not mark the node itself as animated.
KIRO_NODE_RESOLVER(ResolveNodeHidden, hidden, nodeSequence)
KIRO_NODE_RESOLVER(ResolveNodePosition, position, nodeSequence)
KIRO_NODE_RESOLVER(ResolveNodeTargetPosition, targetPosition, targetSequence)
KIRO_NODE_RESOLVER(ResolveNodeRotation, rotation, nodeSequence)
KIRO_NODE_RESOLVER(ResolveCameraFov, cameraFov, nodeSequence)
KIRO_NODE_RESOLVER(ResolveCameraRoll, cameraRoll, nodeSequence)
KIRO_NODE_RESOLVER(ResolveLightMultiplier, lightMultiplier, nodeSequence)
KIRO_NODE_RESOLVER(ResolveLightAttenuationNear, attenuationNear, nodeSequence)
KIRO_NODE_RESOLVER(ResolveLightAttenuationFar, attenuationFar, nodeSequence)
KIRO_NODE_RESOLVER(ResolveLightColor, lightColor, nodeSequence)
KIRO_MATERIAL_RESOLVER(ResolveMaterialAmbient, ambient)
KIRO_MATERIAL_RESOLVER(ResolveMaterialDiffuse, diffuse)
KIRO_MATERIAL_RESOLVER(ResolveMaterialSpecular, specular)
KIRO_MATERIAL_RESOLVER(ResolveMaterialSelfIllum, selfIllumination)
KIRO_MATERIAL_RESOLVER(ResolveMaterialOpacity, opacity)
KIRO_MATERIAL_RESOLVER(ResolveMaterialShininess, shininess)
KIRO_MATERIAL_RESOLVER(ResolveMaterialSpecularLevel, specularLevel)
