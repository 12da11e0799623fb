#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvik
{

class AudioEngine;
class PluginSlotJobs;
class RouteBanner;

/** The plug-ins a whole-session load held back (each offline slot saying
    session::heldBackMessage), so that no sandbox child starts on the
    window's thread, brought back by the slot jobs: side by side off the
    message thread, each within its requests' time-outs; a child whose
    plug-in hangs gives a slot that the health sweep takes out as any other.
    The session opened, the autosave restored at start, the undo of a
    command and the duplicate of a channel go this way.

    Message thread. The banner and the slot jobs outlive the round's
    results (the jobs drop them when they go); the caller's callbacks guard
    themselves. */
namespace heldbackloads
{
    /** The banner's headline while a round takes longer than a moment;
        its detail says how many of how many are done. */
    inline constexpr const char* headline = "Loading the plugins";
    inline constexpr int momentMs = 150;

    /** Loads every held-back slot with its stored state, bypass, keys and
        uid (PluginSlotJobs::tryLoad); each slot says comingBack until its
        load ends. afterEach runs after every result (may be empty). ended
        runs once the last ended, with one line "Target: Plugin - why" per
        plug-in that did not load, in the chains' order; when nothing went to
        a child (none held back, or all made in this process) that is before
        the call returns. Returns how many slots were held back. */
    int loadHeldBack (AudioEngine& engine, PluginSlotJobs& slotJobs, RouteBanner& banner, const juce::String& comingBack,
                      std::function<void()> afterEach, std::function<void (const juce::StringArray& failures)> ended);

    /** As loadHeldBack for the held-back slots of one chain alone, and
        without the banner's progress: a command whose banner offers its own
        Undo (the duplicate of a channel) keeps it. */
    int loadHeldBackOn (AudioEngine& engine, PluginSlotJobs& slotJobs, int target, const juce::String& comingBack,
                        std::function<void()> afterEach, std::function<void (const juce::StringArray& failures)> ended);
}

} // namespace tarvik
