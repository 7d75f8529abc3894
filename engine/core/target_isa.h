// Which instruction set the engine is compiled for: x86-64, or WebAssembly, whose build maps the SSE2
// intrinsics onto its own SIMD and takes a portable form wherever x86 has an instruction it lacks.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define KIRO_TARGET_X86 1
#else
#define KIRO_TARGET_X86 0
#endif
