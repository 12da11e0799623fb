#pragma once

#include "engine/UserKey.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tarvik
{

/** The eight user keys of the engine, their three callbacks and the
    session's UserKeys section.

    A member of AudioEngine (`userKeys`), built with it. Message thread only:
    the key bar, the key editor and the main window edit the records directly
    and call these operations; the audio thread never reads them. The main
    window installs the callbacks when it is built and removes them when it
    goes. */
class UserKeys
{
public:
    static constexpr int numKeys = 8;

    UserKeys() = default;

    /** Every key becomes a new default key, then onChange. */
    void reset();

    /** The UserKeys section: one Key per key that is not empty, in index
        order, each with one Delay per tempo target. */
    juce::ValueTree writeTo() const;

    /** Replaces all eight keys from a section (an invalid tree leaves eight
        default keys), then onChange. Never fails: items that cannot be read
        are skipped. */
    void readFrom (const juce::ValueTree& section);

    /** Whether a key of kind 10..20 shows as lit; empty means never. */
    std::function<bool (int key)> isActionOn;

    /** Performs kinds 10..20 on press (down true) and release (down false). */
    std::function<void (int key, bool down)> onAction;

    /** Called after any change of a key's record or state by these operations. */
    std::function<void()> onChange;

    UserKey keys[numKeys];

private:
    void changed() const;
    static void readKey (UserKey& key, const juce::ValueTree& element);

    JUCE_DECLARE_NON_COPYABLE (UserKeys)
};

/** The channel list of a session's `channels` text: items split at ","; an
    item that is not a whole decimal number (empty, "x", "3a", too long) is
    skipped, so a damaged item never names channel 0. */
juce::Array<int> parseUserKeyChannels (const juce::String& text);

} // namespace tarvik
