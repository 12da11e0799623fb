#pragma once

#include "engine/AudioEngine.h"
#include "support/TestSupport.h"
#include "ui/UiTestHelpers.h"
#include "views/TarvikLookAndFeel.h"
#include "views/ViewTestHelpers.h"
#include "views/kit/FakeMixerActions.h"

namespace tarvik::test
{

/** Mixer views over an engine prepared for 8 inputs and 8 outputs with 8
    channels, drawn through the application's look and feel (made after the
    kit filled the theme, as in the program), with the fake actions. */
class EngineViewTest : public orvelui::test::UiKitTest
{
protected:
    void SetUp() override
    {
        UiKitTest::SetUp();
        lookAndFeel = std::make_unique<TarvikLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        engine.channelCount = 8;
        engine.prepare (48000.0, 512, 8, 8);
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        UiKitTest::TearDown();
    }

    /** Types text into a readout and ends the edit as Return would. */
    static void type (juce::Label& label, const juce::String& text)
    {
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text, false);
        label.hideEditor (false);
    }

    /** Clicks a button as the framework does: its click message arrives later. */
    static void click (juce::Button& button) { EXPECT_TRUE (clickAndWait (button)); }

    std::unique_ptr<TarvikLookAndFeel> lookAndFeel;
    AudioEngine engine;
    FakeMixerActions actions;
};

} // namespace tarvik::test
