#pragma once

#include "engine/AudioEngine.h"
#include "ui/UiTestHelpers.h"
#include "views/TarvikLookAndFeel.h"
#include "views/kit/FakeMixerActions.h"

#include <memory>

namespace tarvik::test
{

/** The routing window's views drawn as in the program (the kit and the
    application's look and feel), over an engine that prepare() gets ready
    as "--demo" does, channels named "Ch N", with the fake actions. */
class RoutingViewTest : public orvelui::test::UiKitTest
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
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        UiKitTest::TearDown();
    }

    void prepare (int inputs, int outputs)
    {
        engine.prepare (48000.0, 256, inputs, outputs);

        for (int i = 0; i < inputs; ++i)
            engine.channels[i]->name = "Ch " + juce::String (i + 1);
    }

    std::unique_ptr<TarvikLookAndFeel> lookAndFeel;
    AudioEngine engine;
    FakeMixerActions actions;
};

} // namespace tarvik::test
