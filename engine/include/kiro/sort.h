/* Kiro engine: least-significant-byte-first radix sorters producing index permutations. */
#ifndef KIRO_SORT_H
#define KIRO_SORT_H

#include "kiro/types.h"

KIRO_BEGIN_DECLS

KIRO_API void InitRadixSort(void);                                                                     /* frees the shared scratch buffer */
KIRO_API void ReleaseRadixSort(void);                                                                  /* frees the shared scratch buffer */
KIRO_API void ResetRadixSort(int32_t n, uint32_t *indices);                                            /* grows the scratch buffer to n; indices[i] = i */
KIRO_API void RadixLongSorter(int32_t n, const uint32_t *keys, uint32_t *indices, int32_t signedKeys); /* stable; from the order in indices */
KIRO_API void RadixFloatSorter(int32_t n, const float *keys, uint32_t *indices);                       /* ascending; equal negative keys come out reversed */
KIRO_API void RadixQueueSorter(int32_t n, const RenderQueueEntry *entries, uint32_t *order);           /* order = entries by ascending depth key */

KIRO_END_DECLS

#endif /* KIRO_SORT_H */
