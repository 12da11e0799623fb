#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarvik
{

class AudioEngine;
class RunningMarker;

/** What the application hands the main component, by value. The pointers do
    not own: the application creates the engine, the settings and the marker
    before the window and deletes them after it. */
struct AppContext
{
    AudioEngine* engine = nullptr;
    juce::PropertiesFile* settings = nullptr;
    RunningMarker* marker = nullptr;
    juce::File appDataFolder;
};

} // namespace tarvik
