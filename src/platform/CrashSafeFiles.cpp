/*
 * Thin wrappers over system calls that work on the caller's memory and keep no state between
 * calls. The functions that return bool reduce a failure to false; removeFile() and
 * sleepMilliseconds() report nothing.
 */
#include "platform/CrashSafeFiles.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarvik::platform::crashsafe
{

bool makeFolder (const char* path) noexcept
{
    if (::mkdir (path, 0700) == 0)
        return true;

    struct stat info {};
    // errno is tested before stat can overwrite it. A plain file of that name also gives EEXIST,
    // hence the folder test.
    return errno == EEXIST && ::stat (path, &info) == 0 && S_ISDIR (info.st_mode);
}

bool writeWholeFile (const char* path, const char* data, std::size_t length) noexcept
{
    const int fd = ::open (path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (fd < 0)
        return false;

    std::size_t done = 0;

    while (done < length)
    {
        const auto n = ::write (fd, data + done, length - done);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            break;

        // write may take fewer bytes than asked: after 3000 of 8192, the next round continues at
        // byte 3000.
        done += static_cast<std::size_t> (n);
    }

    const bool closed = ::close (fd) == 0;
    return closed && done == length;
}

bool renameReplacing (const char* from, const char* to) noexcept
{
    return ::rename (from, to) == 0;
}

void removeFile (const char* path) noexcept
{
    ::unlink (path);
}

std::int64_t unixTimeNow() noexcept
{
    struct timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    return static_cast<std::int64_t> (now.tv_sec);
}

long processId() noexcept
{
    return static_cast<long> (::getpid());
}

long threadId() noexcept
{
    return static_cast<long> (::syscall (SYS_gettid));
}

void sleepMilliseconds (int milliseconds) noexcept
{
    struct timespec left { milliseconds / 1000, static_cast<long> (milliseconds % 1000) * 1000000L };

    // An interrupted nanosleep stores the remaining time in left, so the next call sleeps only the
    // rest.
    while (::nanosleep (&left, &left) != 0 && errno == EINTR) {}
}

} // namespace tarvik::platform::crashsafe
