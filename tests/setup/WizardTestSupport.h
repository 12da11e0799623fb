#pragma once

#include "engine/AudioEngine.h"
#include "engine/kit/FakeAudioDevice.h"
#include "setup/QuickSetupWizard.h"
#include "support/TestSupport.h"
#include "ui/Theme.h"
#include "ui/UiTestHelpers.h"
#include "views/TarvikLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvik::test
{

using orvelui::test::closeColour;

/** An engine prepared for a number of inputs and outputs without a device
    (a fake device type is in its manager, so the device chooser scans no real
    back end), the fonts, skin and look and feel as the program has them, and
    a wizard made on demand. */
class WizardTest : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        lookAndFeel = std::make_unique<TarvikLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    void TearDown() override
    {
        wizard.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        UiKitTest::TearDown();
    }

    /** The engine as a device of inputs and outputs leaves it, with no device open. */
    void prepare (int inputs, int outputs)
    {
        if (! typeAdded)
        {
            engine.deviceManager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> (
                FakeAudioDeviceType::numberedNames (2), FakeAudioDeviceType::numberedNames (2)));
            typeAdded = true;
        }

        engine.prepare (48000.0, 256, inputs, outputs);
    }

    /** Opens a fake device with every channel active, the engine as its callback. */
    FakeAudioDevice* open (int inputs, int outputs, int block = 256)
    {
        juce::BigInteger ins, outs;
        ins.setRange (0, inputs, true);
        outs.setRange (0, outputs, true);
        auto* device = openFakeDevice (engine.deviceManager, FakeAudioDeviceType::numberedNames (inputs),
                                       FakeAudioDeviceType::numberedNames (outputs), ins, outs, 48000.0, block);

        if (device != nullptr)
        {
            engine.deviceManager.addAudioCallback (&engine);
            engine.running = true;
        }

        typeAdded = true;
        return device;
    }

    QuickSetupWizard& make()
    {
        wizard = std::make_unique<QuickSetupWizard> (engine);
        return *wizard;
    }

    /** A click on the real button, through the framework's click path: the
        click is posted, and the button shows itself down until 100 ms after
        it was next painted, which an off-screen button is only when asked. */
    static void click (juce::Button& button)
    {
        juce::Component::SafePointer<juce::Button> safe (&button);
        button.triggerClick();
        pumpFor (20);

        if (safe != nullptr && safe->getState() == juce::Button::buttonDown)
        {
            renderComponent (*safe);
            pumpUntil ([&] { return safe == nullptr || safe->getState() != juce::Button::buttonDown; }, 2000);
        }
    }

    /** Clicks Next until the wizard shows the step. */
    void goToStep (int wanted)
    {
        while (wizard->getStep() < wanted)
        {
            const auto before = wizard->getStep();
            click (wizard->getNextButton());
            ASSERT_NE (wizard->getStep(), before) << "Next did not move on";
        }

        while (wizard->getStep() > wanted)
        {
            const auto before = wizard->getStep();
            click (wizard->getBackButton());
            ASSERT_NE (wizard->getStep(), before) << "Back did not move back";
        }
    }

    AudioEngine engine;
    std::unique_ptr<TarvikLookAndFeel> lookAndFeel;
    std::unique_ptr<QuickSetupWizard> wizard;
    bool typeAdded = false;
};

} // namespace tarvik::test
