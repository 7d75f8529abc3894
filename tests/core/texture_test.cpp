// Texture slots and the checker image: binding rules, ownership, and which texels a slot addresses.
#include <gtest/gtest.h>

#include <vector>

#include "kiro/engine.h"

namespace {

// A client image whose texel (x, y) holds y * 1000 + x.
struct ClientTexture {
    Texture texture{};
    std::vector<uint32_t> texels;
    ClientTexture(int32_t width, int32_t height, int32_t pitchBytes) : texels(size_t(pitchBytes / 4) * height, 0xDEAD) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) texels[size_t(y) * (pitchBytes / 4) + x] = uint32_t(y * 1000 + x);
        }
        texture.pixels = texels.data();
        texture.imageWidth = texture.width = width;
        texture.imageHeight = texture.height = height;
        texture.pitch = pitchBytes;
    }
};

// The texel a slot addresses for texture coordinates (u, v), as the textured spans compute it.
uint32_t SampleSlot(const TextureSlot &slot, int32_t u, int32_t v) {
    if ((slot.mode & TextureSlotPowerOfTwo) != 0) {
        return slot.pixels[((v & (slot.height - 1)) << slot.row) + (u & (slot.width - 1))];
    }
    return slot.pixels[v * slot.row + u];
}

// A texture and its pixels from the engine's allocator, as a slot that owns them expects.
Texture *OwnedTexture(int32_t width, int32_t height) { return CreateCheckerTexture(width, height, 1, 0, 0); }

TEST(TextureSlots, PowerOfTwoSizesWrapWithAShift) {
    Material m{};
    ClientTexture wrapped(256, 128, 1024);
    TextureSlot *slot = SetMaterialTexture(&m, 0, &wrapped.texture, 0x31);
    ASSERT_EQ(slot, &m.slots[0]);
    EXPECT_EQ(slot->mode, 0x40000001u);  // only the caller's low four bits are kept
    EXPECT_EQ(slot->row, 8);
    EXPECT_EQ(slot->width, 256);
    EXPECT_EQ(slot->height, 128);
    EXPECT_EQ(slot->pixels, wrapped.texels.data());
    EXPECT_EQ(slot->texture, &wrapped.texture);
    EXPECT_EQ(m.flags, 0x800000u);

    ClientTexture plain(100, 64, 400);
    slot = SetMaterialTexture(&m, 2, &plain.texture, 0);
    EXPECT_EQ(slot->row, 100);
    EXPECT_EQ(slot->mode & TextureSlotPowerOfTwo, 0u);
    EXPECT_EQ(m.flags, 0x2800000u);
    SetMaterialTexture(&m, 0, nullptr, 0);
    EXPECT_EQ(m.flags, 0x2000000u);
    EXPECT_EQ(m.slots[0].texture, nullptr);
    EXPECT_EQ(m.slots[0].mode, 0u);
}

TEST(TextureSlots, EverySlotAddressesTheRightTexels) {
    struct Case {
        int32_t width, height, pitch;
    };
    const Case cases[] = {
        {64, 32, 256},   // tight
        {64, 32, 512},   // padded to a power of two
        {64, 32, 320},   // padded to another length
        {100, 60, 400},  // not a power of two
        {48, 16, 256},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message() << test.width << "x" << test.height << " pitch " << test.pitch);
        ClientTexture image(test.width, test.height, test.pitch);
        Material m{};
        const TextureSlot *slot = SetMaterialTexture(&m, 1, &image.texture, 0);
        for (int32_t v : {0, 1, test.height / 2, test.height - 1}) {
            for (int32_t u : {0, 1, test.width / 3, test.width - 1}) {
                EXPECT_EQ(SampleSlot(*slot, u, v), uint32_t(v * 1000 + u)) << u << ", " << v;
            }
        }
    }
}

TEST(TextureSlots, SlotsAboveTwoAreRefused) {
    Material m{};
    ClientTexture image(8, 8, 32);
    EXPECT_EQ(SetMaterialTexture(&m, 3, &image.texture, 0), nullptr);
    EXPECT_EQ(GetMaterialTexture(&m, 3), nullptr);
    EXPECT_EQ(m.flags, 0u);
    EXPECT_EQ(m.colorOpColor, 0u);
    EXPECT_EQ(GetMaterialTexture(&m, 2), &m.slots[2]);
}

TEST(TextureSlots, TextureModeIsSixteenOrThirtyTwo) {
    Material m{};
    SetMaterialTextureMode(&m, 1, 32);
    EXPECT_EQ(GetMaterialTextureMode(&m, 1), 32u);
    SetMaterialTextureMode(&m, 1, 16);
    EXPECT_EQ(GetMaterialTextureMode(&m, 1), 16u);
    SetMaterialTextureMode(&m, 1, 48);
    SetMaterialTextureMode(&m, 3, 32);
    EXPECT_EQ(GetMaterialTextureMode(&m, 1), 16u);
    EXPECT_EQ(GetMaterialTextureMode(&m, 3), 0u);
}

TEST(TextureSlots, RemovingATextureNeedsExactlyOneBoundSlotHoldingIt) {
    Material m{};
    ClientTexture first(8, 8, 32), second(8, 8, 32);
    SetMaterialTexture(&m, 0, &first.texture, 0);
    SetMaterialTexture(&m, 2, &second.texture, 0);
    EXPECT_EQ(RemoveTextureFromMaterial(&first.texture, &m), nullptr);  // two slots bound
    EXPECT_EQ(m.slots[0].texture, &first.texture);
    EXPECT_EQ(m.slots[2].texture, &second.texture);
    SetMaterialTexture(&m, 2, nullptr, 0);
    EXPECT_EQ(RemoveTextureFromMaterial(&second.texture, &m), nullptr);  // another texture
    EXPECT_EQ(RemoveTextureFromMaterial(&first.texture, &m), &m.slots[0]);
    EXPECT_EQ(m.slots[0].texture, nullptr);
    EXPECT_EQ(m.flags, 0u);
    EXPECT_EQ(RemoveTextureFromMaterial(&first.texture, &m), nullptr);
}

TEST(TextureSlots, OwningSlotsFreeWhatTheyHoldButNeverWhatTheyBindAgain) {
    Material *m = CreateMaterial(nullptr);
    Texture *owned = OwnedTexture(16, 16);
    SetMaterialTexture(m, 0, owned, TextureSlotOwned);
    SetMaterialTexture(m, 0, owned, TextureSlotOwned);  // the same Texture again: its pixels stay valid
    EXPECT_EQ(m->slots[0].pixels, owned->pixels);
    EXPECT_EQ(m->slots[0].pixels[15 * 16 + 15], 0u);
    Texture *next = OwnedTexture(4, 4);
    SetMaterialTexture(m, 0, next, TextureSlotOwned);  // frees the first one
    Material *copy = CreateMaterial(m);                // the template keeps the ownership
    EXPECT_EQ(copy->slots[0].mode & TextureSlotOwned, 0u);
    DeleteMaterial(copy);
    DeleteMaterial(m);  // frees the second one
}

TEST(TextureSlots, SetTextureBindsTheMeshMaterialToTheSource) {
    Mesh *mesh = CreateMesh(3, 1, 0);
    Material &material = mesh->defaultMaterial;
    material.flags |= 0x2000000;
    ClientTexture image(64, 64, 512);
    image.texture.firstTexelOffset = 8;
    TextureSlot *slot = SetTexture(mesh, &image.texture, 0);
    EXPECT_EQ(slot, &material.slots[0]);
    EXPECT_EQ(material.flags & 0x7800000u, 0x800000u);
    EXPECT_EQ(slot->mode, static_cast<uint32_t>(TextureSlotSourceBound));
    EXPECT_EQ(slot->row, 128);
    EXPECT_EQ(slot->texture, &image.texture);
    slot = SetTexture(mesh, &image.texture, 7);
    EXPECT_EQ(slot, &material.slots[1]);
    EXPECT_EQ(material.flags & 0x7800000u, 0x1000000u);

    // A slot that owned its texture does not leak it when SetTexture replaces it.
    SetMaterialTexture(&material, 0, OwnedTexture(8, 8), TextureSlotOwned);
    SetTexture(mesh, &image.texture, 0);
    EXPECT_EQ(material.slots[0].texture, &image.texture);
    // Owning slots of the default material go with the mesh.
    SetMaterialTexture(&material, 1, OwnedTexture(8, 8), TextureSlotOwned);
    DeleteMesh(mesh);
}

TEST(CheckerTexture, TopLeftSquareIsColorB) {
    const uint32_t a = 0xAA, b = 0xBB;
    Texture *texture = CreateCheckerTexture(4, 4, 2, a, b);
    ASSERT_NE(texture, nullptr);
    const uint32_t expected[16] = {b, b, a, a, b, b, a, a, a, a, b, b, a, a, b, b};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(texture->pixels[i], expected[i]) << i;
    EXPECT_EQ(texture->width, 4);
    EXPECT_EQ(texture->height, 4);
    EXPECT_EQ(texture->imageWidth, 4);
    EXPECT_EQ(texture->imageHeight, 4);
    EXPECT_EQ(texture->pitch, 16);
    EXPECT_EQ(texture->firstTexelOffset, 0);
    FreeMemory(texture->pixels);
    FreeMemory(texture);
}

TEST(CheckerTexture, UnevenSquaresAndRefusals) {
    Texture *texture = CreateCheckerTexture(5, 3, 2, 0, 1);  // squares of 2 x 1
    ASSERT_NE(texture, nullptr);
    const uint32_t expected[15] = {1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(texture->pixels[i], expected[i]) << i;
    FreeMemory(texture->pixels);
    FreeMemory(texture);

    Texture *tiny = CreateCheckerTexture(2, 2, 8, 0, 1);  // more squares than texels: no endless stepping
    ASSERT_NE(tiny, nullptr);
    FreeMemory(tiny->pixels);
    FreeMemory(tiny);

    EXPECT_EQ(CreateCheckerTexture(4, 4, 0, 0, 1), nullptr);  // no squares to divide by
    EXPECT_EQ(CreateCheckerTexture(4, 4, -2, 0, 1), nullptr);
    EXPECT_EQ(CreateCheckerTexture(0, 4, 1, 0, 1), nullptr);
    EXPECT_EQ(CreateCheckerTexture(4, -1, 1, 0, 1), nullptr);
    EXPECT_EQ(CreateCheckerTexture(65536, 65536, 1, 0, 1), nullptr);  // beyond the allocator's range
}

}  // namespace
