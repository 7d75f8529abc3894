/* Kiro engine: the zero-filling allocator and the exported string formatting helpers. */
#ifndef KIRO_MEMORY_H
#define KIRO_MEMORY_H

#include "kiro/api.h"

KIRO_BEGIN_DECLS

KIRO_API void *AllocateMemory(uint32_t size);                         /* zero-filled block, or NULL when memory is exhausted */
KIRO_API void *DbgAllocateMemory(uint32_t size);                      /* same as AllocateMemory */
KIRO_API void FreeMemory(void *block);                                /* returns a block of AllocateMemory; NULL is ignored */
KIRO_API void DbgFreeMemory(void *block);                             /* same as FreeMemory */
KIRO_API int32_t StringPrintf(char *buffer, const char *format, ...); /* printf into an unbounded buffer; characters written */
KIRO_API char *InttoAscii(int32_t value, char *buffer);               /* writes value as "%d"; returns buffer */

KIRO_END_DECLS

#endif /* KIRO_MEMORY_H */
