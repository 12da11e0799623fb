#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarvik
{

/** Keeps a known-plug-in list in the settings under "pluginList" (the
    list's XML): restores the list when made, and stores it and saves the
    settings file at once on every change of the list. Owned beside the
    list by whoever owns both (the application); message thread. */
class KnownPluginListStore final : private juce::ChangeListener
{
public:
    KnownPluginListStore (juce::KnownPluginList& list, juce::PropertiesFile& settings);
    ~KnownPluginListStore() override;

    /** Rebuilds the list from "pluginList" when that holds readable XML;
        anything else leaves the list as it is. Returns whether it did. */
    static bool restore (juce::KnownPluginList& list, juce::PropertiesFile& settings);

    /** Stores the list under "pluginList" and saves the file now. */
    static void store (const juce::KnownPluginList& list, juce::PropertiesFile& settings);

    static constexpr const char* settingsKey = "pluginList";

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::KnownPluginList& list;
    juce::PropertiesFile& settings;

    JUCE_DECLARE_NON_COPYABLE (KnownPluginListStore)
};

} // namespace tarvik
