// The per-sample loops behind RampMix.h. Each one is written so that the
// compiler vectorises it (no aliasing, no dependence between samples); on
// x86-64 with GCC each gets a second, AVX2 body that the loader picks on
// machines that have it, so the program still runs on any x86-64. The
// loader runs the choice before ThreadSanitizer is up, which crashes an
// instrumented program at start, so a thread-sanitizer build has one body.
#include "engine/mixer/RampMix.h"

#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(__SANITIZE_THREAD__)
 #define ORVEL_WIDE_LOOP __attribute__ ((target_clones ("avx2", "default")))
#else
 #define ORVEL_WIDE_LOOP
#endif

namespace tarvik::rampmix
{

ORVEL_WIDE_LOOP
void multiplyRamp (float* __restrict dest, int n, float gain, float step) noexcept
{
    for (int i = 0; i < n; ++i)
        dest[i] *= gain + step * (float) i;
}

ORVEL_WIDE_LOOP
void addRamp (float* __restrict dest, const float* __restrict src, int n, float gain, float step) noexcept
{
    for (int i = 0; i < n; ++i)
        dest[i] += src[i] * (gain + step * (float) i);
}

} // namespace tarvik::rampmix
