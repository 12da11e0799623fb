#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarvik::pluginmanager
{

constexpr int width = 780;
constexpr int height = 560;
constexpr const char* title = "Plugin manager";

/** The file JUCE's list component writes the plug-in being scanned into, in
    the application data folder, so that a scan that took the program down is
    noticed on the next one. */
constexpr const char* scanMarkerName = "plugin-scan.marker";

/** The list of known plug-ins with its scan and remove commands, over the
    engine's format manager and list; the scan paths are kept in settings
    (may be null). Scans run on one scanning thread, so the list's scanner
    (a sandbox child per run) is never asked two files at once. 780 by 560.
    The caller owns it; the manager and the list must outlive it. Message
    thread. */
std::unique_ptr<juce::PluginListComponent> makeList (juce::AudioPluginFormatManager& formats, juce::KnownPluginList& list,
                                                     const juce::File& appDataFolder, juce::PropertiesFile* settings);

/** Shows the list in the modal "Plugin manager" dialog without waiting: the
    panel colour, the dialog owns the list, Escape closes it, native title
    bar, resizable, centred over centreAround (may be null). Returns the
    dialog, which deletes itself when closed. */
juce::DialogWindow* launch (std::unique_ptr<juce::PluginListComponent> list, juce::Component* centreAround);

} // namespace tarvik::pluginmanager
