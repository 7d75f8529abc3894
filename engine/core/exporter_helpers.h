// The engine's internal routines that the exporter plug-in calls directly: CopyMemoryBlock,
// FillMemory8/16/32, CopyString, AppendString, CompareStringsNoCase (memory.h), CreateMatrixFromQuaternion
// and AlignQuaternion (quaternion.h). The exporter includes this and no other internal header.
#pragma once

#include "core/memory.h"
#include "core/quaternion.h"
