// Material tracks: a standard material's animated colours and parameters, sampled into the scratch
// key list and emitted as one keyframer sequence bound to the material's record or as a key block.
#pragma once

#include <cstdint>

#include <max.h>

#include "animation/key_emitter.h"
#include "state/sampling_clock.h"

struct MaterialRecord;

// The parameter callbacks; they act on the exporter's current material (theExporterUtility's).
float ReadMaterialOpacity(TimeValue t, Interval *valid);
void StoreMaterialOpacityKey(TimeValue t, float value);
void ClearMaterialOpacityKey(TimeValue t);
float ReadMaterialShininess(TimeValue t, Interval *valid);
void StoreMaterialShininessKey(TimeValue t, float value);
void ClearMaterialShininessKey(TimeValue t);
float ReadMaterialSpecularLevel(TimeValue t, Interval *valid);
void StoreMaterialSpecularLevelKey(TimeValue t, float value);
void ClearMaterialSpecularLevelKey(TimeValue t);
void ReadMaterialAmbient(TimeValue t, Interval *valid, float color[4]);
void StoreMaterialAmbientKey(TimeValue t, const float color[4]);
void ClearMaterialAmbientKey(TimeValue t);
void ReadMaterialDiffuse(TimeValue t, Interval *valid, float color[4]);
void StoreMaterialDiffuseKey(TimeValue t, const float color[4]);
void ClearMaterialDiffuseKey(TimeValue t);
void ReadMaterialSpecular(TimeValue t, Interval *valid, float color[4]);
void StoreMaterialSpecularKey(TimeValue t, const float color[4]);
void ClearMaterialSpecularKey(TimeValue t);
void ReadMaterialSelfIllum(TimeValue t, Interval *valid, float color[4]);
void StoreMaterialSelfIllumKey(TimeValue t, const float color[4]);
void ClearMaterialSelfIllumKey(TimeValue t);

// Fills the scratch list from a standard material (class (2, 0)); any other material leaves it empty.
void SampleMaterialParameters(MaterialRecord *record, TimeValue start, TimeValue end);

// Samples the material over the clock's range and emits what it produced: 1 when there was at least
// one scratch record (a sequence made, mode 1, or a block written, mode 0), else 0. The scratch list
// is empty afterwards.
int32_t ExportMaterialTrack(MaterialRecord *record, int32_t mode, const KeyEmitTarget &target,
                            const SamplingClock &clock);
// The same over the host's range and the exporter's current preview group and output file.
int32_t ExportMaterialTrack(MaterialRecord *record, int32_t mode);
