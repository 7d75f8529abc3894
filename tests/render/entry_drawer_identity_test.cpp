// The queue drawer's remembered triangle function against the draw-mode table's lookup per entry, over
// runs of equal and random flags in both modes, flags 0 (the drawer's starting pair) included.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kiro/mesh.h"
#include "raster/draw_mode_table.h"
#include "render/scene_pass/entry_drawer.h"

namespace {

struct Received {
    const RenderQueueEntry *entry;
    TriangleEntry function;
};

struct Recorder {
    std::vector<Received> *received;
    void operator()(const RenderQueueEntry *entry, TriangleEntry function) const {
        received->push_back({entry, function});
    }
};

// Flags that reach every block and slot: shade modes with and without the separate specular, every
// render and texture kind (the fourth texture bit's slots beyond the block), random words.
uint32_t AnyFlags(std::mt19937 &random) {
    std::uniform_int_distribution<uint32_t> word(0, 0xFFFFFFFFu), pick(0, 3);
    switch (pick(random)) {
    case 0: return 0u;
    case 1: return word(random) & (MeshShadeMask | MeshRenderMask | MeshTextureMask);
    case 2: return (word(random) & (MeshShadeMask | MeshTextureMask)) | MeshRenderSolid | 0x20000u;
    default: return word(random);
    }
}

TEST(EntryDrawerIdentity, EveryEntryGetsTheFunctionItsFlagsLookUp) {
    std::mt19937 random(32);
    std::uniform_int_distribution<int> runLength(1, 6);
    for (int trial = 0; trial < 400; ++trial) {
        const bool depthBuffered = trial % 2 == 1;
        // Runs of equal flags, as a mesh queues them, between changes.
        std::vector<RenderQueueEntry> queue(200);
        for (size_t i = 0; i < queue.size();) {
            const uint32_t flags = AnyFlags(random);
            for (int n = runLength(random); n > 0 && i < queue.size(); --n) queue[i++].flags = flags;
        }
        std::vector<Received> received;
        EntryDrawer<Recorder> drawer(Recorder{&received}, depthBuffered);
        for (const RenderQueueEntry &entry : queue) drawer(&entry, depthBuffered);
        ASSERT_EQ(received.size(), queue.size());
        for (size_t i = 0; i < queue.size(); ++i) {
            EXPECT_EQ(received[i].entry, &queue[i]) << "trial " << trial << " entry " << i;
            EXPECT_EQ(received[i].function, LookupDrawMode(queue[i].flags, depthBuffered).draw)
                << "trial " << trial << " entry " << i << " flags " << std::hex << queue[i].flags;
        }
    }
}

}  // namespace
