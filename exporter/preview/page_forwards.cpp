// The Materials page's side of the material preview, in the form the preview needs before the page grows.
#include "plugin/export_context.h"
#include "plugin/exporter_utility.h"
#include "preview/page_forwards.h"

// The selected material's quadrant, found by the record's own engine material.
int32_t SelectedMaterialView() {
    ExportContext *context = theExportContext;
    const MaterialRecord *selected = context->selectedMaterial;
    if (selected == nullptr || selected->engineMaterial == nullptr) return -1;
    for (int32_t i = 0; i < 4; ++i) {
        EngineMesh *sample = context->materialViews[i].sample;
        if (sample != nullptr && sample->polygonCount > 0 && GetMaterial(sample, 0) == selected->engineMaterial) return i;
    }
    return -1;
}

// The first four recorded materials on the four quadrants, in table order.
void FillMaterialViews() {
    ExportContext *context = theExportContext;
    const int count = theExporterUtility.GetMaterialCount();
    for (int i = 0; i < 4 && i < count; ++i) {
        EngineMesh *sample = context->materialViews[i].sample;
        MaterialRecord *record = theExporterUtility.GetMaterialRecordAt(i);
        if (sample != nullptr && record != nullptr && record->engineMaterial != nullptr)
            SetMaterial(sample, record->engineMaterial, 2, 1);
    }
}
