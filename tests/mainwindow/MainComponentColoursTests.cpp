// The vocal-focus menu of the strips' focus control and the channel colours
// (the swatches above the strips, the channel menu's colours and colouring
// by name), on the main component's own strips over a demo engine.
#include "kit/MainComponentKit.h"
#include "kit/MenuCapture.h"
#include "kit/UsageCounts.h"
#include "routing/StripColours.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
constexpr int shift = juce::ModifierKeys::shiftModifier;

// Ten named channels behind a real main component. The names are picked so that roles and colours
// can be worked out from them, apart from "Input 9" and "Mystery", which say nothing about their
// source.
class ChannelColours : public testing::Test
{
protected:
    void SetUp() override
    {
        const juce::StringArray names { "Lead Vox", "Kick", "Choir", "Bass", "Pastor", "Keys", "Gtr", "Loop", "Input 9", "Mystery" };
        kit.engine.mixer().setChannelCount (names.size());

        for (int c = 0; c < names.size(); ++c)
            kit.engine.channels[c]->name = names[c];

        // The names were written straight into the channels, so the roles drawn from them have to
        // be refreshed before the component is made.
        kit.engine.mixer().refreshChannelRoles();
        main = kit.make();
        // With the heartbeat stopped the strips don't refresh by themselves; a test that needs
        // fresh strip text calls pollMeters() itself.
        main->heartbeat().setHeartbeatRunning (false);
        menus = std::make_unique<test::MenuCapture> (*main);
    }

    EngineChannel& channel (int c) { return *kit.engine.channels[c]; }
    static juce::uint32 paletteColour (int i) { return getStripPalette()[(size_t) i].argb; }

    // Member order matters from here on. The folder exists before the environment variable points
    // to it, and both come before the kit, so settings looked up through XDG_CONFIG_HOME land in
    // the temporary folder. Destruction runs backwards: the menu capture goes before the
    // component, and the component before the kit's engine.
    test::ScopedTempFolder config;
    test::ScopedEnvironment configHome { "XDG_CONFIG_HOME", config.get().getFullPathName() };
    test::MainComponentKit kit;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<test::MenuCapture> menus;
};

// Compares the complete menu as text, so a changed id, tick, order or wording fails here.
TEST_F (ChannelColours, theFocusMenuOfOneChannelShowsItsRoleTheSwitchAndBothDipsTicked)
{
    ASSERT_TRUE (test::clickAndWait (main->views().stripArea.findChannelStrip (0)->getFocusButton()));
    ASSERT_EQ (menus->count, 1);
    EXPECT_EQ (menus->target, &main->views().stripArea.findChannelStrip (0)->getFocusButton());

    // In the captured text "#" marks a heading, "---" a separator, ">" a submenu with its items
    // indented, "[x]" a tick and "(off)" a disabled item. The number is the item id; for the dips
    // it is 100 or 200 plus the decibels, so 105 is 5 dB under the lead.
    const juce::StringArray expected {
        "# Lead Vox: vocal focus (Main L/R only)",
        "1 Auto: from the name (Lead) [x]",
        "2 Lead: the pastor, the lead voice. Everything else dips under it",
        "3 Voice: BVs, choir. The instruments dip under them",
        "4 Instrument: band, keys, drums. Dips under the voices",
        "5 Other: dips under the lead only",
        "6 Never dips",
        "---",
        "20 Vocal focus on (whole session) [x]",
        "> Everything dips under the lead by",
        "  103 3 dB", "  105 5 dB [x]", "  108 8 dB", "  112 12 dB",
        "> The instruments dip under the voices by",
        "  200 Not at all", "  202 2 dB", "  203 3 dB [x]", "  205 5 dB",
        "---",
        "30 Only Orvel Rack's Main L/R and groups dip. What goes back to the desk is untouched. (off)",
    };
    EXPECT_EQ (menus->lines(), expected) << menus->lines().joinIntoString ("\n");
}

TEST_F (ChannelColours, aDipBetweenTheChoicesTicksNoneAndNotAtAllTurnsTheVoicesDipOff)
{
    test::ScopedUsageCounts usage;
    // 7 dB lies between the offered 5 and 8, so neither may be ticked, and the stored value isn't
    // rounded to a choice.
    kit.engine.focusLeadDb.store (7.0f); // as a session file may hold it
    main->mixer().showVocalFocusMenu (3, nullptr);

    for (const auto dB : { 3, 5, 8, 12 })
        EXPECT_FALSE (menus->line (100 + dB).endsWith ("[x]")) << dB;

    // The base id itself, 200 plus 0 dB, is "Not at all" and stores 0. The menu is opened anew
    // before each further pick.
    menus->pick (Channels::voicesDipItemBase);
    EXPECT_EQ (kit.engine.focusVoicesDb.load(), 0.0f);
    main->mixer().showVocalFocusMenu (3, nullptr);
    menus->pick (108);
    EXPECT_EQ (kit.engine.focusLeadDb.load(), 8.0f);
    main->mixer().showVocalFocusMenu (3, nullptr);
    menus->pick (Channels::focusOnItem);
    EXPECT_FALSE (kit.engine.focusOn.load());
    // One count for each of the three picks: the voices' dip, the lead's dip and the switch.
    EXPECT_EQ (usage.count ("focus_change"), 3);
}

// A role picked on a selected channel goes to the whole selection; on a channel outside it, to
// that channel alone.
TEST_F (ChannelColours, aRoleChosenOnOneOfThreeSelectedSetsAllThreeAndAutoFollowsEachName)
{
    main->mixer().selectChannel (0, 0);
    // Shift extends the selection from channel 0 to 2, so channel 1 is selected without being
    // clicked.
    main->mixer().selectChannel (2, shift);
    channel (1).focus = roleLead; // the clicked channel's choice decides the ticks

    main->mixer().showVocalFocusMenu (1, nullptr);
    EXPECT_EQ (menus->lines()[0], "# 3 channels: vocal focus (Main L/R only)");
    // Auto still names what "Kick" would give, Instrument, although the channel is set to Lead and
    // that line has the tick.
    EXPECT_EQ (menus->line (1), "1 Auto: from the name (Instrument)");
    EXPECT_EQ (menus->line (2), "2 Lead: the pastor, the lead voice. Everything else dips under it [x]");

    menus->pick (3); // Voice
    for (int c = 0; c <= 2; ++c)
    {
        EXPECT_EQ (channel (c).focus, roleVoice) << c;
        EXPECT_EQ (channel (c).effectiveRole.load(), roleVoice) << c;
    }
    EXPECT_EQ (channel (3).focus, roleAuto) << "not selected";

    main->mixer().showVocalFocusMenu (1, nullptr);
    menus->pick (1); // Auto
    // Auto is resolved per channel: "Lead Vox" becomes lead, "Kick" instrument and "Choir" voice,
    // though one pick set all three.
    EXPECT_EQ (channel (0).effectiveRole.load(), roleLead);
    EXPECT_EQ (channel (1).effectiveRole.load(), roleInstrument);
    EXPECT_EQ (channel (2).effectiveRole.load(), roleVoice);

    // One channel that is not among the selected: only it.
    main->mixer().showVocalFocusMenu (5, nullptr);
    menus->pick (6);
    EXPECT_EQ (channel (5).focus, roleNeverDips);
    EXPECT_EQ (channel (5).effectiveRole.load(), roleNeverDips);
    // Polled by hand because the fixture stopped the heartbeat; the button's text is read right
    // after.
    main->views().stripArea.findChannelStrip (5)->pollMeters();
    EXPECT_EQ (main->views().stripArea.findChannelStrip (5)->getFocusButton().getButtonText(), "OFF");
    EXPECT_EQ (channel (0).focus, roleAuto);
}

//==============================================================================
TEST_F (ChannelColours, aClickOnASwatchColoursTheSelectionAndAStereoPartnerFollows)
{
    juce::String error;
    // Channel 2 takes channel 3 as its partner. The selection below covers only 1 and 2, so colour
    // on 3 can come only from the pair.
    ASSERT_TRUE (kit.engine.mixer().setChannelStereo (2, true, error)) << error;
    main->rebuildStrips();
    main->mixer().selectChannel (1, 0);
    main->mixer().selectChannel (2, shift);

    auto& swatches = main->views().headerRow.getSwatches();
    // Sized to hold twelve swatches, so the positions used here fall inside the component. The
    // spot for index 5 is its left edge plus 18 pixels, and the gap there still belongs to the
    // swatch on its left.
    swatches.setSize (Swatches::firstX + Swatches::step * 12, 40);
    const auto x = (float) (Swatches::firstX + Swatches::step * 5 + 18); // in the gap after Green
    swatches.mouseMove (test::mouseAt (swatches, { x, 20.0f }, {}));
    EXPECT_EQ (swatches.getHoverIndex(), 5);
    EXPECT_EQ (swatches.getTooltip(), "Green (Guitars): colour the selected channels");
    test::clickAt (swatches, { x, 20.0f });

    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ (channel (c).colour, paletteColour (5)) << "channel " << c;

    EXPECT_NE (channel (0).colour, paletteColour (5));
    EXPECT_EQ (swatches.currentColour(), paletteColour (5)) << "the ring follows the anchor";

    // Left of the first swatch nothing is picked.
    test::clickAt (swatches, { (float) Swatches::firstX - 1.0f, 20.0f });
    // Had the click been clamped to the first swatch, channel 1 would now have colour 0 instead of
    // 5.
    EXPECT_EQ (channel (1).colour, paletteColour (5));
}

// Colours channels 4 and 5 through the menu of one of them, then uses that shared colour to select
// them again.
TEST_F (ChannelColours, theChannelMenusColourItemColoursTheSelectionAndSelectsByColour)
{
    main->mixer().selectChannel (4, 0);
    main->mixer().selectChannel (5, juce::ModifierKeys::ctrlModifier);
    main->mixer().showChannelMenu (5, nullptr);
    menus->pick (Channels::colourItemBase + 7); // Blue

    EXPECT_EQ (channel (4).colour, paletteColour (7));
    EXPECT_EQ (channel (5).colour, paletteColour (7));

    // Selecting channel 0 alone drops the pair first. The final size of 2 shows that selecting by
    // colour replaces this selection and doesn't add to it.
    main->mixer().selectChannel (0, 0);
    main->mixer().showChannelMenu (4, nullptr);
    menus->pick (Channels::channelSelectColour);
    EXPECT_TRUE (main->mixer().isChannelSelected (4));
    EXPECT_TRUE (main->mixer().isChannelSelected (5));
    EXPECT_EQ (main->selection().getChannelSelection().size(), 2);
}

// The banner counts strips, not channels: eleven channels with one stereo pair make ten strips.
// "Input 9" and "Mystery" aren't recognised, which leaves 8 coloured and 2 named in the detail.
TEST_F (ChannelColours, colouringByNameColoursTheNamesItKnowsAndCountsTheRest)
{
    test::ScopedUsageCounts usage;
    juce::String error;
    ASSERT_TRUE (kit.engine.mixer().setChannelStereo (6, true, error)) << error; // Gtr takes Loop as its partner
    kit.engine.mixer().setChannelCount (11);
    kit.engine.channels[10]->name = "Vocal 2";
    main->rebuildStrips();
    ASSERT_EQ (main->views().stripArea.getChannelStrips().size(), 10);
    // Kept before colouring, to compare with afterwards.
    const auto mystery = channel (9).colour;

    main->mixer().showChannelMenu (0, nullptr);
    menus->pick (Channels::channelColourByName);

    // Held by reference, so the checks after the second colouring read the new text.
    const auto& banner = main->views().banner;
    EXPECT_EQ (banner.getHeadline(), "Coloured 8 channels by name");
    EXPECT_EQ (banner.getDetail(), "2 names didn't say what they are; colour those with the swatches above the strips.");
    EXPECT_EQ (banner.getCountdownMs(), 10000);
    EXPECT_TRUE (banner.getActionButtons().isEmpty());
    EXPECT_EQ (usage.count ("colour_by_name"), 1);

    EXPECT_EQ (channel (0).colour, paletteColour (0)) << "vocals red";
    EXPECT_EQ (channel (1).colour, paletteColour (2)) << "drums orange";
    EXPECT_EQ (channel (6).colour, paletteColour (5)) << "guitars green";
    // "Loop" would go by its own name if it had a strip; as the partner of "Gtr" it gets guitar
    // green instead.
    EXPECT_EQ (channel (7).colour, paletteColour (5)) << "the hidden partner takes its colour";
    EXPECT_EQ (channel (9).colour, mystery) << "an unmatched name keeps its colour";

    // Every name known: the sentence of the colours.
    channel (8).name = "Keys 2";
    channel (9).name = "Click";
    main->channels().colourAllByName();
    EXPECT_EQ (banner.getHeadline(), "Coloured 10 channels by name");
    EXPECT_EQ (banner.getDetail(), "Vocals red, speech pink, drums orange, bass yellow, guitars green, keys blue, "
                                   "playback violet, FX teal.");
}

} // namespace
} // namespace tarvik
