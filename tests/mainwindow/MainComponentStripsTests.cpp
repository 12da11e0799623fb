/*
 * Checks that the main window's channel strips, bus strips and header row follow the engine's
 * mixer, from strip positions to which header controls move into the "More" menu. A test sets up a
 * MainComponentKit, makes the window with kit.make() and asserts on its views. Where the mixer
 * changes after that, rebuildStrips() is called before the strips and selectors are looked at
 * again. The mix target is -1 for Main or else a bus index, so the selector of bus n stands at n +
 * 1 while no bus before it is a group. The kit is declared before the window, so the window is
 * destroyed first.
 */
#include "mainwindow/kit/MainComponentKit.h"
#include "mainwindow/kit/UsageCounts.h"
#include "routing/EngineRouting.h"
#include "support/TestSupport.h"
#include "ui/Theme.h"
#include "ui/Typefaces.h"
#include "ui/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Reads the selectors in their list order, Main first. A selector that the layout moved into the
// "More" menu stays in this list and is only invisible, so a missing text means the mix has no
// selector, not that the row was too narrow.
juce::StringArray selectorTexts (MainComponent& component)
{
    juce::StringArray texts;

    for (auto* button : component.views().headerRow.getMixSelectorButtons())
        texts.add (button->getButtonText());

    return texts;
}

TEST (MainComponentStrips, oneStripPerShownChannelAndBusLaidOutEvery106)
{
    test::MainComponentKit kit (24, 8);
    const auto bus = kit.engine.mixer().addBus ("Wedges", false, false);
    ASSERT_EQ (bus, 0);
    auto component = kit.make();

    ASSERT_EQ (component->views().stripArea.getChannelStrips().size(), 24);
    ASSERT_EQ (component->views().stripArea.getBusStrips().size(), 1);
    // A strip is 100 wide on a pitch of 106, which leaves a gap of 6: channel 3 starts at 318.
    EXPECT_EQ (component->views().stripArea.getChannelStrips()[3]->getBounds().getX(), 3 * 106);
    EXPECT_EQ (component->views().stripArea.getChannelStrips()[3]->getWidth(), 100);
    // The add tile takes the place a 25th strip would have, at 24 * 106 = 2544. The bus strip
    // starts 134 further on, at 2678, and the container is 2544 + 128 + 106 = 2778 wide, so it
    // ends 100 past the bus strip's start.
    EXPECT_EQ (component->views().stripArea.getAddTile().getX(), 24 * 106);
    EXPECT_EQ (component->views().stripArea.getBusStrips()[0]->getX(), 24 * 106 + 134);
    EXPECT_EQ (component->views().stripArea.getStripContainer().getWidth(), 106 * 24 + 128 + 106);
    EXPECT_EQ (component->views().stripArea.getStripContainer().getHeight(),
               component->views().stripArea.getStripViewport().getHeight() - 14);
    EXPECT_EQ (component->views().headerRow.getChannelCountButton().getButtonText(),
               juce::String (juce::CharPointer_UTF8 ("24 channels  \xe2\x96\xbe")));
    EXPECT_FALSE (component->views().stripArea.getOpenAudioSettingsButton().isVisible());
    EXPECT_EQ (selectorTexts (*component), juce::StringArray ({ "Main L/R", "Wedges" }));
    // The button carries the mixer's bus index, not its own position: button 1 holds 0, since Main
    // takes the first place.
    EXPECT_EQ ((int) component->views().headerRow.getMixSelectorButtons()[1]->getProperties()["bus"], 0);
    EXPECT_EQ (component->views().headerRow.getMixSelectorButtons()[0]->getTooltip(), "Faders control the main mix");
}

TEST (MainComponentStrips, withNoChannelsTheAddTileAndTheAudioSettingsButtonShow)
{
    test::MainComponentKit kit (0, 2);
    auto component = kit.make();

    EXPECT_TRUE (component->views().stripArea.getChannelStrips().isEmpty());
    EXPECT_TRUE (component->views().stripArea.getAddTile().isVisible());
    EXPECT_EQ (component->views().stripArea.getAddTile().getX(), 0);
    EXPECT_TRUE (component->views().stripArea.getOpenAudioSettingsButton().isVisible());
    EXPECT_EQ (component->views().headerRow.getChannelCountButton().getButtonText(),
               juce::String (juce::CharPointer_UTF8 ("0 channels  \xe2\x96\xbe")));
    EXPECT_TRUE (component->selection().getChannelSelection().isEmpty());

    // One channel is enough to take the audio settings button away, and the count's text has to
    // turn singular.
    kit.engine.mixer().setChannelCount (1);
    component->rebuildStrips();
    EXPECT_FALSE (component->views().stripArea.getOpenAudioSettingsButton().isVisible());
    EXPECT_EQ (component->views().headerRow.getChannelCountButton().getButtonText(),
               juce::String (juce::CharPointer_UTF8 ("1 channel  \xe2\x96\xbe")));
}

TEST (MainComponentStrips, pairingHidesAStripAndASelectionOfTheHiddenHalfMovesToItsPartner)
{
    // The count changes to countAfter before the pairing, and expected is the half of the pair
    // that keeps its strip.
    struct Case { int channels, selected, paired, countAfter, expected; };

    // The last case: the selection lies past the new end, and the new last
    // channel is the hidden half of a pair.
    for (const auto& c : { Case { 12, 5, 4, 12, 4 }, Case { 12, 11, 10, 12, 10 }, Case { 16, 14, 10, 12, 10 } })
    {
        test::MainComponentKit kit (c.channels, 2);
        auto component = kit.make();
        component->mixer().selectChannel (c.selected, 0);

        juce::String error;
        // The selection was made at the old count, and both mixer changes come before the one
        // rebuildStrips(), which has to settle them together. In the last case 14 is past the end
        // of 12 channels, the last channel is 11, and 11 is hidden by the pairing of 10, so the
        // selection has to end on 10.
        kit.engine.mixer().setChannelCount (c.countAfter);
        ASSERT_TRUE (kit.engine.mixer().setChannelStereo (c.paired, true, error)) << error;
        component->rebuildStrips();

        // A pair shows one strip, under its first channel: 12 channels with one pair give 11
        // strips.
        EXPECT_EQ (component->views().stripArea.getChannelStrips().size(), c.countAfter - 1);
        EXPECT_EQ (component->selection().getChannelSelection().size(), 1);
        EXPECT_EQ (component->selection().getChannelSelection().getFirst(), c.expected) << "selected " << c.selected;
        EXPECT_NE (component->views().stripArea.findChannelStrip (c.expected), nullptr);
        EXPECT_TRUE (component->views().stripArea.findChannelStrip (c.expected)->isSelected());
        EXPECT_EQ (component->views().stripArea.findChannelStrip (c.paired + 1), nullptr);
    }
}

TEST (MainComponentStrips, aTargetBusThatGoesOrBecomesAGroupGivesTheFadersBackToMain)
{
    test::MainComponentKit kit;
    const auto first = kit.engine.mixer().addBus ("Wedges", false, false);
    const auto second = kit.engine.mixer().addBus ("Stream", true, false);
    auto component = kit.make();

    component->views().stripArea.setMixTarget (second);
    EXPECT_EQ (component->mixer().getMixTarget(), second);
    EXPECT_TRUE (component->views().headerRow.getMixSelectorButtons()[2]->getToggleState());
    EXPECT_FALSE (component->views().headerRow.getMixSelectorButtons()[0]->getToggleState());
    EXPECT_TRUE (component->views().stripArea.getBusStrips()[1]->isMixTarget());

    // The target was index 1, and only bus 0 is left after this. The target has to fall back to
    // -1, or the faders would control a bus that is gone.
    kit.engine.mixer().removeBus (second);
    component->rebuildStrips();
    EXPECT_EQ (component->mixer().getMixTarget(), -1);
    EXPECT_EQ (selectorTexts (*component), juce::StringArray ({ "Main L/R", "Wedges" }));
    EXPECT_TRUE (component->views().headerRow.getMixSelectorButtons()[0]->getToggleState());

    component->views().stripArea.setMixTarget (first);
    // Here the index stays valid, so checking the target against the number of buses would not be
    // enough: a group has no selector, and a target on it could not be seen in the header.
    kit.engine.mixer().setBusIsGroup (first, true);
    component->rebuildStrips();
    EXPECT_EQ (component->mixer().getMixTarget(), -1);
    EXPECT_EQ (selectorTexts (*component), juce::StringArray ({ "Main L/R" }));
    EXPECT_EQ (component->views().stripArea.getBusStrips().size(), 1); // a group keeps its strip
}

TEST (MainComponentStrips, eightBusesDisableAddBus)
{
    test::MainComponentKit kit;
    auto component = kit.make();
    EXPECT_TRUE (component->views().headerRow.getAddBusButton().isEnabled());

    for (int i = 0; i < 8; ++i)
        ASSERT_GE (kit.engine.mixer().addBus ("Mix " + juce::String (i + 1), false, false), 0);

    component->rebuildStrips();
    EXPECT_FALSE (component->views().headerRow.getAddBusButton().isEnabled());
    // Eight buses and Main.
    EXPECT_EQ (component->views().headerRow.getMixSelectorButtons().size(), 9);

    // Taking out a bus from the middle is enough to allow another one, as the limit goes by how
    // many buses there are.
    kit.engine.mixer().removeBus (3);
    component->rebuildStrips();
    EXPECT_TRUE (component->views().headerRow.getAddBusButton().isEnabled());
}

TEST (MainComponentStrips, choosingABusTargetCountsOncePerChangeAndMainNever)
{
    // Declared first, so it outlives the kit and the window and is still there while they shut
    // down.
    test::ScopedUsageCounts usage;
    test::MainComponentKit kit;
    const auto bus = kit.engine.mixer().addBus ("Wedges", false, false);
    auto component = kit.make();

    component->views().stripArea.setMixTarget (bus);
    component->views().stripArea.setMixTarget (bus);
    EXPECT_EQ (usage.count ("mix_target"), 1);

    // Going to Main adds nothing, but the same bus chosen again afterwards does: the count is of
    // changes to a bus, not of different buses, so it goes 1, 1, 2 over this test.
    component->views().stripArea.setMixTarget (-1);
    component->views().stripArea.setMixTarget (-1);
    EXPECT_EQ (usage.count ("mix_target"), 1);

    // triggerClick() posts the click as a message, so the target changes only once the message
    // loop runs; the direct setMixTarget() calls above need no such wait.
    component->views().headerRow.getMixSelectorButtons()[1]->triggerClick();
    EXPECT_TRUE (test::pumpUntil ([&] { return component->mixer().getMixTarget() == bus; }, 2000));
    EXPECT_EQ (usage.count ("mix_target"), 2);
}

// Makes a mouse press without sending it anywhere. The target is both the event's component and
// its originator, and the position is the target's own origin, so a function given this event can
// tell the cases here apart only by the component and the modifiers.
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
        kit.engine.mixer().addBus ("Mix " + juce::String (i + 1), false, false);

    auto component = kit.make();
    auto& row = component->views().headerRow;
    auto& buttons = row.getMixSelectorButtons();
    ASSERT_EQ (buttons.size(), 5);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier), left (juce::ModifierKeys::leftButtonModifier);

    // Button 4 is bus 3, as Main is button 0. The -1 below means that no menu opens, whether the
    // press was a left one, on Main or on the row between the buttons.
    EXPECT_EQ (HeaderRow::busMenuFor (pressOn (*buttons[4], right), &row), 3);
    EXPECT_EQ (HeaderRow::busMenuFor (pressOn (*buttons[4], left), &row), -1);
    EXPECT_EQ (HeaderRow::busMenuFor (pressOn (*buttons[0], right), &row), -1);
    EXPECT_EQ (HeaderRow::busMenuFor (pressOn (row, right), &row), -1);
}
//==============================================================================
/** The header row at a window width, with or without the Learn panel. */
struct HeaderCase
{
    int width;
    bool learn;
};

// From here on, HeaderRow in this namespace means this fixture and hides the window's class of
// that name. A test that calls HeaderRow::busMenuFor() has to stay above this line or qualify the
// name.
class HeaderRow : public testing::TestWithParam<HeaderCase>
{
};

TEST_P (HeaderRow, noControlCoversAnotherAndEachKeepsItsWholeHitAreaWithNoneToEightMixes)
{
    const auto [width, learn] = GetParam();
    test::MainComponentKit kit (24, 24);
    autoRouteOneToOne (kit.engine, 24, 24); // the longest routing-mode text
    auto component = kit.make();
    component->setSize (width, 900);
    component->routing().updateModeBand();

    // After the size, so the panel takes its share of this width: at 1000 px
    // the row is left 369 px, the narrowest it gets.
    if (learn)
        component->windowSettings().showLearn (true);

    // A bus gets the index its name has in this list, which the sends text below relies on
    // (names[target]). The list needs an entry for each of the eight mixes.
    const juce::StringArray names { "Drummer in-ear", "Keys wedge", "Livestream", "Vocal wedges", "Bass in-ear",
                                    "Guitar wedge", "Choir monitors", "Lobby speakers" };
    auto& row = component->views().headerRow;

    // One window is kept for all the passes and gains one bus in each, so the layout is also
    // tested as it changes, not only when fresh.
    for (int mixes = 0; mixes <= 8; ++mixes)
    {
        if (mixes > 0)
        {
            ASSERT_GE (kit.engine.mixer().addBus (names[mixes - 1], false, false), 0);
            component->rebuildStrips();
        }

        // Main, then the newest bus, whose selector is the last in the list. With no mixes both
        // targets are -1; with eight they are -1 and 7.
        for (const auto target : { -1, mixes - 1 })
        {
            component->views().stripArea.setMixTarget (target);
            const auto where = juce::String (width) + (learn ? " px with Learn, " : " px, ") + juce::String (mixes)
                             + " mixes, target " + juce::String (target);

            std::vector<juce::Component*> shown;

            // Hidden controls and those with empty bounds take no room, so they are left out of
            // the overlap checks.
            for (auto* child : row.getChildren())
                if (child->isVisible() && ! child->getBounds().isEmpty())
                    shown.push_back (child);

            for (size_t i = 0; i < shown.size(); ++i)
            {
                EXPECT_TRUE (row.getLocalBounds().contains (shown[i]->getBounds())) << where;

                // Starting at i + 1 compares each pair once and never a control with itself.
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE (shown[i]->getBounds().intersects (shown[j]->getBounds()))
                        << where << ": " << shown[i]->getName() << shown[i]->getBounds().toString() << " and "
                        << shown[j]->getBounds().toString();

                // Every point of a control's area is that control's.
                const auto area = shown[i]->getBounds();
                // Bounds that don't intersect are not the whole proof, so the row is asked, every
                // 4 px, which component a press would reach. A child of the control counts as the
                // control; a point that reaches nothing, or the row itself, fails.
                for (int y = area.getY(); y < area.getBottom(); y += 4)
                    for (int x = area.getX(); x < area.getRight(); x += 4)
                    {
                        auto* hit = row.getComponentAt (x, y);
                        if (hit != shown[i] && ! shown[i]->isParentOf (hit))
                        {
                            ADD_FAILURE() << where << ": a point of " << area.toString() << " belongs to another control";
                            // Ends the outer loop as well, so a covered control is reported once
                            // and not for each of its points.
                            y = area.getBottom();
                            break;
                        }
                    }
            }

            // What is not in the row is in the "More" menu; the mix in use is always in the row.
            const auto& header = component->views().headerRow.getHeaderLayout();
            const auto& selectors = component->views().headerRow.getMixSelectorButtons();
            ASSERT_EQ (selectors.size(), mixes + 1);

            for (int i = 0; i < selectors.size(); ++i)
            {
                const auto inMenu = std::find (header.selectorsInMenu.begin(), header.selectorsInMenu.end(), i)
                                    != header.selectorsInMenu.end();
                // The two must differ: a selector is either in the row or in the menu, never in
                // both and never in neither. The add and audio buttons below follow the same rule.
                EXPECT_NE (selectors[i]->isVisible(), inMenu) << where << ", selector " << i;

                if ((int) selectors[i]->getProperties()["bus"] == target)
                    EXPECT_TRUE (selectors[i]->isVisible()) << where << ": the selected mix stays in the row";
            }

            EXPECT_NE (component->views().headerRow.getAddBusButton().isVisible(), header.addBusInMenu) << where;
            EXPECT_NE (component->views().headerRow.getAudioIOButton().isVisible(), header.audioIOInMenu) << where;
            EXPECT_TRUE (component->views().headerRow.getRoutingModeButton().isVisible()) << where;
            // The "More" button shows exactly when its menu has something in it, so it never opens
            // empty and nothing moved there is out of reach.
            EXPECT_EQ (component->views().headerRow.getHeaderMoreButton().isVisible(),
                       ! header.selectorsInMenu.empty() || header.addBusInMenu || header.audioIOInMenu
                           || header.channelCountInMenu) << where;

            // The sends line: whole, clear of every control, in the row or else in the legend row.
            if (target >= 0)
            {
                const auto text = component->views().headerRow.sendsText();
                EXPECT_EQ (text, "Faders show sends to " + names[target]);
                const auto needed = orvelui::textWidth (text, orvelui::skinFont (0, 12.0f));

                // The line is kept in one place only: once the legend row has it, the header must
                // reserve no room for it.
                if (header.sendsInLegend)
                {
                    EXPECT_TRUE (header.sendsText.isEmpty()) << where;
                }
                else
                {
                    EXPECT_GE (header.sendsText.getWidth(), needed) << where;
                    EXPECT_TRUE (row.getLocalBounds().contains (header.sendsText)) << where;

                    for (auto* c : shown)
                        EXPECT_FALSE (c->getBounds().intersects (header.sendsText)) << where << ": the sends line is covered";
                }
            }
        }
    }
}

// Each width runs with and without the Learn panel. The name generator keeps the cases apart, as
// googletest needs unique names: 1000 gives "1000" and "1000WithLearn".
INSTANTIATE_TEST_SUITE_P (WidthsAndLearn, HeaderRow,
                          testing::Values (HeaderCase { 1000, false }, HeaderCase { 1000, true }, HeaderCase { 1100, false },
                                           HeaderCase { 1100, true }, HeaderCase { 1280, false }, HeaderCase { 1280, true },
                                           HeaderCase { 1366, false }, HeaderCase { 1366, true }, HeaderCase { 1440, false },
                                           HeaderCase { 1440, true }, HeaderCase { 1920, false }, HeaderCase { 1920, true }),
                          [] (const testing::TestParamInfo<HeaderCase>& info) {
                              return std::to_string (info.param.width) + (info.param.learn ? "WithLearn" : "");
                          });

TEST (MainComponentStrips, theSendsLineIsPaintedWhereTheHeaderKeepsItsRoom)
{
    test::MainComponentKit kit (24, 24);
    kit.engine.mixer().addBus ("Drummer in-ear", false, false);
    auto component = kit.make();
    component->setSize (1000, 900);
    component->views().stripArea.setMixTarget (0);

    const auto& header = component->views().headerRow.getHeaderLayout();
    // An empty area would mean the line went to the legend row, and there would be no pixels to
    // count below.
    ASSERT_FALSE (header.sendsText.isEmpty());
    const auto image = test::renderComponent (*component);
    // The layout is in the header row's coordinates and the image in the window's, so the area is
    // moved by the row's position. This holds while the row is a direct child of the window.
    const auto area = header.sendsText.translated (component->views().headerRow.getX(), component->views().headerRow.getY());
    int accent = 0;

    // Counts the pixels close to the accent colour instead of comparing pictures, so the exact
    // shape of the letters doesn't matter; more than 60 must be found.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            accent += orvelui::test::closeColour (image.getPixelAt (x, y), Theme::accent, 60) ? 1 : 0;

    EXPECT_GT (accent, 60) << "the line is drawn in its room";
}

} // namespace
} // namespace tarvik
