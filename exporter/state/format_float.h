// Numbers as the exporter's windows and marker lists show them.
#pragma once

#include <cstddef>

// Formats value with the given number of digits after the point ("%.Nf"), or as "%f" when decimals is
// negative, into buffer of size bytes (cut and always terminated; nothing written when size is 0).
// Returns buffer.
char *FormatFloat(double value, char *buffer, size_t size, int decimals);
