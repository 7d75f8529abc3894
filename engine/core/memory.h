// Fill, copy and string routines used inside the engine and by the exporter (not exported).
#pragma once

#include <cstdint>

#include "kiro/memory.h"

// Processor features the fill and copy paths are chosen by: bit 0 MMX (64-bit path), bit 1 SSE or AMD
// extended MMX (streaming copy), bit 2 3DNow! extensions.
extern uint32_t CpuFeatureFlags;

void InitMemoryDispatch();
void *FillMemory8(void *dest, uint8_t value, int32_t count);
void *FillMemory16(void *dest, uint16_t value, int32_t countBytes);
void *FillMemory32(void *dest, uint32_t value, int32_t countBytes);
void *CopyMemoryBlock(void *dest, const void *src, int32_t count);
char *CopyString(char *dest, const char *src);
char *AppendString(char *dest, const char *src);
char *CopyStringN(char *dest, const char *src, int32_t n);
uint32_t GetStringLength(const char *text);
int32_t CompareStrings(const char *a, const char *b);
int32_t CompareStringsNoCase(const char *a, const char *b);
int32_t CompareMemoryBytes(const void *a, const void *b, int32_t n);
