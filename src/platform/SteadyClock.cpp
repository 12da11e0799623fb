/*
 * Reads the monotonic clock as whole nanoseconds and derives seconds from them.
 */
#include "platform/SteadyClock.h"

#include <ctime>

namespace tarvik::platform
{

std::int64_t steadyNanoseconds() noexcept
{
    timespec now {};
    ::clock_gettime (CLOCK_MONOTONIC, &now);
    // 2 s and 5 ns give 2000000005.
    return (std::int64_t) now.tv_sec * 1000000000 + now.tv_nsec;
}

double steadySeconds() noexcept
{
    return (double) steadyNanoseconds() * 1.0e-9;
}

} // namespace tarvik::platform
