// The windows the command line can open by name once start-up is done, for
// pictures and checks of the windows themselves.
#include "mainwindow/MainComponent.h"

namespace tarvik
{

juce::StringArray MainComponent::namedWindows()
{
    return { "quick-setup", "audio-settings", "plugin-manager", "routing", "audio-io", "user-key", "desk-guide",
             "remote-panel", "scene-list", "plugin-search", "learn", "privacy", "about", "main-menu" };
}

bool MainComponent::openNamedWindow (const juce::String& name)
{
    if (! namedWindows().contains (name))
        return false;

    // Every one of them could change the mix or show the PIN, so none opens
    // over a locked volunteer view; the refusal says so.
    if (volunteerMode->refuseWhileLocked (std::nullopt))
        return true;

    if (name == "quick-setup")         home().showQuickSetup();
    else if (name == "audio-settings") windowSettings().showAudioSettings();
    else if (name == "plugin-manager") safeMode().showPluginManager();
    else if (name == "routing")        routing().showRoutingWindow();
    else if (name == "audio-io")       routing().showAudioIOPage (0);
    else if (name == "user-key")       userKeyController->showUserKeyEditor (0);
    else if (name == "desk-guide")     deskCommands->showDeskGuide();
    else if (name == "remote-panel")   remote().showRemotePanel();
    else if (name == "scene-list")     showController->showSceneList();
    else if (name == "plugin-search")  slots().showPluginSearch (0, 0, nullptr); // channel 1's first slot
    else if (name == "learn")          windowSettings().showLearn (true);
    else if (name == "privacy")        windowSettings().showPrivacyPanel();
    else if (name == "about")          showAbout();
    else if (name == "main-menu")      showMainMenu();
    else                               return false;

    return true;
}

} // namespace tarvik
