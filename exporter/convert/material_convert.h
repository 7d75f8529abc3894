// Materials: every recorded host material as an engine material of the preview (mode 1) or as a MAT
// chunk of the file being written (mode 0), with the texture numbers of its bitmap maps.
#pragma once

#include <cstdint>

#include <max.h>

#include "engine_access.h"

struct MaterialRecord;

// The texture-slot kind of a material's sub-map: MAP_DIFFUSE, MAP_OPACITY, MAP_REFLECTION or 0.
// The standard material has them in its channels 1, 6 and 9; class (0, 0) has none; every other class
// gives its maps the diffuse kind.
uint32_t GetMapKind(Class_ID materialClass, int subMapIndex);

// Runs over the whole material table of theExporterUtility (see the algorithm beside the definition).
// In mode 0 each material written is appended to list when one is given. Always 1.
int32_t ExportMaterials(List *list, int32_t mode);

// One material: mode 1 builds its engine material in the main preview scene (0 when the engine cannot
// create it); mode 0 writes its MAT chunk into the context's output file. Otherwise 1.
int32_t ExportMaterial(MaterialRecord *record, int32_t mode);

// Preview: registers the material's bitmap maps and puts their texture numbers into the template's
// client word and the record's slots. Nothing in mode 0.
void CollectMaterialMaps(MaterialRecord *record, Material *templ, int32_t mode);
