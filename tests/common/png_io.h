// PNG reading and writing for the tests' golden images (0x00RRGGBB pixels, RGB files), and
// the comparison of a frame with its fixture: a mismatch writes <name>.actual.png beside it, and
// KIRO_UPDATE_GOLDEN=1 writes the fixture itself (look at it before committing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WritePngPixels(const std::string &path, const uint32_t *pixels, int width, int height);
bool ReadPngPixels(const std::string &path, std::vector<uint32_t> *pixels, int *width, int *height);

// Empty when the frame matches the fixture <the test directory>/data/<name>.png, else what went wrong.
std::string CompareWithGolden(const std::string &name, const uint32_t *pixels, int width, int height);
