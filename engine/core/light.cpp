// Omni and directional lights: creation, deletion, colour, intensity, attenuation and switches.
#include "kiro/light.h"
#include "core/camera_internal.h"
#include "core/light_internal.h"
#include "core/lit_mesh_registry.h"
#include "core/object_name.h"
#include "core/scene_internal.h"
#include "core/scene_listing.h"
#include "kiro/memory.h"
#include "kiro/scene.h"

namespace {

// Each counter supplies the number for the next light's name and advances only after a successful
// allocation. Deleting a light does not lower it, so numbers are not handed out again until the
// counter wraps.
int32_t omniCounter = 0;
int32_t directCounter = 0;

// These bits are ORed into the caller's flags, so a caller can add flags but cannot create a light
// without specular and diffuse. LightFlagOn is not named here; it comes from the caller or from
// SetLightStatus.
constexpr uint32_t kOmniCreationFlags = LightFlagSpecular | LightFlagDiffuse | LightTypeOmni;
constexpr uint32_t kDirectCreationFlags = LightFlagSpecular | LightFlagDiffuse | LightTypeDirect;
constexpr float kInverse255 = 0.003921569f;

// Copies four floats unscaled and unclamped, so the creation functions take colours on the stored
// scale, where 1.0 reads back as 255 through GetLightColor.
void CopyColor(Light *light, const float *color) {
    for (int i = 0; i < 4; ++i) light->color[i] = color[i];
}

// Negative values and NaN become 0, values above 1 become 1.
float ClampUnit(float value) {
    // The negated test catches NaN, for which every comparison is false; value <= 0.0f would let
    // it through to the return below.
    if (!(value > 0.0f)) return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

void SetFlag(Light *light, uint32_t flag, int32_t on) {
    if (on != 0) {
        light->flags |= flag;
    } else {
        light->flags &= ~flag;
    }
}

}  // namespace

extern "C" {

KIRO_API Light *CreateOmniLight(const Vector3 *position, const float *color, float intensity, float nearAttenuation,
                                float farAttenuation, uint32_t flags) {
    auto *light = static_cast<Light *>(AllocateMemory(sizeof(Light)));
    if (light == nullptr) return nullptr;
    light->node.type = NodeTypeLight;
    light->flags = flags | kOmniCreationFlags;
    light->position = *position;
    CopyColor(light, color);
    light->intensity = intensity;
    light->nearAttenuation = nearAttenuation;
    light->farAttenuation = farAttenuation;
    FormatObjectName(light->name, "Omni", omniCounter);
    // The sum is made in unsigned arithmetic because signed overflow is undefined; after INT32_MAX
    // the counter continues at INT32_MIN.
    omniCounter = static_cast<int32_t>(static_cast<uint32_t>(omniCounter) + 1u);
    return light;
}

KIRO_API Light *CreateDirectLight(const Vector3 *position, const Vector3 *target, const float *color, float intensity,
                                  uint32_t flags) {
    auto *light = static_cast<Light *>(AllocateMemory(sizeof(Light)));
    if (light == nullptr) return nullptr;
    light->node.type = NodeTypeLight;
    // The target is a node of its own, with its own parent and children, which is why DeleteLight
    // detaches two nodes.
    light->targetNode.type = NodeTypeLightTarget;
    light->flags = flags | kDirectCreationFlags;
    light->position = *position;
    light->target = *target;
    CopyColor(light, color);
    light->intensity = intensity;
    FormatObjectName(light->name, "Direct", directCounter);
    directCounter = static_cast<int32_t>(static_cast<uint32_t>(directCounter) + 1u);
    return light;
}

// The record is freed last, after scenes, mesh tables and both nodes' hierarchy links have let go
// of it. A null light is ignored.
KIRO_API void DeleteLight(Light *light) {
    if (light == nullptr) return;
    RemoveFromEveryListingScene(ListedKind::Light, light,
                                [light](Scene *scene) { RemoveLightFromScene(scene, light); });
    // Any mesh may hold the light, also one in no scene and outside the light's hierarchies: no table
    // that a mesh can be drawn from may keep the freed record.
    for (int32_t i = 0; i < GetLitMeshSlotCount(); ++i) {
        Mesh *mesh = GetLitMeshSlot(i);
        if (mesh == nullptr) continue;
        const int32_t slot = FindMeshLight(mesh, light);
        if (slot < 0) continue;
        // Moves the later entries down, including the null terminator at index
        // KIRO_MESH_MAX_LIGHTS: A, B, C, null without B becomes A, C, null. One removal is enough,
        // since StoreLight never enters a light twice.
        for (int32_t j = slot; j < KIRO_MESH_MAX_LIGHTS; ++j) mesh->lights[j] = mesh->lights[j + 1];
    }
    light->userObject = nullptr;
    light->targetUserObject = nullptr;
    // Children of either node are detached, not deleted, so they outlive the light.
    DetachAllNodeChildren(&light->node);
    DetachAllNodeChildren(&light->targetNode);
    if (light->node.parent != nullptr) DetachChildFromNode(light->node.parent, &light->node);
    if (light->targetNode.parent != nullptr) DetachChildFromNode(light->targetNode.parent, &light->targetNode);
    FreeMemory(light);
}

KIRO_API void SetLightColor(Light *light, float red, float green, float blue) {
    // Inputs run from 0 to 255: 51 is stored as about 0.2, 300 as 1 and -5 as 0.
    light->color[0] = ClampUnit(red * kInverse255);
    light->color[1] = ClampUnit(green * kInverse255);
    light->color[2] = ClampUnit(blue * kInverse255);
    light->color[3] = 0.0f;
}

KIRO_API void GetLightColor(Light *light, float *out) {
    for (int i = 0; i < 4; ++i) out[i] = light->color[i] * 255.0f;
}

KIRO_API void SetLightIntensity(Light *light, float intensity) { light->intensity = intensity; }
KIRO_API float GetLightIntensity(Light *light) { return light->intensity; }

KIRO_API void SetLightAttenuation(Light *light, float nearAttenuation, float farAttenuation) {
    light->nearAttenuation = nearAttenuation;
    light->farAttenuation = farAttenuation;
}
KIRO_API float GetLightNearAttenuation(Light *light) { return light->nearAttenuation; }
KIRO_API float GetLightFarAttenuation(Light *light) { return light->farAttenuation; }

// All four switches are written on every call, so a caller changing one must pass the current
// state of the others.
KIRO_API void SetLightStatus(Light *light, int32_t on, int32_t attenuation, int32_t diffuse, int32_t specular) {
    SetFlag(light, LightFlagOn, on);
    SetFlag(light, LightFlagAttenuation, attenuation);
    SetFlag(light, LightFlagDiffuse, diffuse);
    SetFlag(light, LightFlagSpecular, specular);
}

// Zero selects the light's position and any other value its target, unlike the user object
// functions, where only 1 selects the target.
KIRO_API void SetLightPosition(Light *light, const Vector3 *position, int32_t which) {
    if (which == 0) {
        light->position = *position;
    } else {
        light->target = *position;
    }
}

KIRO_API void GetLightPosition(Light *light, Vector3 *out, int32_t which) {
    *out = which == 0 ? light->position : light->target;
}

KIRO_API char *SetLightName(Light *light, const char *name) { return StoreObjectName(light->name, name); }

// Stores just the pointer; DeleteLight clears it without freeing the object.
KIRO_API void SetLightQvObject(Light *light, QvObject *object, int32_t which) {
    if (which == 1) {
        light->targetUserObject = object;
    } else {
        light->userObject = object;
    }
}

KIRO_API QvObject *GetLightQvObject(Light *light, int32_t which) {
    return which == 1 ? light->targetUserObject : light->userObject;
}

}  // extern "C"
