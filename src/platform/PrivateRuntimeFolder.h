#pragma once

#include <juce_core/juce_core.h>

namespace tarvik::platform
{

/** The per-user private folder for files that two of our processes share at
    run time (shared-memory blocks, named events): "orvel-rack" below
    $XDG_RUNTIME_DIR when that is an absolute folder of ours, else
    "/tmp/orvel-rack-<uid>". It is created with mode 0700 and used only when
    it is a real folder (no link), owned by this user, closed to others.
    Returns an invalid File with a whole sentence in error otherwise.
    Any thread. */
juce::File privateRuntimeFolder (juce::String& error);

/** True when file sits directly in folder and is no link. */
bool isDirectlyInFolder (const juce::File& file, const juce::File& folder);

/** Deletes the files in folder matching one of the wildcards (for example
    "tarvik-*.shm") that no living process holds open with a lock and that
    are at least minAgeSeconds old: what processes that died left behind.
    Returns how many were deleted. Any thread. */
int removeStaleRuntimeFiles (const juce::File& folder, const juce::StringArray& wildcards, int minAgeSeconds);

} // namespace tarvik::platform
