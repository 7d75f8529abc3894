// Material records: creation, deletion and the colour, shininess, alpha and mode settings.
#include <cstring>

#include "core/material_internal.h"
#include "core/object_name.h"
#include "core/scene_internal.h"
#include "core/scene_listing.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"
#include "kiro/scene.h"

namespace {

// The value is used up only once an allocation has succeeded, so numbers are not reused when a
// material is deleted.
int32_t materialNameCounter = 0;  // never reset while the library is loaded

// The first test is negated because NaN fails every comparison: written as value < 0 it would let
// NaN pass both checks and reach the colour. 300 gives 255 and -5 gives 0.
float ClampColorComponent(float value) {
    if (!(value >= 0.0f)) return 0.0f;  // negative or not a number
    if (value > 255.0f) return 255.0f;
    return value;
}

// The result points into the record itself, so the setter writes through it and the getter hands
// it out. An unknown selector gives null.
float *SelectColor(Material *material, uint32_t which) {
    switch (which) {
    case MaterialColorAmbient: return material->ambient;
    case MaterialColorDiffuse: return material->diffuse;
    case MaterialColorEmissive: return material->emissive;
    case MaterialColorSpecular: return material->specular;
    default: return nullptr;
    }
}

}  // namespace

extern "C" {

// The template is copied whole, including its user object and its texture pointers. Because the
// copy never owns those textures, they stay usable only as long as the template keeps them.
KIRO_API Material *CreateMaterial(const Material *templ) {
    auto *material = static_cast<Material *>(AllocateMemory(sizeof(Material)));
    if (material == nullptr) return nullptr;
    if (templ != nullptr) {
        *material = *templ;
        // Textures that the template's slots own stay the template's: one owner frees them.
        for (TextureSlot &slot : material->slots) slot.mode &= ~static_cast<uint32_t>(TextureSlotOwned);
    }
    // Naming has to follow the template copy, which would otherwise overwrite the new name with
    // the template's.
    FormatObjectName(material->name, "Material", materialNameCounter++);
    return material;
}

KIRO_API void DeleteMaterial(Material *material) {
    if (material == nullptr) return;
    // No scene may keep listing a freed material.
    RemoveFromEveryListingScene(ListedKind::Material, material,
                                [material](Scene *scene) { RemoveMaterialFromScene(scene, material); });
    // The slots lie inside the record, so what they own must be released before the record is.
    ReleaseOwnedTextureSlots(material);
    FreeMemory(material);
}

KIRO_API void SetMaterialQvObject(Material *material, QvObject *object) { material->userObject = object; }
KIRO_API QvObject *GetMaterialQvObject(Material *material) { return material->userObject; }

// An unknown selector changes nothing. The fourth component is set to 255 on every call: (300, -5,
// 128) is stored as 255, 0, 128, 255.
KIRO_API void SetMaterialColor(Material *material, uint32_t which, float red, float green, float blue) {
    float *color = SelectColor(material, which);
    if (color == nullptr) return;
    color[0] = ClampColorComponent(red);
    color[1] = ClampColorComponent(green);
    color[2] = ClampColorComponent(blue);
    color[3] = 255.0f;
}

// The caller gets the live array, not a copy, so values written through it skip the clamping in
// SetMaterialColor. Null for an unknown selector.
KIRO_API float *GetMaterialColor(Material *material, uint32_t which) { return SelectColor(material, which); }

KIRO_API void SetMaterialColorOp(Material *material, uint32_t color, int32_t on) {
    if (on != 0) {
        material->flags |= MaterialFlagColorOp;
    } else {
        material->flags &= ~static_cast<uint32_t>(MaterialFlagColorOp);
    }
    // Stored when switching off too, so the earlier colour is not kept.
    material->colorOpColor = color;
}

// A nonzero value is stored unclamped and raises the specular flag whatever the specular level is.
KIRO_API void SetMaterialShininess(Material *material, float shininess) {
    if (shininess == 0.0f) {  // either sign: the highlight goes off, the old shininess is kept
        material->flags &= ~static_cast<uint32_t>(MaterialFlagSpecular);
        return;
    }
    material->shininess = shininess;
    material->flags |= MaterialFlagSpecular;
}

KIRO_API float GetMaterialShininess(Material *material) { return material->shininess; }

// Zero only drops the flag and keeps the stored level. A nonzero level raises the flag if the
// stored shininess is nonzero, even after SetMaterialShininess(0): with 20 stored, that call
// leaves 20 in place, so a later level of 0.5 turns the highlight on again.
KIRO_API void SetMaterialSpecularLevel(Material *material, float level) {
    if (level == 0.0f) {
        material->flags &= ~static_cast<uint32_t>(MaterialFlagSpecular);
        return;
    }
    material->specularLevel = level;
    if (material->shininess != 0.0f) material->flags |= MaterialFlagSpecular;
}

KIRO_API float GetMaterialSpecularLevel(Material *material) { return material->specularLevel; }

// Clamping comes before the narrowing to 16 bits, which would turn -1 into 65535.
KIRO_API void SetMaterialAlphaLevel(Material *material, int32_t level) {
    material->alphaLevel = static_cast<uint16_t>(level < 0 ? 0 : (level > 255 ? 255 : level));
}

KIRO_API int32_t GetMaterialAlphaLevel(Material *material) { return material->alphaLevel; }

// The bound relies on AlphaModeSub being the highest accepted value; a mode added above it would
// be stored as AlphaModeNone until the test changes.
KIRO_API void SetMaterialAlphaMode(Material *material, uint32_t mode) {
    material->alphaMode = static_cast<uint16_t>(mode <= AlphaModeSub ? mode : static_cast<uint32_t>(AlphaModeNone));
}

KIRO_API uint32_t GetMaterialAlphaMode(Material *material) { return material->alphaMode; }

// The two parts behave differently: the antialiased-wire bit is replaced on every call, while the
// render mode is replaced only if the argument names one. Passing 0 therefore clears the wire bit
// and keeps the mode.
KIRO_API void SetMaterialRenderMode(Material *material, int32_t mode) {
    const uint32_t bits = static_cast<uint32_t>(mode);
    material->flags =
        (material->flags & ~static_cast<uint32_t>(MeshFlagAntialiasedWire)) | (bits & MeshFlagAntialiasedWire);
    if ((bits & MeshRenderModeMask) != 0) {
        material->flags = (material->flags & ~static_cast<uint32_t>(MeshRenderModeMask)) | (bits & MeshRenderModeMask);
    }
}

KIRO_API uint32_t GetMaterialRenderMode(Material *material) {
    return material->flags & (MeshRenderModeMask | MeshFlagAntialiasedWire);
}

// A value without shade bits is ignored, so the call cannot leave the material without a shade
// mode. Bits outside the mask are dropped and cannot disturb the other settings that share flags.
KIRO_API void SetMaterialShadeMode(Material *material, uint32_t mode) {
    if ((mode & MeshShadeMask) == 0) return;
    material->flags = (material->flags & ~static_cast<uint32_t>(MeshShadeMask)) | (mode & MeshShadeMask);
}

KIRO_API uint32_t GetMaterialShadeMode(Material *material) { return material->flags & MeshShadeMask; }

// Works as SetMaterialShadeMode does, on the cull bits.
KIRO_API void SetMaterialCullMode(Material *material, uint32_t mode) {
    if ((mode & MeshCullMask) == 0) return;
    material->flags = (material->flags & ~static_cast<uint32_t>(MeshCullMask)) | (mode & MeshCullMask);
}

KIRO_API uint32_t GetMaterialCullMode(Material *material) { return material->flags & MeshCullMask; }

KIRO_API char *SetMaterialName(Material *material, const char *name) { return StoreObjectName(material->name, name); }
}
