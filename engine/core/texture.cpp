// Texture slots of materials, and the checker image the engine can make itself.
#include <climits>
#include <cstddef>

#include "core/material_internal.h"
#include "core/power_of_two.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"

namespace {

constexpr uint32_t kSlotCount = 3;
constexpr uint32_t kSlotFlagBits = MeshTextureSlot0 | MeshTextureSlot1 | MeshTextureSlot2;

// Relies on the slot flags being consecutive bits, slot 0 lowest, so that shifting the first flag
// reaches the others.
uint32_t SlotFlag(uint32_t slot) { return static_cast<uint32_t>(MeshTextureSlot0) << slot; }

// Frees both the pixels and the Texture record, but only for a slot that owns them. The slot's
// pointers are left dangling, so the caller must clear or overwrite them straight afterwards.
void ReleaseSlotContents(TextureSlot *slot) {
    if ((slot->mode & TextureSlotOwned) == 0) return;
    FreeMemory(slot->pixels);
    FreeMemory(slot->texture);
}

void ClearSlot(TextureSlot *slot) {
    slot->mode = 0;
    slot->pixels = nullptr;
    slot->width = 0;
    slot->height = 0;
    slot->row = 0;
    slot->texture = nullptr;
}

// The sign test comes first because the cast would turn -2147483648 into 0x80000000, which has a
// single bit set.
bool IsPowerOfTwoSize(int32_t value) { return value > 0 && IsPowerOfTwo(static_cast<uint32_t>(value)) != 0; }

}  // namespace

// Shared by binding and unbinding: a null texture releases what the slot owned and empties it. The
// material's flags are not touched here, so callers keep them in step.
TextureSlot *BindTextureSlot(Material *material, uint32_t slotIndex, Texture *texture, uint32_t mode) {
    TextureSlot *slot = &material->slots[slotIndex];
    // Binding the slot's own Texture again must not free the pixels it is about to read.
    if (slot->texture != texture) ReleaseSlotContents(slot);
    if (texture == nullptr) {
        ClearSlot(slot);
        return slot;
    }
    slot->pixels = texture->pixels;
    slot->width = texture->width;
    slot->height = texture->height;
    slot->texture = texture;
    // Wrapping addresses texels by shifting the row number, which needs a power-of-two row length. A
    // padded pitch is used as that row length when it is one; otherwise the texture does not wrap.
    const int32_t rowTexels = texture->pitch != 0 ? texture->pitch / 4 : texture->width;
    // The size tests cover width, height and row length, since a padded row can differ from the
    // width: width 200 with a pitch of 1024 has a 256-texel row but still fails.
    if (IsPowerOfTwoSize(texture->width) && IsPowerOfTwoSize(texture->height) && IsPowerOfTwoSize(rowTexels) &&
        texture->pitch % 4 == 0) {
        // The meaning of row depends on the mode bit set beside it: a shift count here (256 texels
        // give 8), a plain texel count in the other branch (a pitch of 800 gives 200). Readers
        // must test TextureSlotPowerOfTwo before using it.
        slot->row = GetPowerOfTwoExponent(rowTexels);
        slot->mode = mode | TextureSlotPowerOfTwo;
    } else {
        slot->row = texture->pitch / 4;
        slot->mode = mode;
    }
    return slot;
}

// Borrowed slots are skipped and keep their binding. Clearing each owned slot also drops its
// ownership bit, so a second call frees nothing twice. The material's slot flags stay as they
// were.
void ReleaseOwnedTextureSlots(Material *material) {
    for (TextureSlot &slot : material->slots) {
        if ((slot.mode & TextureSlotOwned) == 0) continue;
        ReleaseSlotContents(&slot);
        ClearSlot(&slot);
    }
}

extern "C" {

KIRO_API TextureSlot *SetMaterialTexture(Material *material, uint32_t slot, Texture *texture, int32_t mode) {
    if (slot >= kSlotCount) return nullptr;
    // The caller's mode is masked first, so bits outside TextureSlotCallerBits cannot reach the
    // slot from here.
    TextureSlot *bound = BindTextureSlot(material, slot, texture, static_cast<uint32_t>(mode) & TextureSlotCallerBits);
    if (texture != nullptr) {
        material->flags |= SlotFlag(slot);
    } else {
        material->flags &= ~SlotFlag(slot);
    }
    return bound;
}

KIRO_API TextureSlot *GetMaterialTexture(Material *material, uint32_t slot) {
    return slot < kSlotCount ? &material->slots[slot] : nullptr;
}

// Accepts only 16 or 32 and silently ignores other values. Bits outside TextureSlotModeMask
// survive the change.
KIRO_API void SetMaterialTextureMode(Material *material, uint32_t slot, uint32_t mode) {
    if (slot >= kSlotCount || (mode != 16 && mode != 32)) return;
    TextureSlot &target = material->slots[slot];
    target.mode = (target.mode & ~static_cast<uint32_t>(TextureSlotModeMask)) | mode;
}

KIRO_API uint32_t GetMaterialTextureMode(Material *material, uint32_t slot) {
    return slot < kSlotCount ? material->slots[slot].mode & TextureSlotModeMask : 0u;
}

// Works only when exactly one slot is flagged and it holds this texture. With no slot or several
// flagged, or another texture bound, nothing changes and the result is null.
KIRO_API TextureSlot *RemoveTextureFromMaterial(Texture *texture, Material *material) {
    const uint32_t bound = material->flags & kSlotFlagBits;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        if (bound != SlotFlag(slot)) continue;  // exactly this one slot bound
        if (material->slots[slot].texture != texture) return nullptr;
        material->flags &= ~SlotFlag(slot);
        return BindTextureSlot(material, slot, nullptr, 0);
    }
    return nullptr;
}

// Works on the mesh's default material, where any nonzero which selects slot 1.
KIRO_API TextureSlot *SetTexture(Mesh *mesh, Texture *texture, int32_t which) {
    Material *material = &mesh->defaultMaterial;
    const uint32_t slotIndex = which == 0 ? 0u : 1u;
    TextureSlot *slot = &material->slots[slotIndex];
    // All texture flags go first, so at most the chosen slot is flagged afterwards; a null texture
    // leaves none. The other slots keep their contents.
    material->flags &= ~static_cast<uint32_t>(MeshTextureMask);
    if (slot->texture != texture) ReleaseSlotContents(slot);  // nothing the slot owned is leaked
    if (texture == nullptr) {
        ClearSlot(slot);
        return slot;
    }
    material->flags |= SlotFlag(slotIndex);
    slot->mode = TextureSlotSourceBound;
    slot->pixels = texture->pixels;
    slot->width = texture->width;
    slot->height = texture->height;
    // Row is always a texel count here, because this path never sets the power-of-two bit.
    slot->row = texture->pitch / 4;
    slot->texture = texture;
    return slot;
}

KIRO_API Texture *CreateCheckerTexture(int32_t width, int32_t height, int32_t squares, uint32_t colorA,
                                       uint32_t colorB) {
    if (width < 1 || height < 1 || squares < 1) return nullptr;
    const uint64_t texels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // The product is taken in 64 bits so it cannot wrap before the check. The byte count must fit
    // the allocator's 32-bit size, and the pitch, width * 4, must fit a signed 32-bit field.
    if (texels * sizeof(uint32_t) > UINT32_MAX || static_cast<uint64_t>(width) * 4u > INT32_MAX) return nullptr;
    auto *pixels = static_cast<uint32_t *>(AllocateMemory(static_cast<uint32_t>(texels * sizeof(uint32_t))));
    if (pixels == nullptr) return nullptr;
    auto *texture = static_cast<Texture *>(AllocateMemory(sizeof(Texture)));
    if (texture == nullptr) {
        FreeMemory(pixels);
        return nullptr;
    }
    texture->pixels = pixels;
    texture->imageWidth = texture->width = width;
    texture->imageHeight = texture->height = height;
    texture->pitch = width * 4;

    // Integer division leaves any remainder as an extra, narrower square: width 10 with 3 squares
    // gives boundaries at 3, 6 and 9, so the last column stands alone.
    const int32_t squareWidth = width / squares;
    const int32_t squareHeight = height / squares;
    // Row 0 is itself a boundary, so the parity flips to 0 before use and the first column gets
    // parity 1. The top left square is therefore colorB; an 8 by 8 image with 2 squares starts
    // with four texels of colorB, then four of colorA, and swaps them from row 4.
    int32_t rowParity = 1;
    int32_t rowBoundary = 0;
    for (int32_t y = 0; y < height; ++y) {
        if (y == rowBoundary) {
            rowParity ^= 1;
            rowBoundary += squareHeight;
        }
        int32_t columnParity = rowParity ^ 1;
        int32_t columnBoundary = squareWidth;
        uint32_t *row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            if (x == columnBoundary) {
                columnParity ^= 1;
                columnBoundary += squareWidth;
            }
            row[x] = columnParity == 1 ? colorB : colorA;
        }
    }
    return texture;
}
}
