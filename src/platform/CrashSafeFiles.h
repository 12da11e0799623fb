#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvik::platform::crashsafe
{

/** File and clock calls that are safe inside a signal handler: plain system
    calls on UTF-8 paths, no heap, no locks. Any thread. */

/** Creates one folder level (mode 0700); true when it exists afterwards. */
bool makeFolder (const char* path) noexcept;

/** Creates or truncates path (never through a symbolic link), writes all
    bytes and closes it. True only when every byte was written. */
bool writeWholeFile (const char* path, const char* data, std::size_t length) noexcept;

/** Moves from over to, replacing a file of that name. */
bool renameReplacing (const char* from, const char* to) noexcept;

void removeFile (const char* path) noexcept;

std::int64_t unixTimeNow() noexcept;

long processId() noexcept;

/** The calling thread's id in the system (unique among running threads). */
long threadId() noexcept;

/** Sleeps the calling thread for about the given time. */
void sleepMilliseconds (int milliseconds) noexcept;

} // namespace tarvik::platform::crashsafe
