// What the vector loops need to compile for x86: the intrinsics, and the mark for SSE2 code.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMENDRIFT_X86 1
#endif

// The 32-bit x86 build may run on processors without SSE2, so its SSE2 code is marked and
// chosen at run time like the AVX2 code; on x86-64 SSE2 is always there.
#if defined(__i386__) && !defined(__SSE2__)
#define LUMENDRIFT_SSE2 [[gnu::target("sse2")]]
#else
#define LUMENDRIFT_SSE2
#endif
