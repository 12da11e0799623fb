#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace tarvik
{

/** One entry of the running order: a stored mix and how to recall it.
    Owned by SceneManager; message thread only. */
struct Scene
{
    juce::String name;        // shown in the scene bar and the running-order list
    juce::ValueTree mix;      // a tree of type Mix; invalid when none is stored
    double fade = 0.0;        // fade time in seconds, 0..30
    bool recallPlugins = true; // a recall also restores plug-in settings

    /** A number no other scene made in this run has, so a caller that has to
        wait (a question) can find the same scene again after the list was
        reordered, or tell that it was deleted. Not stored in the session. */
    juce::uint64 serial = makeSerial();

    static juce::uint64 makeSerial() noexcept
    {
        static std::atomic<juce::uint64> last { 0 };
        return ++last;
    }
};

/** One engine float that a running fade moves from one value to another. */
struct FadeTarget
{
    std::atomic<float>* field = nullptr;
    float from = 0.0f;
    float to = 0.0f;
};

} // namespace tarvik
