#pragma once

#include <juce_core/juce_core.h>

namespace tarvik::platform
{

/** Makes a file readable and writable by this user only (mode 0600), or a
    folder usable by this user only (0700). A symbolic link is left alone, so
    that nothing outside is changed through it. Returns false when the item is
    missing, is a link, or its mode could not be set. Any thread. */
bool makePrivate (const juce::File& fileOrFolder);

/** Creates one folder level with mode 0700 when it is missing, and makes an
    existing one private. Its parent must exist. Returns true when it is a
    private folder afterwards. Any thread. */
bool createPrivateFolderLevel (const juce::File& folder);

} // namespace tarvik::platform
