// Lights: an engine omni or directional light with its exclusions, marker mesh and sequences (mode 1,
// the preview, once every mesh of the preview exists) or an LGT chunk (mode 0).
#pragma once

#include <cstdint>

#include <max.h>

#include "animation/key_track.h"
#include "scene/records.h"

extern const char kColorSampledNote[];

// Converts one light record. 1; 0 when the node evaluates to no light (nothing made or written).
int32_t ExportLight(NodeRecord *record, int32_t mode);
// Emits the light (which 0) or target (which 1) track. 1 when the track exists and has keys, else 0.
int32_t ExportLightKeys(KeyTrack *track, int32_t mode, int32_t which);

// Fill the light track (preview mode only).
void SampleLightControllers(NodeRecord *record);
void SampleLightColor(NodeRecord *record, Control *controller);
void SampleLightParameters(NodeRecord *record, KeyTrack *track, TimeValue start, TimeValue end);

// The parameter samplers' callbacks, over the light object and track the samplers above set.
float ReadLightMultiplier(TimeValue t, Interval *valid);
void StoreLightMultiplierKey(TimeValue t, float value);
void ClearLightMultiplierKey(TimeValue t);
float ReadLightNearAttenuation(TimeValue t, Interval *valid);
void StoreLightNearAttenuationKey(TimeValue t, float value);
void ClearLightNearAttenuationKey(TimeValue t);
float ReadLightFarAttenuation(TimeValue t, Interval *valid);
void StoreLightFarAttenuationKey(TimeValue t, float value);
void ClearLightFarAttenuationKey(TimeValue t);

// The marker mesh "LightMeshPreview": an octahedron for an omni light, an arrow otherwise; assigned to
// the main scene, null when it could not be made.
EngineMesh *BuildLightMarker(bool omni);
