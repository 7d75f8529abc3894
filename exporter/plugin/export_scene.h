// The scene export driver: the whole recorded scene built for the preview (mode 1) or written as a
// .scn file with its companions (mode 0); ExporterUtility::ExportScene is its entry.
#pragma once

#include <cstdint>

#include "engine_access.h"

struct NodeRecord;

// What both modes read from the host before they start, at the export time.
struct SceneSettings {
    Vector3 ambient;      // the ambient light colour, 0 to 1
    uint32_t background;  // the background colour packed as the context's colour depth asks
    int32_t animationStart;  // the animation range, in ticks
    int32_t animationEnd;
};

// The host's ambient and background colours at time 0 and its animation range; the ambient colour also
// goes into the context. Black and an empty range without a host.
SceneSettings ReadSceneSettings();

// The background word: 0x00RRGGBB of the rounded channels in true colour, else the 15-bit form.
uint32_t PackBackgroundColor(float red, float green, float blue, bool trueColor);

// Mode 1, the preview build (the steps after the common start). Always 1.
int32_t BuildPreviewScene(const SceneSettings &settings);

// Mode 0, the scene file: asks for the path and writes the .scn, its .Log and .Txt, then offers the
// publish wizard. 1 when written, 0 when the user cancelled, -1 when the file could not be written
// (the user was told; an earlier file of that name is left as it was).
int32_t WriteSceneFile(const SceneSettings &settings);

// Links the record's engine object under its host parent's (and a camera's or light's target under
// its target link's) when that record is a mesh or a dummy with an engine object. Other kinds: nothing.
void LinkPreviewHierarchy(NodeRecord *record);
