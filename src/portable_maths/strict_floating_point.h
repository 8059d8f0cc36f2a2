// Floating point evaluated exactly as written, whatever flags the file is compiled with: every
// source file whose arithmetic reaches the bake's output includes this header right after its
// own, so that the pragmas below hold for everything after them in that file.
//
// - No fused multiply-add made of a * b + c (contraction), which rounds once instead of twice:
//   GCC honours its optimize pragma, under -ffp-contract=fast, -O3 -march=native and link-time
//   optimisation alike, and inlines no function compiled with other floating-point settings
//   into these (nor these into it). GCC ignores STDC FP_CONTRACT. Clang honours STDC
//   FP_CONTRACT OFF, but -ffp-contract=fast overrides every pragma there: do not build these
//   files with it.
// - Headers of these libraries define inline only functions of one floating-point operation,
//   which no contraction can change wherever they are compiled.
// - 32-bit x86 needs SSE2 arithmetic: the x87 unit keeps intermediate results in extended
//   precision and rounds some of them twice. The project adds -msse2 -mfpmath=sse there; a
//   build without them stops here.
#pragma once

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#if (defined(__i386__) || defined(_M_IX86)) && !defined(__SSE2_MATH__) && \
    !(defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#error "32-bit x86 needs SSE2 arithmetic (-msse2 -mfpmath=sse): the x87 unit rounds differently"
#endif
