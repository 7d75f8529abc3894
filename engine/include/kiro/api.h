/* Kiro engine: export and linkage macros shared by every public header. */
#ifndef KIRO_API_H
#define KIRO_API_H

#include <stddef.h>
#include <stdint.h>

/* Every exported engine function is declared with KIRO_API on one line; nothing else leaves the library. */
#if defined(KIRO_BUILDING_ENGINE)
#define KIRO_API __attribute__((visibility("default")))
#else
#define KIRO_API
#endif

#ifdef __cplusplus
#define KIRO_BEGIN_DECLS extern "C" {
#define KIRO_END_DECLS }
#else
#define KIRO_BEGIN_DECLS
#define KIRO_END_DECLS
#endif

#endif /* KIRO_API_H */
