// The window's side of the routing and device controllers: what they ask of
// the strips, the routing-mode band, the desk pages and the home screen.
#include "mainwindow/MainComponent.h"

namespace tarvik
{

/** What the audio devices ask of the window. Owned by the main component. */
class MainComponent::DevicesHost final : public AudioDevices::Host
{
public:
    explicit DevicesHost (MainComponent& m) : owner (m) {}

    void refreshStrips() override { owner.refreshStrips(); }
    void updateModeBand() override { owner.updateModeBand(); }
    void showDeskNetworkPage (int page, const juce::String& family) override { owner.showDeskNetworkPage (page, family); }
    void showDeskGuide() override { owner.showDeskGuide(); }
    void showAudioSettings() override { owner.showAudioSettings(); }

    void refreshWelcomeAudio() override
    {
        if (owner.homeScreen.isVisible())
            owner.refreshWelcomeAudio();
    }

    bool isDeskRoutingMode() override { return owner.isDeskRoutingMode(); }
    double now() override { return owner.now(); }

private:
    MainComponent& owner;
};

void MainComponent::makeAudioDevices()
{
    devicesHost = std::make_unique<DevicesHost> (*this);
    audioDevices = std::make_unique<AudioDevices> (*devicesHost, engine, settings(), banner, *deviceScanner);
}

} // namespace tarvik
