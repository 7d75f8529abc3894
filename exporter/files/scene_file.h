// What the scene file and the single-object files share: their header flags and the companion names.
#pragma once

#include <cstddef>
#include <cstdint>

// The base flags of .msh, .skn and .scn files: HDR_BASE, with HDR_TEXTURE_NAMES when textures are not
// inserted and HDR_DITHER when they are dithered (by the context's preferences).
uint32_t TexturedFileBaseFlags();

// path with its extension (the text after the last '.' of the file name) replaced by extension, or
// with "." and extension appended when the file name has none. False when it does not fit.
bool CompanionPath(const char *path, const char *extension, char *out, size_t size);

// The host scene's file name without its folder and without everything from its first '.'; shared
// buffer of the name routines.
const char *DefaultExportName();
