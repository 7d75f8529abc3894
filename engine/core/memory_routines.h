// Fill, copy and string routines used inside the engine and by the exporter (not exported).
//
// Counts are signed 32-bit byte counts: a count below 1 does nothing. Each fill and copy routine
// picks its implementation by CpuFeatureFlags; every implementation writes the same bytes.
#pragma once

#include <cstdint>

#include "kiro/memory.h"

// Processor features the fill and copy paths are chosen by.
enum : uint32_t {
    CpuFeatureWide64 = 1u << 0,     // MMX: 64-bit stores for fills and large copies
    CpuFeatureStreaming = 1u << 1,  // SSE, or AMD extended MMX: prefetch, non-temporal stores, store fence
    CpuFeature3DNowExt = 1u << 2,   // AMD 3DNow! extensions: also selects the streaming copy
};

// Zero until InitMemoryDispatch runs (before any other engine code); read-only afterwards.
// Tests may overwrite it to force a path.
extern uint32_t CpuFeatureFlags;

void InitMemoryDispatch();                                           // sets CpuFeatureFlags from the processor
void *FillMemory8(void *dest, uint8_t value, int32_t count);         // count bytes
void *FillMemory16(void *dest, uint16_t value, int32_t countBytes);  // countBytes/2 words; an odd last byte is left
void *FillMemory32(void *dest, uint32_t value, int32_t countBytes);  // countBytes/4 words; count mod 4 bytes are left
void *CopyMemoryBlock(void *dest, const void *src, int32_t count);  // forward copy; NULL on a null pointer or count < 1
char *CopyString(char *dest, const char *src);                      // copies up to and including the terminator
char *AppendString(char *dest, const char *src);                    // returns where the old terminator stood
char *CopyStringN(char *dest, const char *src, int32_t n);          // exactly n bytes, zero-padded, maybe unterminated
uint32_t GetStringLength(const char *text);                         // 0 for NULL
int32_t CompareStrings(const char *a, const char *b);               // signed 8-bit byte difference; 1 on NULL
int32_t CompareStringsNoCase(const char *a, const char *b);         // as CompareStrings with A-Z folded
int32_t CompareMemoryBytes(const void *a, const void *b, int32_t n);  // exactly n bytes; 0 on NULL
