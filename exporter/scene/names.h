// The name, path and comparison routines the whole exporter shares.
//
// Each text result lives in a 256-character buffer of its own routine, overwritten by that routine's
// next call: use or copy it first. Paths use the host's '\' separator.
#pragma once

#include <cstdint>

#include <max.h>

#include "engine_access.h"

// A copy with '*' turned into an apostrophe and every byte below 32 as a signed char (the control
// characters and bytes 128 to 255) into '_'; at most 255 characters. Null gives an empty text.
const char *SanitizeName(const char *text);
// The text after the last '\'; the whole text without one.
const char *StripDirectory(const char *path);
// The text before the first '.'; the whole text without one.
const char *StripExtension(const char *name);
// The text up to and including the last '\' (not counting the first character); empty without one.
const char *GetDirectory(const char *path);
// The text up to and including the last '.' (after the first character), then the extension.
// A path without such a '.' gets ".extension" appended.
const char *ReplaceExtension(const char *path, const char *extension);

// The node's object at time t as a triangle object; deleteIt is set when the caller must free it
// (DeleteMe). Null, with deleteIt cleared, when the object cannot be converted.
TriObject *ConvertNodeToTriObject(INode *node, TimeValue t, int &deleteIt);

// 1 when (row 0 x row 1) . row 2 < 0.
int IsMirrored(const Matrix3 &m);
// The index of the set bit of a power of two; 0 for 0 and any other value.
int BitIndex(uint32_t value);
// 1 when every component difference is zero (of either sign).
int QuaternionsEqual(const Quaternion &a, const Quaternion &b);
int VectorsEqual(const Vector3 &a, const Vector3 &b);
