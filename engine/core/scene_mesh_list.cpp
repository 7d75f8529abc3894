// A scene's list of top-level meshes and the books that answer, without walking the list, whether a
// mesh is in it and how many nodes its hierarchies hold. The list grows geometrically: a scene is
// assembled one mesh at a time, and growing by one slot would copy the whole list for every mesh.
#include <cstring>

#include "core/scene_internal.h"
#include "core/scene_listing.h"
#include "kiro/list.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"

namespace {

constexpr int64_t kMostListSlots = UINT32_MAX / sizeof(void *);

// The slot array of a list, grown to capacity slots; false (the list unchanged) without memory.
bool GrowList(List *list, int64_t capacity) {
    if (capacity > kMostListSlots || capacity > INT32_MAX) return false;
    auto **items = static_cast<void **>(AllocateMemory(static_cast<uint32_t>(capacity * sizeof(void *))));
    if (items == nullptr) return false;
    if (list->count > 0) std::memcpy(items, list->items, static_cast<size_t>(list->count) * sizeof(void *));
    FreeMemory(list->items);
    list->items = items;
    list->capacity = static_cast<int32_t>(capacity);
    return true;
}

// Appends like AddListElement, but a full list doubles its slots (one more when that much cannot be had).
bool AppendToList(List *list, void *item) {
    if (list->count >= list->capacity) {
        const int64_t needed = static_cast<int64_t>(list->count) + 1;
        const int64_t capacity = GrownCapacity(list->capacity, needed, kMostListSlots);
        if (!GrowList(list, capacity) && (capacity == needed || !GrowList(list, needed))) return false;
    }
    list->items[list->count++] = item;
    return true;
}

}  // namespace

bool SceneListsMesh(Scene *scene, Mesh *mesh) { return ContainsPointer(&BooksOf(scene).roots, mesh); }

bool ListSceneMesh(Scene *scene, Mesh *mesh) {
    SceneBooks &books = BooksOf(scene);
    if (!ReservePointerSet(&books.roots, books.roots.count + 1)) return false;
    if (!BookListing(ListedKind::Mesh, mesh, scene)) return false;
    if (!AppendToList(&scene->meshes, mesh)) {
        UnbookListing(ListedKind::Mesh, mesh, scene);
        return false;
    }
    InsertPointer(&books.roots, mesh);
    books.nodeCount += CountNodeSubtree(&mesh->node);
    return true;
}

void UnlistSceneMesh(Scene *scene, Mesh *mesh) {
    SceneBooks &books = BooksOf(scene);
    List &list = scene->meshes;
    if (list.count > 1 && list.items[list.count - 1] == mesh) {
        --list.count;  // the last one, held once: what RemoveListElement leaves, without its walk
    } else {
        RemoveListElement(&list, mesh);
    }
    ErasePointer(&books.roots, mesh);
    UnbookListing(ListedKind::Mesh, mesh, scene);
    books.nodeCount -= CountNodeSubtree(&mesh->node);
}

void ReplaceSceneMesh(Scene *scene, Mesh *listed, Mesh *replacement) {
    SceneBooks &books = BooksOf(scene);
    const int32_t slot = GetListElementIndex(&scene->meshes, listed);
    if (slot >= 0) scene->meshes.items[slot] = replacement;
    ErasePointer(&books.roots, listed);
    InsertPointer(&books.roots, replacement);  // the table keeps its size: one member out, one in
}
