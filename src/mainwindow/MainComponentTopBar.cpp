// The top bar's callbacks: what each button and click area of the bar starts.
#include "mainwindow/MainComponent.h"

#include "engine/AudioEngine.h"

namespace tarvik
{

void MainComponent::wireTopBar()
{
    views().topBar.onMenu = [this] { mainMenu().showMainMenu(); };
    views().topBar.onSafeModeClick = [this] { safeMode().showSafeModeNotice(); };
    views().topBar.onElapsedClick = [this] { controllers.barStatus->restartElapsed(); };
    views().topBar.onLearn = [this] { windowSettings().showLearn (windowSettings().getLearnPanel() == nullptr); };
    views().topBar.onRecord = [this] { controllers.recording->recordButtonClicked(); };
    views().topBar.onRoutingClick = [this] { routing().showRoutingModeMenu (&views().topBar); };

    views().topBar.setLearnDot (settings().getValue ("learn.seen") != versionText);
}

} // namespace tarvik
