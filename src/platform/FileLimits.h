#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tarvik::platform
{

/** Free bytes that an ordinary user may still write on the drive holding
    path (a file or folder that exists), or -1 when the system cannot say.
    Any thread. */
std::int64_t freeDiskSpace (const juce::File& path);

/** The number of files this process may hold open at once (the soft limit). */
int openFileLimit();

/** Raises the limit of open files to wanted when it is lower, as far as the
    system allows (never lowers it); returns the limit then in force. Call
    from the message thread before files are opened. */
int raiseOpenFileLimit (int wanted);

} // namespace tarvik::platform
