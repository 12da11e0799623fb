#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
juce::StringArray selectorTexts (MainComponent& component)
{
    juce::StringArray texts;

    for (auto* button : component.getMixSelectorButtons())
        texts.add (button->getButtonText());

    return texts;
}

TEST (MainComponentStrips, oneStripPerShownChannelAndBusLaidOutEvery106)
{
    test::MainComponentKit kit (24, 8);
    const auto bus = kit.engine.addBus ("Wedges", false, false);
    ASSERT_EQ (bus, 0);
    auto component = kit.make();

    ASSERT_EQ (component->getChannelStrips().size(), 24);
    ASSERT_EQ (component->getBusStrips().size(), 1);
    EXPECT_EQ (component->getChannelStrips()[3]->getBounds().getX(), 3 * 106);
    EXPECT_EQ (component->getChannelStrips()[3]->getWidth(), 100);
    EXPECT_EQ (component->getAddTile().getX(), 24 * 106);
    EXPECT_EQ (component->getBusStrips()[0]->getX(), 24 * 106 + 134);
    EXPECT_EQ (component->getStripContainer().getWidth(), 106 * 24 + 128 + 106);
    EXPECT_EQ (component->getStripContainer().getHeight(), component->getStripViewport().getHeight() - 14);
    EXPECT_EQ (component->getChannelCountButton().getButtonText(), juce::String (juce::CharPointer_UTF8 ("24 channels  \xe2\x96\xbe")));
    EXPECT_FALSE (component->getOpenAudioSettingsButton().isVisible());
    EXPECT_EQ (selectorTexts (*component), juce::StringArray ({ "Main L/R", "Wedges" }));
    EXPECT_EQ ((int) component->getMixSelectorButtons()[1]->getProperties()["bus"], 0);
    EXPECT_EQ (component->getMixSelectorButtons()[0]->getTooltip(), "Faders control the main mix");
}

TEST (MainComponentStrips, withNoChannelsTheAddTileAndTheAudioSettingsButtonShow)
{
    test::MainComponentKit kit (0, 2);
    auto component = kit.make();

    EXPECT_TRUE (component->getChannelStrips().isEmpty());
    EXPECT_TRUE (component->getAddTile().isVisible());
    EXPECT_EQ (component->getAddTile().getX(), 0);
    EXPECT_TRUE (component->getOpenAudioSettingsButton().isVisible());
    EXPECT_EQ (component->getChannelCountButton().getButtonText(), juce::String (juce::CharPointer_UTF8 ("0 channels  \xe2\x96\xbe")));
    EXPECT_TRUE (component->getChannelSelection().isEmpty());

    kit.engine.setChannelCount (1);
    component->rebuildStrips();
    EXPECT_FALSE (component->getOpenAudioSettingsButton().isVisible());
    EXPECT_EQ (component->getChannelCountButton().getButtonText(), juce::String (juce::CharPointer_UTF8 ("1 channel  \xe2\x96\xbe")));
}

TEST (MainComponentStrips, pairingHidesAStripAndASelectionOfTheHiddenHalfMovesToItsPartner)
{
    struct Case { int channels, selected, paired, countAfter, expected; };

    // The last case: the selection lies past the new end, and the new last
    // channel is the hidden half of a pair.
    for (const auto& c : { Case { 12, 5, 4, 12, 4 }, Case { 12, 11, 10, 12, 10 }, Case { 16, 14, 10, 12, 10 } })
    {
        test::MainComponentKit kit (c.channels, 2);
        auto component = kit.make();
        component->selectChannel (c.selected, 0);

        juce::String error;
        kit.engine.setChannelCount (c.countAfter);
        ASSERT_TRUE (kit.engine.setChannelStereo (c.paired, true, error)) << error;
        component->rebuildStrips();

        EXPECT_EQ (component->getChannelStrips().size(), c.countAfter - 1);
        EXPECT_EQ (component->getChannelSelection().size(), 1);
        EXPECT_EQ (component->getChannelSelection().getFirst(), c.expected) << "selected " << c.selected;
        EXPECT_NE (component->findChannelStrip (c.expected), nullptr);
        EXPECT_TRUE (component->findChannelStrip (c.expected)->isSelected());
        EXPECT_EQ (component->findChannelStrip (c.paired + 1), nullptr);
    }
}

TEST (MainComponentStrips, aTargetBusThatGoesOrBecomesAGroupGivesTheFadersBackToMain)
{
    test::MainComponentKit kit;
    const auto first = kit.engine.addBus ("Wedges", false, false);
    const auto second = kit.engine.addBus ("Stream", true, false);
    auto component = kit.make();

    component->setMixTarget (second);
    EXPECT_EQ (component->getMixTarget(), second);
    EXPECT_TRUE (component->getMixSelectorButtons()[2]->getToggleState());
    EXPECT_FALSE (component->getMixSelectorButtons()[0]->getToggleState());
    EXPECT_TRUE (component->getBusStrips()[1]->isMixTarget());

    kit.engine.removeBus (second);
    component->rebuildStrips();
    EXPECT_EQ (component->getMixTarget(), -1);
    EXPECT_EQ (selectorTexts (*component), juce::StringArray ({ "Main L/R", "Wedges" }));
    EXPECT_TRUE (component->getMixSelectorButtons()[0]->getToggleState());

    component->setMixTarget (first);
    kit.engine.setBusIsGroup (first, true);
    component->rebuildStrips();
    EXPECT_EQ (component->getMixTarget(), -1);
    EXPECT_EQ (selectorTexts (*component), juce::StringArray ({ "Main L/R" }));
    EXPECT_EQ (component->getBusStrips().size(), 1); // a group keeps its strip
}

TEST (MainComponentStrips, eightBusesDisableAddBus)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    EXPECT_TRUE (component->getAddBusButton().isEnabled());

    for (int i = 0; i < 8; ++i)
        ASSERT_GE (kit.engine.addBus ("Mix " + juce::String (i + 1), false, false), 0);

    component->rebuildStrips();
    EXPECT_FALSE (component->getAddBusButton().isEnabled());
    EXPECT_EQ (component->getMixSelectorButtons().size(), 9);

    kit.engine.removeBus (3);
    component->rebuildStrips();
    EXPECT_TRUE (component->getAddBusButton().isEnabled());
}

TEST (MainComponentStrips, choosingABusTargetCountsOncePerChangeAndMainNever)
{
    test::ScopedUsageCounts usage;
    test::MainComponentKit kit;
    const auto bus = kit.engine.addBus ("Wedges", false, false);
    auto component = kit.make();

    component->setMixTarget (bus);
    component->setMixTarget (bus);
    EXPECT_EQ (usage.count ("mix_target"), 1);

    component->setMixTarget (-1);
    component->setMixTarget (-1);
    EXPECT_EQ (usage.count ("mix_target"), 1);

    component->getMixSelectorButtons()[1]->triggerClick();
    EXPECT_TRUE (test::pumpUntil ([&] { return component->getMixTarget() == bus; }, 2000));
    EXPECT_EQ (usage.count ("mix_target"), 2);
}

juce::MouseEvent pressOn (juce::Component& target, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, {}, now, 1, false);
}

TEST (MainComponentStrips, aRightPressOnABusSelectorOpensThatBussMenuAndOnMainNothing)
{
    test::MainComponentKit kit;

    for (int i = 0; i < 4; ++i)
        kit.engine.addBus ("Mix " + juce::String (i + 1), false, false);

    auto component = kit.make();
    auto& buttons = component->getMixSelectorButtons();
    ASSERT_EQ (buttons.size(), 5);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier), left (juce::ModifierKeys::leftButtonModifier);

    EXPECT_EQ (MainComponent::busMenuFor (pressOn (*buttons[4], right), component.get()), 3);
    EXPECT_EQ (MainComponent::busMenuFor (pressOn (*buttons[4], left), component.get()), -1);
    EXPECT_EQ (MainComponent::busMenuFor (pressOn (*buttons[0], right), component.get()), -1);
    EXPECT_EQ (MainComponent::busMenuFor (pressOn (*component, right), component.get()), -1);
}
} // namespace
} // namespace tarvik
