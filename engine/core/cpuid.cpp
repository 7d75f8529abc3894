// The processor's own CPUID, or a stand-in installed by a test.
#include <cpuid.h>

#include "core/cpuid.h"

namespace {

// Every x86-64 processor has CPUID; unsupported leaves return whatever the processor gives, as the
// detection expects (it asks leaf 0x80000001 without checking first).
CpuidResult ReadProcessorCpuid(uint32_t leaf) {
    CpuidResult r{};
    __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

CpuidSource currentSource = ReadProcessorCpuid;

}  // namespace

CpuidResult ReadCpuid(uint32_t leaf) { return currentSource(leaf); }

CpuidSource SetCpuidSource(CpuidSource source) {
    const CpuidSource previous = currentSource;
    currentSource = source != nullptr ? source : ReadProcessorCpuid;
    return previous;
}
