/* Kiro engine: identification of the x86 processor (type code, name, features). */
#ifndef KIRO_PROCESSOR_H
#define KIRO_PROCESSOR_H

#include "kiro/api.h"

/* The argument of ProcessorGetFeatures. */
typedef enum ProcessorFeature {
    PROCESSOR_FEATURE_MMX = 1,            /* MMX */
    PROCESSOR_FEATURE_CMOV = 2,           /* conditional moves */
    PROCESSOR_FEATURE_SSE = 3,            /* SSE, or the AMD MMX extensions on an AMD processor */
    PROCESSOR_FEATURE_3DNOW = 4,          /* 3DNow! */
    PROCESSOR_FEATURE_SSE2 = 5,           /* SSE2 */
    PROCESSOR_FEATURE_3DNOW_EXT = 6,      /* 3DNow! extensions */
    PROCESSOR_FEATURE_LEAF1_EBX = 0x1001, /* raw CPUID leaf 1 EBX */
    PROCESSOR_FEATURE_LEAF1_ECX = 0x1002, /* raw CPUID leaf 1 ECX */
    PROCESSOR_FEATURE_LEAF1_EDX = 0x1003  /* raw CPUID leaf 1 EDX */
} ProcessorFeature;

/* Type codes of ProcessorGetType (AMD family 5 and 6 processors report 0x135 to 0x139). */
enum ProcessorType {
    PROCESSOR_TYPE_UNKNOWN = 0x100,
    PROCESSOR_TYPE_INTEL = 0x110,
    PROCESSOR_TYPE_PENTIUM_PRO = 0x116,
    PROCESSOR_TYPE_PENTIUM_II = 0x117,
    PROCESSOR_TYPE_PENTIUM_III = 0x118,
    PROCESSOR_TYPE_PENTIUM_IV = 0x119,
    PROCESSOR_TYPE_AMD = 0x130,
    PROCESSOR_TYPE_CYRIX = 0x150
};

KIRO_BEGIN_DECLS

KIRO_API int32_t ProcessorGetType(void);                 /* type code, PROCESSOR_TYPE_UNKNOWN when not recognised */
KIRO_API const char *ProcessorGetName(void);             /* name text of at most 48 characters, owned by the engine */
KIRO_API uint32_t ProcessorGetFeatures(int32_t feature); /* the tested CPUID bit in place, or a raw word; 0 when absent */

KIRO_END_DECLS

#endif /* KIRO_PROCESSOR_H */
