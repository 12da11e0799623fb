// The one-action desk switch of the main menu, the banner, the phone remote
// and the volunteer view.
#include "mainwindow/Desks.h"

#include "mainwindow/MainComponent.h"
#include "mainwindow/RouteBanner.h"
#include "setup/DeskSettings.h"
#include "setup/DeskSwitch.h"
#include "telemetry/Session.h"

namespace tarvik
{

namespace
{
constexpr int throughBannerSeconds = 12;
const char* const couldNotSwitch = "Couldn't switch the desk";

/** The phone's answer to the outcome of its switch. */
juce::var deskSwitchAnswer (bool through, bool ok, const juce::String& message, const juce::StringArray& behind)
{
    if (! ok)
        return makeActionResult (false, message);

    juce::String text = through ? "Back through Orvel Rack" : "Desk only: every channel on its own mic";

    if (! behind.isEmpty())
        text << ", but " << deskChannelsText (behind) << " did not follow";

    return makeActionResult (true, text);
}
} // namespace

Desks::Desks (Host& hostToUse, AudioEngine& engineToUse, juce::PropertySet& settingsToUse, RouteBanner& bannerToUse,
              OpenWindows& windows, Channels& channelsToUse)
    : host (hostToUse), engine (engineToUse), settings (settingsToUse), banner (bannerToUse), openWindows (windows),
      channels (channelsToUse)
{
}

void Desks::switchDesk (bool through)
{
    orvel::telemetry::Session::countFeature ("desk_switch");

    // One switch at a time: a second press while the desk is still being
    // told would race the first on the same desk.
    if (isDeskSwitchRunning())
    {
        banner.show (RouteBanner::problem, couldNotSwitch, WingPanel::busyText, {}, 0);
        return;
    }

    startDeskSwitch (through, false, nullptr);
}

void Desks::startDeskSwitch (bool through, bool fromShow, RemoteServer::LaterAnswer::Ptr later)
{
    deskSwitchJob.reset();

    // The switch waits on the network for up to a few hundred milliseconds a
    // query and reads every channel back; the window keeps drawing meanwhile.
    // The job reads the settings (which lock themselves) and owns everything
    // else it uses. It runs in its desk's lane, after any desk page work on
    // the same desk.
    const juce::WeakReference<Desks> self (this);
    auto& settingsToUse = settings;
    const auto port = deskPort;
    deskSwitchJob = std::make_unique<WingPanel::Job> (
        [self, &settingsToUse, through, port, fromShow, later]
        {
            juce::String message;
            juce::StringArray behind;
            const auto ok = switchDeskFromSettings (settingsToUse, through, message, port, &behind);
            juce::MessageManager::callAsync ([self, through, ok, message, behind, fromShow, later]
                                             {
                                                 if (auto* component = self.get())
                                                     component->showDeskSwitchResult (through, ok, message, behind, fromShow);

                                                 // After the settings took it, so the next state says it too.
                                                 if (later != nullptr)
                                                     later->give (deskSwitchAnswer (through, ok, message, behind));
                                             });
        },
        switchDeskLane (settingsToUse, port));
    deskSwitchJob->startThread();
}

bool Desks::isDeskSwitchRunning() const
{
    return deskSwitchJob != nullptr && deskSwitchJob->isThreadRunning();
}

void Desks::handOverSwitchJob()
{
    if (deskSwitchJob != nullptr)
        WingPanel::Job::adopt (std::move (deskSwitchJob));
}

void Desks::showDeskSwitchResult (bool through, bool ok, const juce::String& message, const juce::StringArray& behind,
                                          bool fromShow)
{
    if (! ok)
    {
        // What the desk was last told stays as it was: nothing was confirmed.
        std::vector<RouteBanner::Action> actions;
        if (! fromShow)
            actions.push_back ({ "Open the desk setup", [this] { showDeskNetworkPage (0, getDeskFamily (settings)); } });
        banner.show (RouteBanner::problem, couldNotSwitch, message, actions, 0);
        return;
    }

    // The desk took the switch: that is what it does now, even with channels
    // that did not follow (the message names them).
    settings.setValue ("remote.deskThrough", through);
    const auto name = savedDeskName (settings);
    const auto headline = name + (through ? ": through Orvel Rack" : ": desk only");
    const auto clean = behind.isEmpty();

    std::vector<RouteBanner::Action> actions;
    if (! fromShow)
        actions.push_back ({ through ? "Desk only" : "Back through Orvel Rack", [this, through] { switchDesk (! through); }, true });

    const auto good = through && clean;
    banner.show (good ? RouteBanner::good : RouteBanner::problem, headline, message, actions, good ? throughBannerSeconds : 0);
}

} // namespace tarvik
