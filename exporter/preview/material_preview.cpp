// The material preview: four quadrants over the checker, each a sample object lit by one omni light, and
// the choice of the materials they wear.
#include "preview/frame_buffer.h"
#include "preview/live_preview.h"
#include "preview/material_views.h"
#include "scene/records.h"
#include "state/export_context.h"
#include "state/exporter_utility.h"

namespace {

// The white frame around the quadrant of the selected material, drawn over the one-pixel border the
// quadrant's scissor leaves.
void DrawSelectionFrame(Viewport *viewport) {
    // The usual scissor would cut off the outermost pixels, where the frame lies, so it is opened
    // to the full 256 x 192 quadrant and narrowed again after the lines.
    SetViewportScissor(viewport, 0.0f, 256.0f, 0.0f, 192.0f);
    // The first corner is repeated at the end so that four lines from corner i to i + 1 close the
    // rectangle. 255 and 191 are the last column and row.
    const Vector3 corners[5] = {
        {0.0f, 0.0f, 1.0f}, {255.0f, 0.0f, 1.0f}, {255.0f, 191.0f, 1.0f}, {0.0f, 191.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) DrawLine2D(&corners[i], &corners[i + 1], 0xFFFFFF, viewport, 1, nullptr, 0);
    SetViewportScissor(viewport, 1.0f, 255.0f, 1.0f, 191.0f);
}

// A new white sample mesh of the shape.
EngineMesh *NewSample(int32_t shape) {
    const Vector3 scale = {1.0f, 1.0f, 1.0f};
    switch (shape) {
    case PREVIEW_SHAPE_SPHERE: return SphereCreate(200.0f, &scale, 16, 16, 0xFFFFFF);
    case PREVIEW_SHAPE_CYLINDER: return CylinderCreate(160.0f, 160.0f, 350.0f, &scale, 32, 0xFFFFFF);
    // A shape value outside the three constants also gives a box.
    default: return CubeCreate(350.0f, &scale, 0xFFFFFF);
    }
}

}  // namespace

void RenderMaterialPreviewFrame(ExportContext *context, uint32_t spinMask) {
    // The checker copy stands in for a clear: it overwrites the last frame's samples and selection
    // frame before the quadrants draw into the same pixels.
    CopyTextureToPreviewFrameBuffer(context->defaultFrameBuffer, context->backgroundTexture);
    const int32_t selected = SelectedMaterialView();
    const bool anyMaterial = theExporterUtility.GetMaterialCount() > 0;
    for (int i = 0; i < 4; ++i) {
        MaterialPreviewView &view = context->materialViews[i];
        if (anyMaterial && i == selected && view.viewport != nullptr) DrawSelectionFrame(view.viewport);
        // Bit i belongs to quadrant i: a mask of 5 turns quadrants 0 and 2 by one degree about
        // each axis per frame. The others keep their angles.
        if (spinMask & (1u << i)) {
            view.angles.x += 1.0f;
            view.angles.y += 1.0f;
            view.angles.z += 1.0f;
        }
        // The matrix is written even for a quadrant that is not turning, so a sample just replaced
        // by SetMaterialPreviewShape takes over the old pose.
        if (view.sample != nullptr)
            SetRotationFromAngles(&view.sample->animationMatrix, view.angles.x, view.angles.y, view.angles.z);
        if (view.scene != nullptr) DrawScene(view.scene);
    }
    BlitPreviewFrameBuffer(context->defaultFrameBuffer);
}

void SetMaterialPreviewShape(int32_t shape) {
    ExportContext *context = theExportContext;
    for (MaterialPreviewView &view : context->materialViews) {
        if (view.sample != nullptr) {
            // The light is detached first so that it keeps no link to the deleted mesh.
            RemoveLightFromMesh(view.light, view.sample);
            DeleteMesh(view.sample);
            view.sample = nullptr;
        }
        if (view.scene == nullptr) continue;
        EngineMesh *mesh = NewSample(shape);
        if (mesh == nullptr) continue;
        ActivateMesh(mesh);
        SetMeshRenderMode(mesh, 0x7F00000);
        SetMeshShadeMode(mesh, 7);
        // Until the assignment succeeds the mesh belongs to this function, which must delete it on
        // failure. The sample then stays null, and the other functions here skip it.
        if (AssignMeshToScene(view.scene, mesh, 0) == nullptr) {
            DeleteMesh(mesh);
            continue;
        }
        if (view.light != nullptr) AssignLightToMesh(view.light, mesh);
        view.sample = mesh;
    }
    // The new meshes do not have the old samples' materials, so the choice is applied again.
    FillMaterialViews();
}

MaterialViewChooser theMaterialViewChooser = {nullptr, nullptr};

int32_t SelectedMaterialView() {
    // Each member of the chooser is tested on its own, so one may be replaced while the other
    // keeps the table-order default.
    return theMaterialViewChooser.selectedView ? theMaterialViewChooser.selectedView()
                                               : SelectedMaterialViewInTableOrder();
}

void FillMaterialViews() {
    if (theMaterialViewChooser.fillViews) {
        theMaterialViewChooser.fillViews();
    } else {
        FillMaterialViewsInTableOrder();
    }
}

int32_t SelectedMaterialViewInTableOrder() {
    ExportContext *context = theExportContext;
    const MaterialRecord *selected = context ? context->selectedMaterial : nullptr;
    if (!selected || theExporterUtility.GetMaterialCount() == 0 || !selected->engineMaterial) return -1;
    for (int32_t i = 0; i < 4; ++i) {
        EngineMesh *sample = context->materialViews[i].sample;
        // Materials are compared by address, not by name, and the first match wins. The polygon
        // test comes first so that GetMaterial is not asked about an empty mesh.
        if (sample && sample->polygonCount > 0 && GetMaterial(sample, 0) == selected->engineMaterial) return i;
    }
    return -1;
}

void FillMaterialViewsInTableOrder() {
    if (!theExportContext) return;
    Material *materials[4];
    size_t count = 0;
    for (int i = 0; i < theExporterUtility.GetMaterialCount() && count < 4; ++i) {
        // Records without a usable material take no quadrant: if the first of three records is
        // unused, the second goes to quadrant 0 and the third to quadrant 1.
        if (Material *material = QuadrantMaterial(theExporterUtility.GetMaterialRecordAt(i)))
            materials[count++] = material;
    }
    FillQuadrants(materials, count);
}

Material *QuadrantMaterial(const MaterialRecord *record) {
    Scene *scene = theExportContext->mainScene;
    if (!record || !(record->flags & MAT_USED) || !scene) return nullptr;
    // The engine material's own name is preferred because the engine may hold a shortened form of
    // the record's name, which a search by the full name would miss.
    return SearchMaterialByName(scene, record->engineMaterial ? record->engineMaterial->name : record->name);
}

void FillQuadrants(Material *const *materials, size_t count) {
    for (size_t i = 0; i < 4; ++i) {
        EngineMesh *sample = theExportContext->materialViews[i].sample;
        if (!sample) continue;
        // Entries at or past count are not read, so the caller may leave them unset. With a count
        // of 2, quadrants 2 and 3 return to their default material, which also removes what an
        // earlier fill put there.
        SetMaterial(sample, i < count ? materials[i] : &sample->defaultMaterial, 2, 0);
    }
}
