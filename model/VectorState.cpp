/*
 * Clears the vector state only where the processor reports AVX, asks for that once and keeps the
 * answer; in builds for other targets the call is empty.
 */
#include "VectorState.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void zeroUpper()
{
    _mm256_zeroupper();
}

bool processorHasAvx()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

} // namespace

void clearUpperVectorState()
{
    static const bool hasAvx = processorHasAvx();
    if (hasAvx)
        zeroUpper();
}

#else

void clearUpperVectorState() { }

#endif
