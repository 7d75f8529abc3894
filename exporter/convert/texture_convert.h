// Textures: every recorded bitmap map as an engine image in the slots of the preview materials that
// use it (mode 1), or as a TEX chunk that embeds the image file or names it (mode 0).
#pragma once

#include <cstdint>

#include "engine_access.h"

struct TextureRecord;

// Exports every ticked texture of theExporterUtility's table; each one handled counts as a chunk with
// HDR_TEXTURE. Always 1.
int32_t ExportTextures(int32_t mode);

// One texture at position index of the table. Mode 1 always gives 1 (a map whose image cannot be
// loaded leaves the record without one); mode 0 gives 1 when a chunk was written, 0 for a map without
// file name or host image.
int32_t ExportTexture(TextureRecord *record, int32_t index, int32_t mode);

// A new image of the record's image's size whose texels are colour where mask is not 0 and
// TexelColorKey where it is. width and height must be the size of both pixel arrays. Null when memory
// is short or the record has no image.
Texture *CreateColorKeyedTexture(TextureRecord *record, const uint32_t *color, const uint32_t *mask, int32_t width,
                                 int32_t height);
