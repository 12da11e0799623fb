// The top bar's callbacks: what each button and click area of the bar starts.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::wireTopBar()
{
    topBar.onMenu = [this] { mainMenu().showMainMenu(); };
    topBar.onSafeModeClick = [this] { safeMode().showSafeModeNotice(); };
    topBar.onElapsedClick = [this] { barStatus->restartElapsed(); };
    topBar.onLearn = [this] { windowSettings().showLearn (windowSettings().getLearnPanel() == nullptr); };
    topBar.onRecord = [this] { recording->recordButtonClicked(); };
    topBar.onRoutingClick = [this] { routing().showRoutingModeMenu (&topBar); };

    topBar.setLearnDot (settings().getValue ("learn.seen") != versionText);
}

} // namespace tarvik
