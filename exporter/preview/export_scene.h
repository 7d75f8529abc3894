// The scene export driver: the whole recorded scene built for the preview (mode 1) or handed to the scene
// file (mode 0, files/scene_file.h); ExporterUtility::ExportScene is its entry.
#pragma once

#include <cstdint>

#include "engine_access.h"
#include "files/scene_file.h"

struct NodeRecord;

// The host's ambient and background colours at time 0 and its animation range; the ambient colour also
// goes into the context. Black and an empty range without a host.
SceneSettings ReadSceneSettings();

// The background word: 0x00RRGGBB of the rounded channels in true colour, else the 15-bit form.
uint32_t PackBackgroundColor(float red, float green, float blue, bool trueColor);

// Mode 1, the preview build (the steps after the common start). Always 1.
int32_t BuildPreviewScene(const SceneSettings &settings);

// Links the record's engine object under its host parent's (and a camera's or light's target under
// its target link's) when that record is a mesh or a dummy with an engine object. Other kinds: nothing.
void LinkPreviewHierarchy(NodeRecord *record);
