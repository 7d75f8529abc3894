// Calls from the preview into the Materials page, which owns the material quadrants' contents.
#pragma once

#include <cstdint>

// The quadrant (0 to 3) that shows the selected material, -1 when none does.
int32_t SelectedMaterialView();
// Puts the page's materials on the four quadrants' sample meshes.
void FillMaterialViews();
