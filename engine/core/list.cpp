// The engine's growable pointer array. It grows one slot at a time and never shrinks while items
// remain, because lists are built once when a scene is assembled.
#include <climits>
#include <cstring>

#include "kiro/list.h"
#include "kiro/memory.h"

extern "C" {

KIRO_API List *InitList(List *list) {
    list->count = 0;
    list->capacity = 0;
    list->items = nullptr;
    return list;
}

KIRO_API void AddListElement(List *list, void *item) {
    if (list->capacity >= list->count + 1) {
        list->items[list->count++] = item;
        return;
    }
    if (list->count >= INT32_MAX || static_cast<uint64_t>(list->count + 1) * sizeof(void *) > UINT32_MAX) return;
    void **grown = static_cast<void **>(AllocateMemory(static_cast<uint32_t>((list->count + 1) * sizeof(void *))));
    if (grown == nullptr) return;  // the list stays as it was
    if (list->count > 0) std::memcpy(grown, list->items, static_cast<size_t>(list->count) * sizeof(void *));
    grown[list->count] = item;
    FreeMemory(list->items);
    list->items = grown;
    list->capacity += 1;
    list->count += 1;
}

KIRO_API void RemoveListElement(List *list, void *item) {
    if (list->count > 1) {
        int32_t kept = 0;
        for (int32_t i = 0; i < list->count; ++i) {
            if (list->items[i] != item) list->items[kept++] = list->items[i];
        }
        list->count = kept;
        return;
    }
    if (list->count == 1 && list->items[0] != item) return;
    FreeMemory(list->items);
    InitList(list);
}

KIRO_API int32_t GetListElementIndex(List *list, void *item) {
    for (int32_t i = 0; i < list->count; ++i) {
        if (list->items[i] == item) return i;
    }
    return -1;
}
}
