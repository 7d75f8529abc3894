// Target cameras: an engine camera with its marker mesh and sequences (mode 1, the preview) or a CAM
// chunk with its eye and target key blocks (mode 0, after the preview run of the same recording).
#pragma once

#include <cstdint>

#include <max.h>

#include "animation/key_track.h"
#include "scene/records.h"

// The log note of a sampled field of view.
extern const char kFovSampledNote[];

// Converts one camera record. 1 in both modes.
int32_t ExportCamera(NodeRecord *record, int32_t mode);
// Emits the eye (which 0) or target (which 1) track. 1 when the track exists and has keys, else 0.
int32_t ExportCameraKeys(KeyTrack *track, int32_t mode, int32_t which);

// Fill the eye track (the record's KEY_TRACK_NODE slot) from the camera's controllers.
void SampleCameraControllers(NodeRecord *record);
void CopyCameraRollKeys(NodeRecord *record, Control *controller);
void SampleCameraFov(NodeRecord *record, Control *controller);

// The marker mesh "CameraMeshPreview" for a camera dist away from its target with the given field of
// view (degrees), assigned to the main scene; null when it could not be made.
EngineMesh *BuildCameraMarker(float distance, float fovDegrees);
