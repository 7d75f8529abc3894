// Copying the values the keyframer wrote into the records onto the preview's engine objects.
#include "preview/live_preview.h"
#include "state/export_context.h"
#include "state/exporter_utility.h"
#include "state/preference_bits.h"

namespace {

// A marker's animation transform: at eye, turned as the look-at from eye to target (rotation transposed).
void PlaceMarker(EngineMesh *marker, const Vector3 &eye, const Vector3 *target) {
    Matrix3x4 &m = marker->animationMatrix;
    // With a null target the rotation entries keep whatever they last held, and only the position
    // below changes.
    if (target != nullptr) {
        // A separate matrix is needed because a transpose written over its own source would read
        // entries already replaced.
        Matrix3x4 look = {};
        CreateLookAtMatrix(&eye.x, &target->x, &look);
        // Only the 3 by 3 block is copied, so the look-at's own translation is dropped. For a pure
        // rotation the transpose is also the inverse.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m.m[r][c] = look.m[c][r];
    }
    // Column 3 holds the translation, the same layout SyncMesh writes.
    m.m[0][3] = eye.x;
    m.m[1][3] = eye.y;
    m.m[2][3] = eye.z;
}

// Serves meshes and dummies alike. Without a node sequence it returns before the visibility step
// too, so both the transform and the shown state stay as they were.
void SyncMesh(const NodeRecord *record, EngineMesh *mesh) {
    if (record->nodeSequence == nullptr) return;
    CreateMatrixFromQuaternion(&record->rotation, &mesh->animationMatrix, MatrixLayoutTransposed);
    // The position goes in after the rotation call, so it replaces whatever that call leaves in
    // column 3.
    mesh->animationMatrix.m[0][3] = record->position.x;
    mesh->animationMatrix.m[1][3] = record->position.y;
    mesh->animationMatrix.m[2][3] = record->position.z;
    // Only the exact value 1 hides the mesh; any other value shows it.
    if (record->hidden == 1) HideMesh(mesh);
    else ShowMesh(mesh);
}

// Eye and target are gated by separate sequences, so a camera with only a target track still has
// its target moved. Roll and field of view go with the eye's sequence. The marker is handled last,
// so that it reads the camera after these writes, and it is updated even when neither sequence
// exists.
void SyncCamera(const ExportContext *context, const NodeRecord *record, Camera *camera) {
    if (record->targetSequence != nullptr) SetCameraPosition(camera, &record->targetPosition, 1);
    if (record->nodeSequence != nullptr) {
        SetCameraPosition(camera, &record->position, 0);
        SetCameraRoll(camera, record->cameraRoll);
        SetCameraFov(camera, record->cameraFov);
    }
    EngineMesh *marker = record->previewMesh;
    if (marker == nullptr) return;
    // The marker of the active scene camera is hidden unless mouseCamera is set. With the
    // preference bit off, no camera marker shows.
    const bool shown = (context->preferences & PREF_SHOW_CAMERAS) &&
                       (context->mouseCamera || GetActiveSceneCamera(context->mainScene) != camera);
    ShowLockedMesh(marker, shown);
    if (!shown) return;
    // A parented node is read from its working position, an unparented one from the plain
    // position. Eye and target choose separately, since either may have a parent without the
    // other.
    const Vector3 eye = camera->node.parent != nullptr ? camera->eyeWorking : camera->eye;
    const Vector3 target = camera->targetNode.parent != nullptr ? camera->targetWorking : camera->target;
    PlaceMarker(marker, eye, &target);
}

void SyncLight(const ExportContext *context, const NodeRecord *record, Light *light) {
    if (record->targetSequence != nullptr) SetLightPosition(light, &record->targetPosition, 1);
    if (record->nodeSequence != nullptr) SetLightPosition(light, &record->position, 0);
    // Colour, intensity and attenuation are written on every pass, with no sequence needed, unlike
    // the two positions above.
    SetLightColor(light, record->lightColor[0], record->lightColor[1], record->lightColor[2]);
    SetLightIntensity(light, record->lightMultiplier);
    SetLightAttenuation(light, record->attenuationNear, record->attenuationFar);
    EngineMesh *marker = record->previewMesh;
    if (marker == nullptr) return;
    const bool shown = (context->preferences & PREF_SHOW_LIGHTS) && (light->flags & LightFlagOn);
    // The call comes before the early return so that a marker which should vanish is really
    // hidden. Its transform then goes stale until a pass that shows it places it again.
    ShowLockedMesh(marker, shown);
    if (!shown) return;
    const Vector3 eye = light->node.parent != nullptr ? light->positionWorking : light->position;
    // Only a direct light has its marker turned towards the target; other kinds pass null and keep
    // the marker's rotation.
    if ((light->flags & LightTypeDirect) != 0) {
        const Vector3 target = light->targetNode.parent != nullptr ? light->targetWorking : light->target;
        PlaceMarker(marker, eye, &target);
    } else {
        PlaceMarker(marker, eye, nullptr);
    }
}

void SyncMaterial(const MaterialRecord *record) {
    Material *material = record->engineMaterial;
    if (material == nullptr) return;
    SetMaterialColor(material, MaterialColorAmbient, record->ambient[0], record->ambient[1], record->ambient[2]);
    SetMaterialColor(material, MaterialColorDiffuse, record->diffuse[0], record->diffuse[1], record->diffuse[2]);
    SetMaterialColor(material, MaterialColorSpecular, record->specular[0], record->specular[1], record->specular[2]);
    SetMaterialColor(material, MaterialColorEmissive, record->selfIllumination[0], record->selfIllumination[1],
                     record->selfIllumination[2]);
    SetMaterialAlphaLevel(material, kiro_round_to_int(record->opacity));
    SetMaterialShininess(material, record->shininess);
    SetMaterialSpecularLevel(material, record->specularLevel);
    const uint32_t mode = GetMaterialAlphaMode(material);
    // Add and subtract modes are left alone; any other mode is replaced by blend or none. The test
    // uses the unrounded opacity, so 254.8 still selects blend, and only exactly 255 selects none.
    if (mode != AlphaModeAdd && mode != AlphaModeSub)
        SetMaterialAlphaMode(material, record->opacity != 255.0f ? AlphaModeBlend : AlphaModeNone);
}

}  // namespace

// Does nothing until the export context exists and is ready. Nodes are copied first, then the
// materials that have a sequence. Records without an engine object are skipped, so the helpers may
// use that pointer unchecked.
void SyncPreviewObjects() {
    ExportContext *context = theExportContext;
    if (context == nullptr || !context->ready) return;
    // The count is read again after each record.
    for (int i = 0; i < theExporterUtility.GetNodeCount(); ++i) {
        NodeRecord *record = theExporterUtility.GetNodeRecordAt(i);
        if (record == nullptr || record->engineObject == nullptr) continue;
        // engineObject carries no type of its own, so the masked kind alone decides the cast. A
        // record whose kind does not match its object would be written through the wrong type.
        switch (record->kindFlags & NODE_KIND_MASK) {
        case NODE_MESH:
        case NODE_DUMMY: SyncMesh(record, static_cast<EngineMesh *>(record->engineObject)); break;
        case NODE_CAMERA: SyncCamera(context, record, static_cast<Camera *>(record->engineObject)); break;
        case NODE_LIGHT: SyncLight(context, record, static_cast<Light *>(record->engineObject)); break;
        case NODE_ROOT_BONE:
        case NODE_BONE:
            if (record->nodeSequence != nullptr) {
                auto *bone = static_cast<Bone *>(record->engineObject);
                SetBoneOrientation(bone, &record->rotation, 2);
                SetBonePosition(bone, &record->position, 2);
            }
            break;
        default: break;
        }
    }
    for (int i = 0; i < theExporterUtility.GetMaterialCount(); ++i) {
        MaterialRecord *record = theExporterUtility.GetMaterialRecordAt(i);
        if (record != nullptr && record->sequence != nullptr) SyncMaterial(record);
    }
}
