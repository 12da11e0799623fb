// The windows the command line can open by name once start-up is done, for
// pictures and checks of the windows themselves.
#include "mainwindow/MainMenu.h"

#include "mainwindow/Desks.h"
#include "mainwindow/RoutingCommands.h"
#include "mainwindow/SafeMode.h"
#include "mainwindow/ShowControl.h"
#include "mainwindow/UserKeyCommands.h"
#include "mainwindow/VolunteerMode.h"

namespace tarvik
{

juce::StringArray MainMenu::namedWindows()
{
    return { "quick-setup", "audio-settings", "plugin-manager", "routing", "audio-io", "user-key", "desk-guide",
             "remote-panel", "scene-list", "plugin-search", "learn", "privacy", "about", "main-menu" };
}

bool MainMenu::openNamedWindow (const juce::String& name)
{
    if (! namedWindows().contains (name))
        return false;

    // Every one of them could change the mix or show the PIN, so none opens
    // over a locked volunteer view; the refusal says so.
    if (controllers.volunteer.refuseWhileLocked (std::nullopt))
        return true;

    if (name == "quick-setup")         host.showQuickSetup();
    else if (name == "audio-settings") host.showAudioSettings();
    else if (name == "plugin-manager") controllers.safeMode.showPluginManager();
    else if (name == "routing")        controllers.routing.showRoutingWindow();
    else if (name == "audio-io")       controllers.routing.showAudioIOPage (0);
    else if (name == "user-key")       controllers.userKeys.showUserKeyEditor (0);
    else if (name == "desk-guide")     controllers.desks.showDeskGuide();
    else if (name == "remote-panel")   host.showRemotePanel();
    else if (name == "scene-list")     controllers.show.showSceneList();
    else if (name == "plugin-search")  host.showPluginSearch (0, 0); // channel 1's first slot
    else if (name == "learn")          host.showLearn (true);
    else if (name == "privacy")        host.showPrivacyPanel();
    else if (name == "about")          showAbout();
    else if (name == "main-menu")      showMainMenu();
    else                               return false;

    return true;
}

} // namespace tarvik
