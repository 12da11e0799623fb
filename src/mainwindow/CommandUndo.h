#pragma once

#include "mainwindow/AppContext.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace tarvik
{

class AudioEngine;
class PluginSlotJobs;
class PluginWindows;
class RouteBanner;

/** Undo of the channel and bus commands (CommandUndo.cpp): the whole
    session as it was just before the command, held by the banner's "Undo"
    action and by nothing else, so that the next notice lets it go. A
    session replaced as a whole drops it.

    Keeps only a weak hold on that snapshot. Owned by the main component,
    which outlives it with the engine, the banner, the plug-in windows, the
    slot jobs (which bring the sandboxed plug-ins back) and the context (its
    marker tells safe mode); it tells the window through its Host. Message
    thread only; the banner's action and the loads' results do nothing once
    it is gone. */
class CommandUndo
{
public:
    /** What the undo asks of the window. */
    struct Host
    {
        virtual ~Host() = default;
        /** Counts one change of the session. */
        virtual void noteSessionChange() = 0;
        virtual void clearChannelSelection() = 0;
        virtual void rebuildStrips() = 0;
        virtual void refreshStrips() = 0;
        virtual void rememberDeviceRouting() = 0;
        /** Writes the autosave file at once. */
        virtual void autosaveSession() = 0;
    };

    CommandUndo (Host& host, AudioEngine& engine, const AppContext& context, RouteBanner& banner, PluginWindows& windows,
                 PluginSlotJobs& slotJobs);

    static constexpr int undoBannerSeconds = 20;
    /** The strips follow the new layout, then a good banner with one "Undo"
        action that loads the snapshot; the banner's action alone holds it. */
    void showUndoBanner (const juce::String& headline, const juce::String& detail, juce::ValueTree snapshot);
    /** Puts the whole session back as the snapshot holds it and hides the
        banner; the other makers' plug-ins come back on the slot jobs, off the
        window's thread (in safe mode, while the run still is in it, they stay
        held back). Nothing for an invalid tree. */
    void undoToSnapshot (const juce::ValueTree& snapshot);
    /** The session was replaced as a whole: the last command's snapshot is
        dropped and its banner hidden. */
    void dropUndoSnapshot();
    /** True while a banner's Undo still holds a snapshot. */
    bool hasUndoSnapshot() const;

    /** What a held-back plug-in of the undone session says while its slot
        job brings it back. */
    static constexpr const char* comingBackMessage = "Still loading after the undo.";

private:
    void startHeldBackPlugins();

    Host& host;
    AudioEngine& engine;
    const AppContext& context;
    RouteBanner& banner;
    PluginWindows& pluginWindows;
    PluginSlotJobs& slotJobs;
    std::weak_ptr<juce::ValueTree> undoSnapshot; // held by the banner's Undo action

    JUCE_DECLARE_WEAK_REFERENCEABLE (CommandUndo)
    JUCE_DECLARE_NON_COPYABLE (CommandUndo)
};

} // namespace tarvik
