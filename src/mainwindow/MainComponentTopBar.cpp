// The top bar's callbacks and the help cards' setting: what each button and
// click area of the bar starts, and whether hover help shows.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"
#include "platform/SettingsValues.h"
#include "ui/HelpCards.h"

namespace tarvik
{

void MainComponent::wireTopBar()
{
    topBar.onMenu = [this] { showMainMenu(); };
    topBar.onSafeModeClick = [this] { safeMode().showSafeModeNotice(); };
    topBar.onElapsedClick = [this] { barStatus->restartElapsed(); };
    topBar.onLearn = [this] { windowSettings().showLearn (windowSettings().getLearnPanel() == nullptr); };
    topBar.onRecord = [this] { recording->recordButtonClicked(); };
    topBar.onRoutingClick = [this] { routing().showRoutingModeMenu (&topBar); };

    topBar.setLearnDot (settings().getValue ("learn.seen") != versionText);

    // The cards exist here when a window is made again; at start-up the
    // application applies the setting once it has made them.
    applyHelpCardsSetting();
}

void MainComponent::applyHelpCardsSetting()
{
    orvelui::HelpCards::setEnabled (platform::readSettingBool (settings(), "helpCards", true));
}

} // namespace tarvik
