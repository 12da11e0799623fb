// The routing commands' construction; their bodies live in files per kind
// (RoutingCommandsBuses.cpp, RoutingCommandsChannels.cpp,
// RoutingCommandsMode.cpp, RoutingCommandsAudioIO.cpp).
#include "mainwindow/RoutingCommands.h"

namespace tarvik
{

RoutingCommands::RoutingCommands (Host& hostToUse, AudioEngine& engineToUse, juce::PropertySet& settingsToUse,
                                  OpenWindows& openWindowsToUse, RouteBanner& bannerToUse, AudioDevices& devicesToUse,
                                  MasterPanel& masterPanelToUse, MixerActions& actionsToUse, juce::Component& windowToUse)
    : host (hostToUse),
      engine (engineToUse),
      settings (settingsToUse),
      openWindows (openWindowsToUse),
      banner (bannerToUse),
      devices (devicesToUse),
      masterPanel (masterPanelToUse),
      actions (actionsToUse),
      window (windowToUse)
{
}

RoutingCommands::~RoutingCommands() = default;

} // namespace tarvik
