// The window's side of the phone remote (PhoneRemote): the strips, the
// meter holds, the session's name, the volunteer lock and view it asks for.
#include "mainwindow/MainComponent.h"
#include "mainwindow/MainComponentHosts.h"

namespace tarvik
{

/** The window side of the phone remote. Owned by the main component. */
class MainComponent::Hosts::RemoteHost final : public PhoneRemote::Host
{
public:
    explicit RemoteHost (MainComponent& m) : owner (m) {}

    bool refuseWhileLocked (std::optional<volunteer::Allowed> request) override
    {
        return owner.volunteerMode->refuseWhileLocked (request);
    }

    bool isVolunteerLocked() override { return owner.volunteerMode->isVolunteerLocked(); }

    juce::String sessionName() override
    {
        return TopBarStatus::sessionNameFor (owner.sessions().getCurrentSessionFile());
    }

    juce::Array<int> getStripChannels() override { return owner.views().stripArea.getStripChannels(); }
    float getMeterHold (int channel) override { return owner.heartbeat().getMeterHold (channel); }
    void refreshStrips() override { owner.refreshStrips(); }
    void noteSessionChange() override { owner.sessions().noteSessionChange(); }
    juce::Component* window() override { return &owner; }

    void refreshChannelStrip (int channel) override
    {
        if (auto* strip = owner.views().stripArea.findChannelStrip (channel))
            strip->refreshRouting();
    }

    void showOnVolunteerView (const StatusSnapshot& snapshot) override
    {
        if (owner.views().volunteerView.isVisible())
            owner.views().volunteerView.update (snapshot);
    }

private:
    MainComponent& owner;
};

std::unique_ptr<PhoneRemote::Host> MainComponent::Hosts::makeRemoteHost (MainComponent& window)
{
    return std::make_unique<RemoteHost> (window);
}

void MainComponent::makeRemote()
{
    controllers.phoneRemote = std::make_unique<PhoneRemote> (*hosts->remote, engine, settings(), views().banner, openWindows, *controllers.deskCommands,
                                                 *controllers.safeModeCommands);
    controllers.phoneRemote->startFromSettings();
}

} // namespace tarvik
