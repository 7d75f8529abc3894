/* Kiro engine: the growable pointer array that scenes, the skeleton registry and clients keep their items in. */
#ifndef KIRO_LIST_H
#define KIRO_LIST_H

#include "kiro/types.h"

/* Empty with no array (all zero) or an array of capacity slots of which the first count are used.
 * A list never owns what its items point to; zeroed memory is a valid empty list. */
struct List {
    int32_t count;    /* items in use */
    int32_t capacity; /* slots in the item array */
    void **items;     /* capacity slots, null while capacity is 0 */
};

KIRO_BEGIN_DECLS

KIRO_API List *InitList(List *list);                          /* empties the fields (no array freed); returns the list */
KIRO_API void AddListElement(List *list, void *item);         /* appends the item, growing the array by one slot when full */
KIRO_API void RemoveListElement(List *list, void *item);      /* removes every slot holding the item (see the list rules) */
KIRO_API int32_t GetListElementIndex(List *list, void *item); /* index of the first slot holding the item, -1 when absent */

KIRO_END_DECLS

#endif /* KIRO_LIST_H */
