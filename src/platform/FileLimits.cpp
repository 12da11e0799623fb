/*
 * Asks the system for free disk space and the open-file limit, and converts its unsigned answers
 * to signed results, capping values that would not fit.
 */
#include "platform/FileLimits.h"

#include <climits>

#include <sys/resource.h>
#include <sys/statvfs.h>

namespace tarvik::platform
{
namespace
{
    int clampToInt (rlim_t value)
    {
        return (value == RLIM_INFINITY || value > (rlim_t) INT_MAX) ? INT_MAX : (int) value;
    }
}

std::int64_t freeDiskSpace (const juce::File& path)
{
    struct statvfs info {};

    if (::statvfs (path.getFullPathName().toRawUTF8(), &info) != 0)
        return -1;

    // Blocks are counted in units of f_frsize: 1000 blocks of 4096 bytes give 4096000.
    const auto bytes = (unsigned long long) info.f_bavail * (unsigned long long) info.f_frsize;
    return bytes > (unsigned long long) INT64_MAX ? INT64_MAX : (std::int64_t) bytes;
}

int openFileLimit()
{
    struct rlimit limit {};

    if (::getrlimit (RLIMIT_NOFILE, &limit) != 0)
        return 0;

    return clampToInt (limit.rlim_cur);
}

int raiseOpenFileLimit (int wanted)
{
    struct rlimit limit {};

    if (wanted <= 0 || ::getrlimit (RLIMIT_NOFILE, &limit) != 0)
        return openFileLimit();

    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < (rlim_t) wanted)
    {
        // An ordinary process may go up to the hard limit, not past it.
        auto target = (rlim_t) wanted;

        // With wanted at 8192 and a hard limit of 4096, the target becomes 4096.
        if (limit.rlim_max != RLIM_INFINITY && target > limit.rlim_max)
            target = limit.rlim_max;

        limit.rlim_cur = target;
        ::setrlimit (RLIMIT_NOFILE, &limit);
    }

    // Read back instead of returning the target, because setrlimit may have failed.
    return openFileLimit();
}

} // namespace tarvik::platform
