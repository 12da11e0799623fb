// Audio devices that come and go on the real main component: a fake driver
// whose device list the test changes and announces as a driver would.
#include "engine/kit/FakeAudioDevice.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "routing/EngineRouting.h"
#include "setup/QuickSetupWizard.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
/** A main component whose engine plays on a fake driver, its heartbeat
    driven by hand on a clock the test moves. */
struct DeviceRoad : testing::Test
{
    DeviceRoad()
    {
        auto owned = std::make_unique<test::FakeAudioDeviceType> (juce::StringArray(), juce::StringArray());
        type = owned.get();
        kit.engine.deviceManager.addAudioDeviceType (std::move (owned));
        type->offer ({ { "Laptop", 2, 2 } });
        component = kit.make();
        component->heartbeat().setHeartbeatRunning (false);
        component->setClock ([this] { return clock; });
    }

    ~DeviceRoad() override
    {
        kit.engine.deviceManager.removeAudioCallback (&kit.engine);
        kit.engine.deviceManager.closeAudioDevice();
    }

    /** Lets the change messages arrive, then the settle time pass; each
        time until the rules have the device lists they asked for. */
    void settle()
    {
        test::pumpFor (50);
        listed();
        clock += DeviceChanges::settleMs + 50;
        component->heartbeat().heartbeat();
        listed();
    }

    void listed()
    {
        EXPECT_TRUE (test::pumpUntil ([this] { return ! component->devices().isListingDevices(); }, 10000));
    }

    int activeInputs() const
    {
        auto* device = kit.engine.deviceManager.getCurrentAudioDevice();
        return device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits() : -1;
    }

    test::MainComponentKit kit { 2, 2 };
    test::FakeAudioDeviceType* type = nullptr;
    std::unique_ptr<MainComponent> component;
    double clock = 10000.0;
};

TEST_F (DeviceRoad, aFortyEightChannelDeskOpenedAfterATwoChannelDeviceRunsOnAllItsChannels)
{
    component->devices().switchToAudioDevice ("Fake|Laptop");
    ASSERT_EQ (component->devices().makeCurrentDeviceKey(), "Fake|Laptop");
    kit.engine.enableAllDeviceChannels(); // as start-up does
    ASSERT_EQ (activeInputs(), 2);

    type->offer ({ { "Laptop", 2, 2 }, { "Desk 48", 48, 48 } });
    component->devices().switchToAudioDevice ("Fake|Desk 48");
    ASSERT_EQ (component->devices().makeCurrentDeviceKey(), "Fake|Desk 48");
    EXPECT_EQ (activeInputs(), 48);
    EXPECT_EQ (kit.engine.deviceManager.getCurrentAudioDevice()->getActiveOutputChannels().countNumberOfSetBits(), 48);
}

TEST_F (DeviceRoad, aDeskThatGoesAwayHoldsEveryOutputOfTheNextBlockWhileTheMetersGoOn)
{
    type->offer ({ { "Laptop", 2, 2 }, { "Behringer WING", 8, 8 } });
    component->devices().switchToAudioDevice ("Fake|Behringer WING");
    kit.engine.deviceManager.addAudioCallback (&kit.engine);
    settle();
    ASSERT_EQ (component->devices().getCurrentDeviceKey(), "Fake|Behringer WING");
    ASSERT_EQ (kit.engine.getRoutingMode(), RoutingMode::oneToOne) << "a first desk is routed one to one";

    // Unplugged: the manager falls back to the computer's device.
    type->offer ({ { "Laptop", 2, 2 } });
    settle();
    ASSERT_EQ (component->devices().getCurrentDeviceKey(), "Fake|Laptop");
    EXPECT_TRUE (kit.engine.outputsSilenced.load());
    EXPECT_EQ (component->devices().getAwaitedDeskKey(), "Fake|Behringer WING");
    EXPECT_EQ (component->views().banner.getHeadline(), "Lost Behringer WING");

    auto* device = type->lastDevice;
    ASSERT_NE (device, nullptr);
    kit.engine.channels[0]->peakLeft = 0.0f;
    device->runBlock (0.5f, 256);
    EXPECT_EQ (device->lastOutputs.getMagnitude (0, device->lastOutputs.getNumSamples()), 0.0f);
    EXPECT_GT (kit.engine.channels[0]->peakLeft.load(), 0.1f) << "the meters go on";

    // Plugged back in: switched to at once and played again.
    type->offer ({ { "Laptop", 2, 2 }, { "Behringer WING", 8, 8 } });
    settle();
    settle();
    EXPECT_EQ (component->devices().getCurrentDeviceKey(), "Fake|Behringer WING");
    EXPECT_FALSE (kit.engine.outputsSilenced.load());
    EXPECT_EQ (component->views().banner.getHeadline(), "Behringer WING is back");
}

TEST_F (DeviceRoad, aMixBuiltWithQuickSetupAfterTheDeskWasLostPlays)
{
    type->offer ({ { "Laptop", 2, 2 }, { "Behringer WING", 8, 8 } });
    component->devices().switchToAudioDevice ("Fake|Behringer WING");
    kit.engine.deviceManager.addAudioCallback (&kit.engine);
    settle();
    type->offer ({ { "Laptop", 2, 2 } });
    settle();
    ASSERT_TRUE (kit.engine.outputsSilenced.load());
    ASSERT_EQ (component->views().banner.getHeadline(), "Lost Behringer WING");

    // "Build my mix", clicked on the wizard the main menu opens.
    component->home().showQuickSetup();
    auto* dialog = component->home().getQuickSetupDialog();
    ASSERT_NE (dialog, nullptr);
    auto* wizard = dynamic_cast<QuickSetupWizard*> (dialog->getContentComponent());
    ASSERT_NE (wizard, nullptr);

    for (int guard = 0; guard < 5 && wizard->getNextButton().getButtonText() != "Build my mix"; ++guard)
        ASSERT_TRUE (test::clickAndWait (wizard->getNextButton()));

    ASSERT_EQ (wizard->getNextButton().getButtonText(), "Build my mix");
    ASSERT_TRUE (test::clickAndWait (wizard->getNextButton()));

    EXPECT_FALSE (kit.engine.outputsSilenced.load()) << "the mix just built is held silent";
    EXPECT_TRUE (component->devices().getAwaitedDeskKey().isEmpty());
    EXPECT_FALSE (component->views().banner.isVisible()) << "no banner says the outputs are held";

    auto* device = type->lastDevice;
    ASSERT_NE (device, nullptr);
    device->runBlock (0.5f, 256);
    EXPECT_GT (device->lastOutputs.getMagnitude (0, device->lastOutputs.getNumSamples()), 0.0f);
}

} // namespace
} // namespace tarvik
