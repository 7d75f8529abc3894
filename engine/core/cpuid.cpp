// The processor's own CPUID, or a stand-in installed by a test.
#include "core/cpuid.h"

#include "core/target_isa.h"

#if KIRO_TARGET_X86
#include <cpuid.h>
#endif

namespace {

#if KIRO_TARGET_X86
// Every x86-64 processor has CPUID; unsupported leaves return whatever the processor gives, as the
// detection expects (it asks leaf 0x80000001 without checking first).
CpuidResult ReadProcessorCpuid(uint32_t leaf) {
    CpuidResult r{};
    __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}
#else
// WebAssembly has no CPUID and tells a program nothing of the processor below it: the build answers as
// a processor whose leaf 0 reports no further leaves, so the detection names an unknown processor
// without features, and the memory routines take their plain paths (the same bytes as every other).
CpuidResult ReadProcessorCpuid(uint32_t) { return CpuidResult{}; }
#endif

CpuidSource currentSource = ReadProcessorCpuid;

}  // namespace

CpuidResult ReadCpuid(uint32_t leaf) { return currentSource(leaf); }

CpuidSource SetCpuidSource(CpuidSource source) {
    const CpuidSource previous = currentSource;
    currentSource = source != nullptr ? source : ReadProcessorCpuid;
    return previous;
}
