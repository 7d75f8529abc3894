// Texel source of the textured set-ups: the slot's own pixels, or for a source-bound slot the bound
// Texture's pixels at this moment, from its first texel.
#include "raster/texture_binding.h"

namespace {

int32_t Smaller(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

bool BindSourceBoundTexels(const TextureSlot *slot, bool &wraps) {
    if (slot == nullptr) return false;
    wraps = (slot->mode & TextureSlotPowerOfTwo) != 0;
    TrueColorPixel *texels = slot->pixels;
    int32_t width = slot->width;
    int32_t height = slot->height;
    int32_t row = slot->row;
    if (wraps && (row < 0 || row > 30)) return false;
    if ((slot->mode & TextureSlotSourceBound) != 0) {
        const Texture *texture = slot->texture;
        if (texture == nullptr || texture->pixels == nullptr || texture->firstTexelOffset < 0) return false;
        texels = texture->pixels + texture->firstTexelOffset / 4;
        // The Texture may have been given smaller pixels since it was bound. The slot's size and row
        // would then address beyond them: draw clamped to what the Texture holds now instead.
        const int32_t rowLength = wraps ? (int32_t{1} << row) : row;
        const int32_t pitchTexels = texture->pitch / 4;
        if (texture->width < width || texture->height < height || pitchTexels < rowLength) {
            wraps = false;
            row = Smaller(rowLength, pitchTexels);
            width = Smaller(Smaller(width, texture->width), row);
            height = Smaller(height, texture->height);
        }
    }
    return StoreTexelSource(texels, width, height, row, wraps);
}
