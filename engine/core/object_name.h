// Names that the engine gives new objects: a word and a per-word counter of at least two digits.
#pragma once

#include <cstdint>

// Writes word followed by the counter in decimal, with a "0" before counters 0 to 9 (Material00,
// Material09, Material10, Material123), into a 32-byte name field.
void FormatObjectName(char *name, const char *word, int32_t counter);

// Copies at most 31 characters of text and a terminator into a 32-byte name field; returns name.
// A null text leaves the field as it is.
char *StoreObjectName(char *name, const char *text);
