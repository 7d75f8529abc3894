// The feature word that picks the fill and copy paths, set once while the library loads.
#include "core/memory_routines.h"
#include "kiro/processor.h"

uint32_t CpuFeatureFlags = 0;

void InitMemoryDispatch() {
    if (ProcessorGetFeatures(PROCESSOR_FEATURE_MMX)) CpuFeatureFlags |= CpuFeatureWide64;
    if (ProcessorGetFeatures(PROCESSOR_FEATURE_SSE)) CpuFeatureFlags |= CpuFeatureStreaming;
    if (ProcessorGetFeatures(PROCESSOR_FEATURE_3DNOW_EXT)) CpuFeatureFlags |= CpuFeature3DNowExt;
}

namespace {

// Runs ahead of every other static initialiser of the engine (101 is the first priority open to
// programs), so no engine code ever sees the flags unset.
__attribute__((constructor(101))) void RunMemoryDispatchAtLoad() { InitMemoryDispatch(); }

}  // namespace
