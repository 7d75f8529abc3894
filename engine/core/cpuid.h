// The CPUID instruction behind a replaceable source, so that tests can present any processor.
#pragma once

#include <cstdint>

struct CpuidResult {
    uint32_t eax, ebx, ecx, edx;
};

using CpuidSource = CpuidResult (*)(uint32_t leaf);

CpuidResult ReadCpuid(uint32_t leaf);            // asks the current source
CpuidSource SetCpuidSource(CpuidSource source);  // nullptr restores the real instruction; returns the previous source
void ResetProcessorDetection();                  // forgets the detection so that the next query runs it again
