// The one-action desk switch of the main menu, the banner, the phone remote
// and the volunteer view.
#include "mainwindow/MainComponent.h"

#include "setup/DeskSettings.h"
#include "setup/DeskSwitch.h"
#include "telemetry/Session.h"

namespace tarvik
{

namespace
{
constexpr int throughBannerSeconds = 12;
} // namespace

void MainComponent::switchDesk (bool through)
{
    orvel::telemetry::Session::countFeature ("desk_switch");

    // One switch at a time: a second press while the desk is still being
    // told would race the first on the same desk.
    if (isDeskSwitchRunning())
    {
        banner.show (RouteBanner::problem, "Couldn't switch the desk", WingPanel::busyText, {}, 0);
        return;
    }

    deskSwitchJob.reset();

    // The switch waits on the network for up to a few hundred milliseconds a
    // query; the window keeps drawing meanwhile. The job reads the settings
    // (which lock themselves) and owns everything else it uses.
    const juce::Component::SafePointer<MainComponent> self (this);
    auto& settingsToUse = settings();
    const auto port = deskPort;
    deskSwitchJob = std::make_unique<WingPanel::Job> ([self, &settingsToUse, through, port]
    {
        juce::String message;
        const auto ok = switchDeskFromSettings (settingsToUse, through, message, port);
        juce::MessageManager::callAsync ([self, through, ok, message]
                                         {
                                             if (auto* component = self.getComponent())
                                                 component->showDeskSwitchResult (through, ok, message);
                                         });
    });
    deskSwitchJob->startThread();
}

bool MainComponent::isDeskSwitchRunning() const
{
    return deskSwitchJob != nullptr && deskSwitchJob->isThreadRunning();
}

void MainComponent::showDeskSwitchResult (bool through, bool ok, const juce::String& message)
{
    if (! ok)
    {
        // What the desk was last told stays as it was: nothing was confirmed.
        banner.show (RouteBanner::problem, "Couldn't switch the desk", message,
                     { { "Open the desk setup", [this] { showDeskNetworkPage (0, getDeskFamily (settings())); } } }, 0);
        return;
    }

    settings().setValue ("remote.deskThrough", through);
    const auto name = savedDeskName (settings());

    if (through)
        banner.show (RouteBanner::good, name + ": through Orvel Rack", message,
                     { { "Desk only", [this] { switchDesk (false); }, true } }, throughBannerSeconds);
    else
        banner.show (RouteBanner::problem, name + ": desk only", message,
                     { { "Back through Orvel Rack", [this] { switchDesk (true); }, true } }, 0);
}

} // namespace tarvik
