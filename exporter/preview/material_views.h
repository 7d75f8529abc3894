// Which materials the four material-preview quadrants wear, and which quadrant frames the selected
// material. The Materials page chooses while it is open, from its tree; otherwise the preview takes the
// used materials in table order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine_access.h"

struct MaterialRecord;

// The quadrant (0 to 3) that shows the selected material, -1 when none does.
int32_t SelectedMaterialView();
// Puts the chosen materials on the four quadrants' sample meshes.
void FillMaterialViews();

// The choice of the page that lists the materials: the Materials page puts its own here when it opens and
// clears it when it closes. Null members: the preview's own choice below.
struct MaterialViewChooser {
    int32_t (*selectedView)();
    void (*fillViews)();
};
extern MaterialViewChooser theMaterialViewChooser;

// The preview's own choice: the used materials that the main scene holds, in table order; the selected
// material's quadrant is the one whose sample wears the record's engine material (-1 without a selected
// material, without materials or when no sample wears it).
int32_t SelectedMaterialViewInTableOrder();
void FillMaterialViewsInTableOrder();

// What a quadrant shows for a record: the main scene's material of the record's name when the record is
// used, else null.
Material *QuadrantMaterial(const MaterialRecord *record);
// Puts the first four of count materials on the quadrants in order; a quadrant beyond them wears its
// sample's own default material.
void FillQuadrants(Material *const *materials, size_t count);
