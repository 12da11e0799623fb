/*
 * Two checks of the home screen inside a real main component, made by a test kit. The first looks
 * at its state straight after construction: hidden, a child of the component, every callback set.
 * The second calls the rate and buffer callbacks directly, as a choice on the screen would, and
 * reads the result from the engine's device manager. A refused choice must end in one dialog and
 * leave the device open on the setup that last worked.
 */
#include "engine/kit/FakeAudioDevice.h"
#include "mainwindow/kit/MainComponentKit.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (MainComponentHome, theHomeScreenStartsHiddenWithTheVersionAndEveryCallback)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    auto& home = component->views().homeScreen;

    EXPECT_FALSE (home.isVisible());
    EXPECT_EQ (home.getParentComponent(), component.get());
    EXPECT_EQ (home.versionText, MainComponent::versionText);

    // A callback left unset would show only once the user picks that entry, so each is tested
    // here. A failure does not say which one was empty.
    for (bool set : { home.onContinue != nullptr, home.onNewSession != nullptr, home.onOpen != nullptr,
                      home.onVolunteer != nullptr, home.onInputsOutputs != nullptr, home.onMoreSettings != nullptr,
                      home.onLearn != nullptr, home.onChangeName != nullptr, home.onOpenRecent != nullptr,
                      home.onDeviceChosen != nullptr, home.onSampleRateChosen != nullptr,
                      home.onBufferSizeChosen != nullptr, home.onModeChosen != nullptr })
        EXPECT_TRUE (set);
}

TEST (MainComponentHome, aRateOrBufferChoiceChangesTheDeviceAndARefusedOneKeepsTheWorkingSetup)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    auto& devices = kit.engine.deviceManager;
    auto* device = test::openFakeDevice (devices, test::FakeAudioDeviceType::numberedNames (4),
                                         test::FakeAudioDeviceType::numberedNames (2), 0b1111, 0b11, 48000.0, 256);
    ASSERT_NE (device, nullptr);
    device->refusedRate = 96000.0;
    auto& home = component->views().homeScreen;

    home.onSampleRateChosen (44100.0);
    home.onBufferSizeChosen (128);
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 128);
    EXPECT_TRUE (kit.dialogs->shown.empty());

    // The refusal goes on the device the manager holds now, not through the older pointer, as the
    // two changes above may have replaced the object.
    dynamic_cast<test::FakeAudioDevice*> (devices.getCurrentAudioDevice())->refusedRate = 96000.0;
    home.onSampleRateChosen (96000.0);
    ASSERT_EQ (kit.dialogs->shown.size(), 1u);
    EXPECT_EQ (kit.dialogs->shown[0].title, "Couldn't change the sample rate");
    EXPECT_TRUE (kit.dialogs->shown[0].text.contains ("96000")) << kit.dialogs->shown[0].text;

    // The device plays on as it was.
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (devices.getCurrentAudioDevice()->isOpen());
    EXPECT_EQ (devices.getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 128);
}
} // namespace
} // namespace tarvik
