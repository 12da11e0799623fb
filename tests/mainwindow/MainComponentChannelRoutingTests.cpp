// The channel strips' input and output menus, built for given engines,
// walked item by item and answered with ids, for one channel and for a
// selection.
#include "engine/kit/FakeAudioDevice.h"
#include "mainwindow/kit/RoutingMenuKit.h"
#include "views/ViewTestHelpers.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::MenuItem;

// Fixture for the input and output menus. start() sets up an interface with the given inputs and
// outputs, items() reads the menu last shown and choose() answers it by id. In both menus 100 + n
// stands for the input or output with zero-based index n, and 600 + b for group bus b. The low ids
// differ between the two menus: 1 is Automatic for inputs but Main L/R for outputs.
struct ChannelRouting : test::RoutingMenuFixture
{
    /** Channels first..last selected as a click and a shift-click do. */
    void selectRange (int first, int last)
    {
        // The plain click drops any earlier selection and sets the end from which the shift-click
        // extends.
        component->mixer().selectChannel (first, 0);
        component->mixer().selectChannel (last, MixerActions::shiftFlag);
        ASSERT_EQ (component->selection().getChannelSelection().size(), last - first + 1);
    }

    // Goes through kit on every call, so it also finds the right channel after a test has called
    // start() a second time.
    EngineChannel& channel (int index) { return *kit->engine.channels[index]; }
};

//==============================================================================
TEST_F (ChannelRouting, aChannelOutsideTheSelectionIsPatchedAloneAndASelectedOneTakesTheWholeSelection)
{
    start (8, 8);
    selectRange (1, 3);

    component->mixer().showChannelInputMenu (5, nullptr);
    EXPECT_EQ (items().front(), MenuItem::header ("Input for Input 6"));
    // Id 106 is input index 6, shown to the user as Input 7. The selected channels 1 to 3 stay at
    // -1, the value for automatic.
    choose (106);
    EXPECT_EQ (channel (5).input.load(), 6);
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ (channel (c).input.load(), -1) << c;

    component->mixer().showChannelInputMenu (2, nullptr);
    auto all = items();
    EXPECT_EQ (all.front(), MenuItem::header ("Input for 3 selected channels"));
    // The fields are text, id, ticked and enabled. Automatic is ticked because all three selected
    // channels still have input -1.
    EXPECT_EQ (all[1], (MenuItem { "Automatic (each channel uses its own input)", 1, true, true }));
    EXPECT_EQ (all[2], (MenuItem { "None (these channels hear nothing)", 2, false, true }));
    choose (104);
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ (channel (c).input.load(), 4) << c;

    // Now every chosen channel is on input 5: ticked, with nobody else there.
    component->mixer().showChannelInputMenu (1, nullptr);
    all = items();
    EXPECT_EQ (test::find (all, 104), (MenuItem { "Input 5", 104, true, true }));
    // Automatic and a fixed input exclude each other, so choosing input 5 took this tick away.
    EXPECT_FALSE (test::find (all, 1).ticked);
}

TEST_F (ChannelRouting, aStereoChannelGetsInputPairsAndNoneOnAOneInputInterface)
{
    start (1, 2);
    // A stereo channel takes the next channel as its partner, so at least two channels are needed
    // even with a single input.
    kit->engine.mixer().setChannelCount (2);
    juce::String error;
    ASSERT_TRUE (kit->engine.mixer().setChannelStereo (0, true, error)) << error;

    component->mixer().showChannelInputMenu (0, nullptr);
    auto all = items();
    EXPECT_EQ (all.front(), MenuItem::header ("Input for Input 1 (stereo)"));
    // With one input there is no pair to offer: the menu ends at the section's header and has no
    // id from 100 up.
    EXPECT_EQ (all.back(), MenuItem::header ("Choose an input pair"));
    EXPECT_TRUE (test::idsFrom (all, 100).empty());

    // A new start means a new engine state, so the channel count and the stereo switch are set
    // again. Six inputs make three pairs.
    start (6, 2);
    kit->engine.mixer().setChannelCount (6);
    ASSERT_TRUE (kit->engine.mixer().setChannelStereo (0, true, error)) << error;
    // Channel 2 is on Input 3 automatically, the first input of the pair 3-4. Its own name makes
    // it worth listing; a channel with its default name would not appear, as the next pair shows.
    channel (2).name = "Gtr";
    component->mixer().showChannelInputMenu (0, nullptr);
    EXPECT_EQ (test::textsFrom (items(), 100),
               (juce::StringArray { "Inputs 1-2", "Inputs 3-4" + test::dotSeparator + "also on Gtr", "Inputs 5-6" }))
        << "a stereo channel's pair names the channels on its first input";
}

TEST_F (ChannelRouting, noneKeepsTheInputNumberSoAutomaticAndInputsWorkAfterIt)
{
    start (8, 8);
    component->mixer().showChannelInputMenu (2, nullptr);
    choose (106);
    component->mixer().showChannelInputMenu (2, nullptr);
    choose (2);
    EXPECT_TRUE (channel (2).noInput.load());
    EXPECT_EQ (channel (2).input.load(), 6);

    component->mixer().showChannelInputMenu (2, nullptr);
    auto all = items();
    EXPECT_TRUE (test::find (all, 2).ticked);
    EXPECT_FALSE (test::find (all, 106).ticked) << "an input that is off is not ticked";

    // Automatic clears both: the flag goes off and the number returns to -1. For a single channel
    // the entry then names the input it stands for, Input 3 for channel 2.
    choose (1);
    EXPECT_FALSE (channel (2).noInput.load());
    EXPECT_EQ (channel (2).input.load(), -1);
    component->mixer().showChannelInputMenu (2, nullptr);
    EXPECT_EQ (test::find (items(), 1), (MenuItem { "Automatic (Input 3)", 1, true, true }));
}

TEST_F (ChannelRouting, theOtherChannelsOnAnInputAreNamedUnlessTheyKeepTheirAutomaticDefault)
{
    start (8, 8);
    channel (0).name = "Vocals";
    channel (0).input.store (2);  // Input 3, beside channel 3 on it automatically
    channel (4).name = "Bass";    // automatic on Input 5, renamed

    // Opened on channel 6, so channels 0 and 4 both count as others. Channel 3 sits on Input 4
    // automatically under its default name, which is why that entry has no addition.
    component->mixer().showChannelInputMenu (6, nullptr);
    auto all = items();
    EXPECT_EQ (test::find (all, 102).text, "Input 3" + test::dotSeparator + "also on Vocals");
    EXPECT_EQ (test::find (all, 103).text, "Input 4");
    EXPECT_EQ (test::find (all, 104).text, "Input 5" + test::dotSeparator + "also on Bass");

    // A chosen channel is not listed on its own menu.
    component->mixer().showChannelInputMenu (0, nullptr);
    EXPECT_EQ (test::find (items(), 102).text, "Input 3");
}

//==============================================================================
TEST_F (ChannelRouting, severalChosenChannelsSeeTheDirectOutsDisabled)
{
    start (8, 8);
    selectRange (0, 2);
    // Opened on the middle channel of the selection, so the header, the group entry and every
    // choice speak for all three.
    component->mixer().showChannelOutputMenu (1, nullptr);

    auto all = items();
    EXPECT_EQ (all.front(), MenuItem::header ("3 channels go to"));
    EXPECT_EQ (test::find (all, 8).text, "New group from these 3 channels...");
    EXPECT_TRUE (std::find (all.begin(), all.end(), MenuItem::header ("Its own output (one channel at a time)"))
                 != all.end());
    const auto outs = test::idsFrom (all, 100);
    ASSERT_EQ (outs.size(), 8u);
    // An output can be picked as direct out for one channel at a time, so the entries stay visible
    // but disabled.
    for (const auto id : outs)
        EXPECT_FALSE (test::find (all, id).enabled) << id;

    // Id 9 takes the chosen channels out of the mix. Channel 3, just past the selection, has to
    // keep its place in Main.
    choose (9);
    for (int c = 0; c <= 2; ++c)
        EXPECT_FALSE (channel (c).toMain.load()) << c;
    EXPECT_TRUE (channel (3).toMain.load());
}

TEST_F (ChannelRouting, oneChannelsMenuNamesWhatIsOnEachOutputAndPatchesItsDirectOut)
{
    start (8, 8);
    // The fixed start of the menu. Main L/R holds outputs 1 and 2 here, which is why those two
    // entries name it and Out 3 does not.
    const std::vector<MenuItem> expectedTop {
        MenuItem::header ("Input 2 goes to"),
        { "Main L/R", 1, true, true },
        { "New group from this channel...", 8, false, true },
        { "Not in the mix (direct out only)", 9, false, true },
        MenuItem::separator(),
        MenuItem::header ("Also out of its own output (direct out)"),
        { "No direct output", 2, true, true },
        { "Out 1" + test::dotSeparator + "now Main L", 100, false, true },
        { "Out 2" + test::dotSeparator + "now Main R", 101, false, true },
        { "Out 3", 102, false, true },
    };
    component->mixer().showChannelOutputMenu (1, nullptr);
    auto all = items();
    ASSERT_GE (all.size(), expectedTop.size());
    // Compares as many items as the table holds; the size check above keeps the iterator range
    // inside the menu.
    EXPECT_EQ (std::vector<MenuItem> (all.begin(), all.begin() + (long) expectedTop.size()), expectedTop);
    EXPECT_EQ (test::find (all, 4), (MenuItem { "Same as the input (mono)", 4, true, true }));
    EXPECT_EQ (test::find (all, 6).text, "Stereo pair (mono in, stereo out: stereo plugins work)");
    // Pre-fader applies to the direct out, so it is disabled until the channel has one; after Out
    // 1 is chosen below it becomes available.
    EXPECT_EQ (test::find (all, 3), (MenuItem { "Take it before the fader (pre-fader)", 3, false, false }));
    EXPECT_EQ (all.back(), (MenuItem { "Routing window (every channel and output at once)...", 7, false, true }));

    // The direct out takes Out 1 from Main L; pre-fader comes on and flips.
    choose (100);
    EXPECT_EQ (channel (1).directOut.load(), 0);
    // An output has one owner here: giving Out 1 to the channel sets Main's left side to -1.
    EXPECT_EQ (kit->engine.main.outLeft.load(), -1);
    component->mixer().showChannelOutputMenu (1, nullptr);
    all = items();
    EXPECT_EQ (test::find (all, 100), (MenuItem { "Out 1", 100, true, true })) << "its own direct out is not named";
    EXPECT_TRUE (test::find (all, 3).enabled);
    choose (3);
    EXPECT_TRUE (channel (1).directOutPre.load());
    component->mixer().showChannelOutputMenu (1, nullptr);
    EXPECT_TRUE (test::find (items(), 3).ticked);
    // In the output menu id 2 means no direct output, which puts -1 back.
    choose (2);
    EXPECT_EQ (channel (1).directOut.load(), -1);
}

TEST_F (ChannelRouting, groupBusesAreOfferedAndTakeTheChosenChannels)
{
    start (8, 8);
    const auto bus = kit->engine.mixer().addBus ("Drums", true, false);
    kit->engine.mixer().setBusIsGroup (bus, true);
    selectRange (0, 1);

    component->mixer().showChannelOutputMenu (0, nullptr);
    // The id is built from the bus index, so the entry can be found whatever slot addBus returned.
    EXPECT_EQ (test::find (items(), 600 + bus), (MenuItem { "Drums   (group, into Main L/R)", 600 + bus, false, true }));
    choose (600 + bus);
    for (int c = 0; c <= 1; ++c)
    {
        EXPECT_EQ (channel (c).group.load(), bus) << c;
        // A grouped channel keeps toMain on. The menu nevertheless ticks the group and not Main
        // L/R, because the channel reaches Main through the group.
        EXPECT_TRUE (channel (c).toMain.load()) << c;
    }

    component->mixer().showChannelOutputMenu (0, nullptr);
    auto all = items();
    EXPECT_TRUE (test::find (all, 600 + bus).ticked);
    EXPECT_FALSE (test::find (all, 1).ticked);
    choose (1);
    // Checked on channel 1 although the menu was opened on channel 0: leaving the group also
    // applies to the whole selection.
    EXPECT_EQ (channel (1).group.load(), -1);
}

TEST_F (ChannelRouting, newGroupHandsTheChosenChannelsToTheGroupDialog)
{
    start (8, 8);
    selectRange (4, 6);
    // The answers must be in place before choose(8), which opens the group dialog.
    kit->dialogs->answer = 1;
    kit->dialogs->answerText = "Keys";

    component->mixer().showChannelOutputMenu (5, nullptr);
    choose (8);
    ASSERT_FALSE (kit->dialogs->shown.empty());
    EXPECT_EQ (kit->dialogs->shown.back().text, "3 channels go into it, and it goes into Main L/R.");

    const auto buses = kit->engine.mixer().getActiveBuses();
    ASSERT_EQ (buses.size(), 1);
    EXPECT_EQ (kit->engine.buses[buses[0]]->name, "Keys");
    // Walks all eight channels, so it also catches one outside 4 to 6 that was taken into the
    // group.
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ (channel (c).group.load(), c >= 4 && c <= 6 ? buses[0] : -1) << c;
}

struct WidthCase
{
    // outputs is a count while the other two are zero-based indices, with -1 for no direct out.
    int outputs, directOut, expectedDirectOut;
    juce::String headline, detail;
    int tone, countdownMs;
};

TEST_F (ChannelRouting, makingADirectOutAPairMovesItOrTakesItOffWithItsBanner)
{
    const std::vector<WidthCase> cases {
        { 8, 3, 2, "Keys now returns on a pair",
          "Stereo outputs always use a pair starting on an odd output: Outputs 3-4.", RouteBanner::neutral,
          RoutingCommands::pairBannerSeconds * 1000 },
        { 5, 4, -1, "Keys has no output pair", "There's no output after 5 to make a pair. Choose another output.",
          RouteBanner::problem, 0 },
        { 8, 2, 2, {}, {}, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.directOut);
        start (8, c.outputs);
        channel (0).name = "Keys";
        channel (0).directOut.store (c.directOut);
        // Closes whatever banner may be showing, so the visibility check speaks for this choice
        // alone.
        component->views().banner.close();

        component->mixer().showChannelOutputMenu (0, nullptr);
        choose (6);
        // The channel becomes two outputs wide in each case, even where its direct out had to be
        // dropped.
        EXPECT_EQ (channel (0).outWidth.load(), 2);
        EXPECT_EQ (channel (0).directOut.load(), c.expectedDirectOut);

        auto& banner = component->views().banner;
        // An empty headline in the table stands for a case that shows no banner.
        EXPECT_EQ (banner.isVisible(), c.headline.isNotEmpty());

        if (c.headline.isNotEmpty())
        {
            EXPECT_EQ (banner.getHeadline(), c.headline);
            EXPECT_EQ (banner.getDetail(), c.detail);
            EXPECT_EQ (banner.getTone(), c.tone);
            EXPECT_EQ (banner.getCountdownMs(), c.countdownMs);
        }
    }
}

TEST_F (ChannelRouting, aPairedDirectOutsMenuListsPairsAndNamesBothOutputs)
{
    start (8, 8);
    channel (0).outWidth.store (2);
    kit->engine.main.outRight.store (3); // Main L on Out 1, Main R on Out 4
    component->mixer().showChannelOutputMenu (0, nullptr);

    auto all = items();
    EXPECT_EQ (all.front(), MenuItem::header ("Input 1 (stereo) goes to"));
    // Main R is on Out 4, the second half of its pair, and is still named: outputs look at both
    // halves, unlike the input pairs, which list channels by the first input.
    EXPECT_EQ (test::textsFrom (all, 100),
               (juce::StringArray { "Out 1-2" + test::dotSeparator + "now Main L",
                                    "Out 3-4" + test::dotSeparator + "now Main R", "Out 5-6", "Out 7-8" }));
}

//==============================================================================
/** A fake interface whose active outputs are its outputs 3 to 7. */
TEST_F (ChannelRouting, theEntriesAndTheBannerUseTheInterfacesOwnOutputNumbers)
{
    start (2, 5);
    juce::BigInteger ins, outs;
    ins.setRange (0, 2, true);
    // Bits 2 to 6 are set, which are the device's outputs 3 to 7. The engine counts the active
    // ones from 0, so index 0 is output 3 and index 4 is output 7.
    outs.setRange (2, 5, true);
    auto* device = test::openFakeDevice (kit->engine.deviceManager, test::FakeAudioDeviceType::numberedNames (2),
                                         test::FakeAudioDeviceType::numberedNames (8), ins, outs);
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (kit->engine.deviceLabels().getPhysicalOutputNumber (0), 3);

    component->mixer().showChannelOutputMenu (0, nullptr);
    const auto outTexts = test::textsFrom (items(), 100);
    ASSERT_GE (outTexts.size(), 5);
    // Compares just the start, as an entry may go on to say what is already on that output.
    EXPECT_TRUE (outTexts[0].startsWith ("Out 3"));
    EXPECT_EQ (outTexts[2], "Out 5");
    EXPECT_EQ (outTexts[4], "Out 7");

    channel (0).directOut.store (4); // the fifth active output: the device's 7
    component->mixer().showChannelOutputMenu (0, nullptr);
    choose (6);
    // Index 4 starts a pair, but there is no active output at index 5. The device does have an
    // output 8; it is not switched on, so the banner says nothing comes after 7.
    EXPECT_EQ (channel (0).directOut.load(), -1);
    EXPECT_EQ (component->views().banner.getDetail(), "There's no output after 7 to make a pair. Choose another output.");

    kit->engine.deviceManager.closeAudioDevice();
}

} // namespace
} // namespace tarvik

namespace tarvik
{
namespace
{
TEST_F (ChannelRouting, theStripAndMasterPanelButtonsOpenTheirMenus)
{
    start (8, 8);
    kit->engine.mixer().addBus ("Drums", true, false);
    component->setSize (MainComponent::defaultWidth, MainComponent::defaultHeight);
    component->heartbeat().heartbeat();
    // Checked before strip 2 is taken below, since indexing a shorter list would not be valid.
    ASSERT_GE (component->views().stripArea.getChannelStrips().size(), 3);
    ASSERT_EQ (component->views().stripArea.getBusStrips().size(), 1);

    struct Case
    {
        juce::Button* button;
        juce::String header;
    };
    auto& strip = *component->views().stripArea.getChannelStrips()[2];
    auto& busStrip = *component->views().stripArea.getBusStrips()[0];
    auto& master = component->views().masterPanel;

    // Each button is paired with the header its menu must open with, covering input and output on
    // a channel, a bus and the master panel.
    for (const auto& c : { Case { &strip.getInputButton(), "Input for Input 3" },
                           Case { &strip.getOutputButton(), "Input 3 goes to" },
                           Case { &busStrip.getInButton(), "Drums hears" },
                           Case { &busStrip.getOutButton(), "Drums goes out of" },
                           Case { master.getInputButton(), "Main L/R hears" },
                           Case { master.getOutputButton(), "Main L/R goes out of" } })
    {
        SCOPED_TRACE (c.header);
        // Cleared before each click, so a menu left from the button before cannot satisfy the
        // checks.
        lastMenu = {};
        ASSERT_TRUE (test::clickAndWait (*c.button));
        ASSERT_FALSE (items().empty());
        EXPECT_EQ (items().front(), MenuItem::header (c.header));
    }

}
} // namespace
} // namespace tarvik
