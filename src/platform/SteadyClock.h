#pragma once

#include <cstdint>

namespace tarvik::platform
{

/** A steady high-resolution clock (what Windows calls the performance
    counter): nanoseconds and seconds since an arbitrary start, never going
    back. Any thread, the audio thread included. */
std::int64_t steadyNanoseconds() noexcept;
double steadySeconds() noexcept;

} // namespace tarvik::platform
