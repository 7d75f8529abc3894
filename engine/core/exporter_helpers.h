// The engine's internal routines that the exporter plug-in calls directly: CopyMemoryBlock,
// FillMemory8/16/32, CopyString, AppendString, CompareStringsNoCase (memory_routines.h),
// CreateMatrixFromQuaternion and AlignQuaternion (quaternion.h, the one home of the engine's maths), and
// the one round-to-nearest-even conversion kiro_round_to_int (fixed.h). The exporter includes this and no
// other internal header.
#pragma once

#include "core/fixed.h"
#include "core/memory_routines.h"
#include "core/quaternion.h"
