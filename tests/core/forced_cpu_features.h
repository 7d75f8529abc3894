// Forces CpuFeatureFlags for the life of one scope, so that every fill and copy path can be
// checked on any machine.
#pragma once

#include <cstdint>

#include "core/memory_routines.h"

class ForcedCpuFeatures {
public:
    explicit ForcedCpuFeatures(uint32_t flags) : saved_(CpuFeatureFlags) { CpuFeatureFlags = flags; }
    ~ForcedCpuFeatures() { CpuFeatureFlags = saved_; }
    ForcedCpuFeatures(const ForcedCpuFeatures &) = delete;
    ForcedCpuFeatures &operator=(const ForcedCpuFeatures &) = delete;

private:
    uint32_t saved_;
};
