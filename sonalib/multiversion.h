// Hot loops are built twice, for generic x86-64 and for x86-64-v3 (AVX2, FMA), and the right
// one is chosen when the program starts. ThreadSanitizer cannot run the start-up resolvers that
// choose, so its builds keep the generic version only.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define OB_MULTIVERSION
#else
#define OB_MULTIVERSION __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
