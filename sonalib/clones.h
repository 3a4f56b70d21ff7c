// Build-time selection of the level meter's hot loops: each marked function is compiled for any
// x86-64 and, chosen at run time where the processor has them, for AVX2 with FMA (four doubles
// per vector, one instruction per multiply-add) and for AVX-512 (eight doubles per vector, 32
// vector registers). The default build stays generic x86-64. The AVX-512 and AVX2 builds give
// the same numbers: both contract the same multiply-adds.
// Defining SONALIB_NO_CLONES builds the generic version only (to check it on any machine).
// ThreadSanitizer cannot run the start-up resolvers that choose between the two, so its builds
// keep the generic version only.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(SONALIB_NO_CLONES) && \
    !defined(__SANITIZE_THREAD__)
#define SONALIB_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define SONALIB_CLONES
#endif

namespace Sonalib {

// Four doubles side by side (GCC vector extension): one AVX2 register in the AVX2 build, two
// SSE2 registers in the generic one. Kept out of function signatures by value (ABI notes).
typedef double v4d __attribute__((vector_size(32)));
// Eight doubles: one AVX-512 register in the AVX-512 build, two AVX2 registers in the AVX2 one.
typedef double v8d __attribute__((vector_size(64)));
// Two doubles: one SSE2 register in either build.
typedef double v2d __attribute__((vector_size(16)));
// Four and eight floats: one SSE register; one AVX register (two SSE ones in the generic build).
typedef float v4f __attribute__((vector_size(16)));
typedef float v8f __attribute__((vector_size(32)));


inline void loadV4(v4d& v, const double* p) { __builtin_memcpy(&v, p, sizeof v); }
inline void storeV4(double* p, const v4d& v) { __builtin_memcpy(p, &v, sizeof v); }

// Four doubles rounded to floats and stored, and four floats loaded and widened, element by
// element: GCC makes one conversion of each, where __builtin_convertvector goes two at a time.
inline __attribute__((always_inline)) void storeNarrowed(float* p, const v4d& d)
{
    const v4f f = {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]),
                   static_cast<float>(d[3])};
    __builtin_memcpy(p, &f, sizeof f);
}
inline __attribute__((always_inline)) void loadWidened(v4d& d, const float* p)
{
    v4f f;
    __builtin_memcpy(&f, p, sizeof f);
    d = v4d{f[0], f[1], f[2], f[3]};
}

} // namespace Sonalib
