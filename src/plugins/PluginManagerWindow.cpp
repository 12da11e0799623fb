#include "plugins/PluginManagerWindow.h"

#include "ui/Theme.h"

namespace tarvik::pluginmanager
{

std::unique_ptr<juce::PluginListComponent> makeList (juce::AudioPluginFormatManager& formats, juce::KnownPluginList& list,
                                                     const juce::File& appDataFolder, juce::PropertiesFile* settings)
{
    auto component = std::make_unique<juce::PluginListComponent> (formats, list, appDataFolder.getChildFile (scanMarkerName),
                                                                  settings);
    // Without a thread JUCE scans on the message thread, and one file may
    // take a sandbox child up to a minute: the window would stand still.
    component->setNumberOfThreadsForScanning (1);
    component->setSize (width, height);
    return component;
}

juce::DialogWindow* launch (std::unique_ptr<juce::PluginListComponent> list, juce::Component* centreAround)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = Theme::panel;
    options.content.setOwned (list.release());
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    return options.launchAsync();
}

} // namespace tarvik::pluginmanager
