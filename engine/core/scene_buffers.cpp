// The buffers a scene keeps for the scene pass: the polygon buffer (order array, then one render-queue
// slot per polygon) and the per-node depth keys and order. Each is laid out for its count inside a
// block that may hold more: a block that is too small is replaced by one twice as large, and a new
// count that fits is laid out in place by rewriting only the entries between the old count and the
// new one, so that a scene assembled mesh by mesh costs time in proportion to its size, not to its
// square. Whatever the scene pass wrote since the last lay-out is undone by the next one, so at every
// lay-out the buffers read as a fresh zero-filled allocation laid out for the count would: identity
// orders, zero depth keys and an empty queue.
#include <algorithm>
#include <cstring>

#include "core/render_buffer.h"
#include "core/scene_internal.h"
#include "kiro/memory.h"
#include "kiro/sort.h"

namespace {

// The largest counts whose blocks a 32-bit allocation size can hold.
constexpr int64_t kMostPolygons = (UINT32_MAX - 8) / (sizeof(uint32_t) + sizeof(RenderQueueEntry));
constexpr int64_t kMostNodes = UINT32_MAX / sizeof(uint32_t);

void WriteIdentity(uint32_t *order, int64_t from, int64_t to) {
    for (int64_t i = from; i < to; ++i) order[i] = static_cast<uint32_t>(i);
}

// ---- polygon buffer ----

void SetPolygonBlock(Scene *scene, SceneBooks &books, uint32_t *block, int64_t capacity, int32_t length) {
    auto *bytes = reinterpret_cast<unsigned char *>(block);
    scene->polygonBuffer = block;
    scene->queueStart =
        bytes == nullptr ? nullptr : reinterpret_cast<RenderQueueEntry *>(bytes + RenderBufferOrderBytes(length));
    books.polygonCapacity = static_cast<int32_t>(capacity);
    books.polygonLength = length;
}

void DropPolygonBlock(Scene *scene, SceneBooks &books) {
    FreeMemory(scene->polygonBuffer);
    SetPolygonBlock(scene, books, nullptr, 0, 0);
}

// A zero-filled block for capacity polygons with the identity order of its first length; null when
// memory runs out.
uint32_t *NewPolygonBlock(int64_t capacity, int32_t length) {
    const size_t bytes = RenderBufferBytes(static_cast<size_t>(capacity));
    if (capacity > kMostPolygons || bytes > UINT32_MAX) return nullptr;
    auto *block = static_cast<uint32_t *>(AllocateMemory(static_cast<uint32_t>(bytes)));
    if (block != nullptr) ResetRadixSort(length, block);
    return block;
}

// The order back to the identity and the queue slots (with the padding before them) back to zero.
void UndoDrawnPolygons(Scene *scene, SceneBooks &books) {
    if (!books.polygonsDrawn) return;
    books.polygonsDrawn = false;
    if (scene->polygonBuffer == nullptr) return;
    const auto length = static_cast<size_t>(books.polygonLength);
    ResetRadixSort(books.polygonLength, scene->polygonBuffer);
    std::memset(scene->polygonBuffer + length, 0, RenderBufferBytes(length) - length * sizeof(uint32_t));
}

// False when memory for the buffer could not be had: the scene then has none.
bool LayOutPolygons(Scene *scene, int32_t total) {
    SceneBooks &books = BooksOf(scene);
    UndoDrawnPolygons(scene, books);
    books.framedLow = books.framedHigh = 0;  // every slot empty, in the old block as in any new one
    if (total <= 0) {
        DropPolygonBlock(scene, books);
        return total == 0;
    }
    if (total > books.polygonCapacity) {
        // Twice the block first; exactly what is needed when that much cannot be had.
        int64_t capacity = GrownCapacity(books.polygonCapacity, total, kMostPolygons);
        uint32_t *block = NewPolygonBlock(capacity, total);
        if (block == nullptr && capacity != total) {
            capacity = total;
            block = NewPolygonBlock(capacity, total);
        }
        FreeMemory(scene->polygonBuffer);
        SetPolygonBlock(scene, books, block, block == nullptr ? 0 : capacity, block == nullptr ? 0 : total);
        return block != nullptr;
    }
    if (static_cast<int64_t>(total) * 4 < books.polygonCapacity) {
        // Far fewer than the block holds: a smaller block gives the memory back, when it can be had.
        const int64_t capacity = static_cast<int64_t>(total) * 2;
        if (uint32_t *block = NewPolygonBlock(capacity, total)) {
            FreeMemory(scene->polygonBuffer);
            SetPolygonBlock(scene, books, block, capacity, total);
            return true;
        }
    }
    // In place. The queue after the order array was empty and the block zero beyond it, so only the
    // order entries between the two lengths change: new identity entries, or zeros where the queue
    // now begins.
    uint32_t *order = scene->polygonBuffer;
    const int32_t length = books.polygonLength;
    if (total > length) {
        WriteIdentity(order, length, total);
    } else {
        const size_t freed = RenderBufferOrderBytes(static_cast<size_t>(length)) - static_cast<size_t>(total) * 4;
        std::memset(order + total, 0, freed);
    }
    SetPolygonBlock(scene, books, order, books.polygonCapacity, total);
    return true;
}

// ---- node arrays ----

struct NodeArrays {
    float *keys;
    uint32_t *order;
};

void SetNodeArrays(Scene *scene, SceneBooks &books, NodeArrays arrays, int64_t capacity, int32_t length) {
    scene->nodeDepthKeys = arrays.keys;
    scene->nodeOrder = arrays.order;
    books.nodeCapacity = static_cast<int32_t>(capacity);
    books.nodeLength = length;
}

void DropNodeArrays(Scene *scene, SceneBooks &books) {
    FreeMemory(scene->nodeDepthKeys);
    FreeMemory(scene->nodeOrder);
    SetNodeArrays(scene, books, NodeArrays{nullptr, nullptr}, 0, 0);
}

// Two zero-filled arrays of capacity entries, or false (nothing held) when memory runs out.
bool NewNodeArrays(int64_t capacity, NodeArrays *out) {
    if (capacity > kMostNodes) return false;
    const auto bytes = static_cast<uint32_t>(static_cast<size_t>(capacity) * sizeof(uint32_t));
    out->keys = static_cast<float *>(AllocateMemory(bytes));
    out->order = static_cast<uint32_t *>(AllocateMemory(bytes));
    if (out->keys != nullptr && out->order != nullptr) return true;
    FreeMemory(out->keys);
    FreeMemory(out->order);
    return false;
}

// Moves the first kept entries into fresh arrays of capacity entries laid out for count.
bool MoveNodeArrays(Scene *scene, SceneBooks &books, int64_t capacity, int32_t count, int32_t kept) {
    NodeArrays arrays{};
    if (!NewNodeArrays(capacity, &arrays)) return false;
    if (kept > 0) {
        std::memcpy(arrays.keys, scene->nodeDepthKeys, static_cast<size_t>(kept) * sizeof(float));
        std::memcpy(arrays.order, scene->nodeOrder, static_cast<size_t>(kept) * sizeof(uint32_t));
    }
    WriteIdentity(arrays.order, kept, count);
    FreeMemory(scene->nodeDepthKeys);
    FreeMemory(scene->nodeOrder);
    SetNodeArrays(scene, books, arrays, capacity, count);
    return true;
}

// The depth keys back to zero and the order to the identity.
void UndoDrawnNodes(Scene *scene, SceneBooks &books) {
    if (!books.nodesDrawn) return;
    books.nodesDrawn = false;
    if (scene->nodeOrder == nullptr) return;
    std::memset(scene->nodeDepthKeys, 0, static_cast<size_t>(books.nodeLength) * sizeof(float));
    ResetRadixSort(books.nodeLength, scene->nodeOrder);
}

// Lays the node arrays out for count entries. Fresh: as newly allocated arrays. Otherwise the entries
// both lengths share keep what they hold (the scene pass only ever writes those of the top-level
// meshes, which are fewer than the nodes). False when memory runs out: a fresh lay-out then leaves
// the scene without node arrays, any other keeps them as they were.
bool LayOutNodes(Scene *scene, int32_t count, bool fresh) {
    SceneBooks &books = BooksOf(scene);
    if (fresh) UndoDrawnNodes(scene, books);
    if (count <= 0) {
        DropNodeArrays(scene, books);
        books.nodesDrawn = false;
        return count == 0;
    }
    const int32_t length = books.nodeLength;
    const int32_t kept = count < length ? count : length;
    if (count > books.nodeCapacity) {
        const int64_t capacity = GrownCapacity(books.nodeCapacity, count, kMostNodes);
        if (MoveNodeArrays(scene, books, capacity, count, kept)) return true;
        if (capacity != count && MoveNodeArrays(scene, books, count, count, kept)) return true;
        if (fresh) DropNodeArrays(scene, books);
        return false;
    }
    if (static_cast<int64_t>(count) * 4 < books.nodeCapacity &&
        MoveNodeArrays(scene, books, static_cast<int64_t>(count) * 2, count, kept)) {
        return true;
    }
    // In place. Past the length nothing is read: a longer lay-out writes the identity order there, and
    // the depth keys there are zero, as the scene pass writes only those of the top-level meshes.
    WriteIdentity(scene->nodeOrder, length, count);
    books.nodeLength = count;
    return true;
}

}  // namespace

void RebuildScenePolygonBuffer(Scene *scene, int32_t newTotal) {
    const bool laidOut = LayOutPolygons(scene, newTotal);
    scene->totalPolygonCount = newTotal;
    scene->queuedPolygonCount = 0;  // the queue is empty now, whatever the last frame queued
    if (!laidOut) scene->flags &= ~static_cast<uint32_t>(SceneFlagReady);  // no queue for these polygons
}

void RebuildSceneNodeArrays(Scene *scene) {
    if (!LayOutNodes(scene, BooksOf(scene).nodeCount, true)) scene->flags &= ~static_cast<uint32_t>(SceneFlagReady);
}

void ResizeSceneNodeArrays(Scene *scene, int32_t delta) {
    SceneBooks &books = BooksOf(scene);
    books.nodeCount += delta;
    // Without memory for longer arrays the old ones stay: they still hold an entry per top-level mesh,
    // all that the scene pass reads.
    LayOutNodes(scene, books.nodeCount, false);
}

void NoteSceneDrawn(Scene *scene) {
    if (!IsEngineScene(scene)) return;
    SceneBooks &books = BooksOf(scene);
    books.polygonsDrawn = true;
    books.nodesDrawn = true;
}

void KeepOnlyFrameSlots(Scene *scene, int32_t low, int32_t high) {
    SceneBooks &books = BooksOf(scene);
    RenderQueueEntry *queue = scene->queueStart;
    const int32_t capacity = scene->totalPolygonCount;
    if (queue != nullptr && capacity > 0) {
        // The old frame's slots from the bottom and from the top, less the new frame's.
        const int32_t top = capacity - high;  // first slot of the new frame's upper part
        auto empty = [queue](int32_t from, int32_t to) {
            if (from < to) std::memset(queue + from, 0, static_cast<size_t>(to - from) * sizeof(RenderQueueEntry));
        };
        empty(low, std::min(books.framedLow, top));
        empty(std::max(capacity - books.framedHigh, low), top);
    }
    books.framedLow = low;
    books.framedHigh = high;
}

void MarkSceneReady(Scene *scene) {
    const bool queueReady = scene->totalPolygonCount == 0 || scene->polygonBuffer != nullptr;
    const bool nodesReady =
        scene->meshes.count == 0 || (scene->nodeDepthKeys != nullptr && scene->nodeOrder != nullptr);
    if (queueReady && nodesReady) scene->flags |= SceneFlagReady;
}
