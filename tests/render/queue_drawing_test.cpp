// The order in which the render routines hand queued entries to the drawing, and the slot each uses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kiro/scene.h"
#include "kiro/sort.h"
#include "raster/draw_mode_table.h"
#include "render/scene_pass/queue_order.h"

namespace {

// Checks which queue entries the two visiting functions pass to their callback, and in what order.
// The callback appends each entry's index and depth flag to the file-level vectors, which the
// tests compare with expected lists. The fixture points a scene at its own order array and queue,
// and the sorter fills that order array before a sorted visit. A last test checks how a flag word
// becomes a draw mode slot.
std::vector<int32_t> positions;
std::vector<bool> depthModes;
const RenderQueueEntry *queueBase = nullptr;

void RecordEntry(const RenderQueueEntry *entry, bool depthBuffered) {
    // Pointer subtraction gives the index, so queueBase must point at the queue being visited.
    positions.push_back(static_cast<int32_t>(entry - queueBase));
    depthModes.push_back(depthBuffered);
}

// A scene record whose polygon buffer holds an order array and a queue of ten entries.
struct QueueFixture : ::testing::Test {
    static constexpr int32_t kCapacity = 10;
    uint32_t order[kCapacity]{};
    RenderQueueEntry queue[kCapacity]{};
    Scene scene{};

    void SetUp() override {
        // The vectors outlive each fixture, so results of an earlier test would otherwise remain.
        positions.clear();
        depthModes.clear();
        queueBase = queue;
        scene.polygonBuffer = order;
        scene.queueStart = queue;
        scene.totalPolygonCount = kCapacity;
        InitRadixSort();
    }
    void TearDown() override { ReleaseRadixSort(); }
};

TEST_F(QueueFixture, DepthSortedDrawsTheFarthestEntryFirst) {
    queue[0].depthKey = 5.0f;
    queue[1].depthKey = 1.0f;
    queue[2].depthKey = 9.0f;
    scene.queuedPolygonCount = 3;
    RadixQueueSorter(3, queue, order);
    // Keys 5, 1, 9 sort in ascending order to indices 1, 0, 2; the visit reads them from the end,
    // giving 2, 0, 1.
    EXPECT_EQ(order[0], 1u);
    EXPECT_EQ(order[1], 0u);
    EXPECT_EQ(order[2], 2u);
    VisitDepthSortedQueue(&scene, RecordEntry);
    EXPECT_EQ(positions, (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(depthModes, (std::vector<bool>{false, false, false}));
}

TEST_F(QueueFixture, DepthSortedWithNothingQueuedDrawsNothing) {
    scene.queuedPolygonCount = 0;
    VisitDepthSortedQueue(&scene, RecordEntry);
    EXPECT_TRUE(positions.empty());
}

TEST_F(QueueFixture, DepthBufferedDrawsOpaqueEntriesInStorageOrderThenSortedOnesFarFirst) {
    VisitDepthBufferedQueue(&scene, 3, 0, RecordEntry);
    // Opaque entries occupy the tail of the queue: three of ten start at index 10 - 3 = 7.
    EXPECT_EQ(positions, (std::vector<int32_t>{7, 8, 9}));

    positions.clear();
    queue[0].depthKey = 4.0f;
    queue[1].depthKey = 8.0f;
    RadixQueueSorter(2, queue, order);
    VisitDepthBufferedQueue(&scene, 3, 2, RecordEntry);
    EXPECT_EQ(positions, (std::vector<int32_t>{7, 8, 9, 1, 0}));
    // depthModes was not cleared between the visits, so this covers both, eight flags in total.
    for (bool depth : depthModes) EXPECT_TRUE(depth);
}

TEST_F(QueueFixture, CountsOfZeroOrLessAndBeyondTheQueue) {
    VisitDepthBufferedQueue(&scene, 0, 0, RecordEntry);
    VisitDepthBufferedQueue(&scene, -4, -1, RecordEntry);
    EXPECT_TRUE(positions.empty());
    for (int32_t i = 0; i < kCapacity; ++i) order[i] = static_cast<uint32_t>(i);
    VisitDepthBufferedQueue(&scene, 25, 0, RecordEntry);  // limited to the ten entries there are
    // The count is cut to ten before the start is worked out, so the visit begins at index 0.
    EXPECT_EQ(positions.size(), 10u);
    EXPECT_EQ(positions.front(), 0);
    scene.queuedPolygonCount = 99;
    positions.clear();
    VisitDepthSortedQueue(&scene, RecordEntry);
    EXPECT_EQ(positions.size(), 10u);
}

TEST(QueueEntrySlot, EvenSlotWithoutAndOddSlotWithTheDepthBuffer) {
    const uint32_t unlitSolid = 0x700000 | 1;
    EXPECT_STREQ(LookupDrawMode(unlitSolid, false).name, "DrawFlatTriangle");
    EXPECT_STREQ(LookupDrawMode(unlitSolid, true).name, "DrawFlatTriangleZ");
    // The slot arithmetic of the queue drawing: (f >> 19) & 0xFE and ((f & 0x7F00000) | 0x80000) >> 19.
    for (uint32_t f : {unlitSolid, 0x7F00007u, 0x300003u, 0x2700007u}) {
        // For 0x700001 the shift gives 14, which is 2 * 7; the mask drops bit 19 of the flags,
        // keeping the slot even.
        EXPECT_EQ((f >> 19) & 0xFE, 2 * ((f >> 20) & 0x7F));
        // Setting bit 19 before the shift makes the lowest slot bit 1, so the same flags give 15.
        EXPECT_EQ(((f & 0x7F00000) | 0x80000) >> 19, 2 * ((f >> 20) & 0x7F) + 1);
    }
}

}  // namespace
