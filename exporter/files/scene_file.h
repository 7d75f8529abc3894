// The scene file's entry for the scene export driver, and what the scene file and the single-object files
// share: their header flags and the companion names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine_access.h"

// What both modes read from the host before they start, at the export time.
struct SceneSettings {
    Vector3 ambient;         // the ambient light colour, 0 to 1
    uint32_t background;     // the background colour packed as the context's colour depth asks
    int32_t animationStart;  // the animation range, in ticks
    int32_t animationEnd;
};

// Mode 0, the scene file: asks for the path and writes the .scn, its .Log and .Txt, then offers the
// publish wizard. 1 when written, 0 when the user cancelled or chose a name that a companion would
// write over (the user was told, nothing is written), -1 when the file could not be written (the user
// was told; an earlier file of that name is left as it was).
int32_t WriteSceneFile(const SceneSettings &settings);

// The base flags of .msh, .skn and .scn files: HDR_BASE, with HDR_TEXTURE_NAMES when textures are not
// inserted and HDR_DITHER when they are dithered (by the context's preferences).
uint32_t TexturedFileBaseFlags();

// path with its extension (the text after the last '.' of the file name) replaced by extension, or
// with "." and extension appended when the file name has none. False when it does not fit.
bool CompanionPath(const char *path, const char *extension, char *out, size_t size);

// The host scene's file name without its folder and without everything from its first '.'; shared
// buffer of the name routines.
const char *DefaultExportName();
