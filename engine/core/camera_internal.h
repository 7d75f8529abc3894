// Camera helpers shared with the scene pass and the skeleton pose (not exported).
#pragma once

#include "kiro/camera.h"

// Rebuilds the camera's direction and view matrix from its working eye and target and its roll.
void UpdateCameraViewMatrix(Camera *camera);

// The focal length in pixels for a picture of that half width and aspect factor (-1 for 4:3).
float ComputeCameraFocal(float halfWidth, float aspect, float fovDegrees);

// Detaches every child hung below node, so that none keeps a parent pointer into a record about to
// be freed. Used when a camera or light is deleted, for both its headers.
void DetachAllNodeChildren(NodeHeader *node);

// Told of every camera DeleteCamera is about to free, once it has left its scenes: a part of the
// engine that keeps a camera pointer beside the scenes (the renderer's current camera) lets it go.
// The core calls no renderer code itself; the renderer hands it this function. Null for none.
using CameraDeletionNotice = void (*)(const Camera *camera);
void SetCameraDeletionNotice(CameraDeletionNotice notice);
