// Device keys, their classification, channel counts and the routing kept
// with each device.
#include "mainwindow/kit/MainComponentKit.h"
#include "routing/DeviceRouting.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// A key is a driver type and a device name joined by a bar. The manual list matches whole keys
// exactly, case and trailing space included, while other desks are known by the name part alone,
// so "ALSA|SQ-6" is a desk without being listed.
TEST (MainComponentDeviceKeys, aDeskIsListedByItsWholeKeyOrKnownByName)
{
    struct Case
    {
        const char* key;
        InterfaceKind kind;
    };

    test::MainComponentKit kit;
    // One key per line. The second entry has a type but no name, and the JACK case below shows
    // that it doesn't turn every JACK device into a desk.
    kit.settings->setValue ("manualDesks", "ALSA|Stage Box 16\nJACK|\n");
    auto component = kit.make();

    for (const auto& c : { Case { "ALSA|Stage Box 16", InterfaceKind::desk },
                           Case { "JACK|Stage Box 16", InterfaceKind::generic },  // another type's device of that name
                           Case { "ALSA|stage box 16", InterfaceKind::generic },  // the list is case-sensitive
                           Case { "ALSA|Stage Box", InterfaceKind::generic },     // whole keys, never parts
                           Case { "ALSA|Stage Box 16 ", InterfaceKind::generic },
                           Case { "", InterfaceKind::generic },
                           Case { "ALSA|SQ-6", InterfaceKind::desk },             // known by its name
                           Case { "Stage Box 16", InterfaceKind::generic },       // no type part: no name
                           Case { "ALSA|Dante Virtual Soundcard", InterfaceKind::network } })
        EXPECT_EQ (component->devices().identifyDevice (c.key).kind, c.kind) << c.key;

    EXPECT_EQ (component->devices().identifyDevice ("ALSA|SQ-6").brand, "Allen & Heath");
}

TEST (MainComponentDeviceKeys, withoutADeviceTheCountsAreTheEnginesPreparedOnesAtMost128)
{
    struct Case
    {
        int inputs, outputs, wantInputs, wantOutputs;
    };

    for (const auto& c : { Case { 12, 2, 12, 2 }, Case { 0, 0, 0, 0 }, Case { 200, 130, 128, 128 } })
    {
        test::MainComponentKit kit (c.inputs, c.outputs);
        auto component = kit.make();
        ASSERT_EQ (kit.engine.deviceManager.getCurrentAudioDevice(), nullptr);

        // Starting from -1 lets the case without channels prove that both counts are written,
        // since an untouched variable would not read 0.
        int inputs = -1, outputs = -1;
        component->devices().getDeviceChannelCounts (inputs, outputs);
        EXPECT_EQ (inputs, c.wantInputs) << c.inputs;
        EXPECT_EQ (outputs, c.wantOutputs) << c.outputs;
    }
}

// The 11 makes sure the singular is chosen for the number 1 and not for a last digit of 1.
TEST (MainComponentDeviceKeys, gaveWayHeadlinesCountTheMixes)
{
    EXPECT_EQ (AudioDevices::gaveWayHeadline (1), "A mix gave way to a channel");
    EXPECT_EQ (AudioDevices::gaveWayHeadline (2), "2 mixes gave way to channels");
    EXPECT_EQ (AudioDevices::gaveWayHeadline (11), "11 mixes gave way to channels");
}

/** A main component on 8 channels that listen to their own inputs. */
struct RoutingMemory : testing::Test
{
    // Main starts on zero-based outputs 2 and 3 with no input (-1), so a test causes a clash by
    // sending a channel's direct out to 2 or 3, or by pointing Main at an input a channel uses.
    RoutingMemory()
    {
        kit.engine.mixer().setChannelCount (8);
        component = kit.make();
        kit.engine.main.outLeft = 2;
        kit.engine.main.outRight = 3;
        kit.engine.main.input = -1;
    }

    test::MainComponentKit kit { 12, 8 };
    std::unique_ptr<MainComponent> component;
};

// Main gives way twice here, once for its input and once for its right output, and the headline
// counts both. One call to rememberDeviceRouting settles the clashes in the engine, shows the
// banner and stores the routing under the current key.
TEST_F (RoutingMemory, twoMixesGivingWayAreNamedInOneBannerAndTheRoutingIsStored)
{
    kit.engine.channels[0]->directOut = 3; // Main's right output
    kit.engine.main.input = 5;             // Ch6's input
    component->devices().setCurrentDeviceKey ("ALSA|Studio 18");
    component->devices().rememberDeviceRouting();

    const auto& banner = component->views().banner;
    EXPECT_EQ (banner.getHeadline(), "2 mixes gave way to channels");
    EXPECT_EQ (banner.getTone(), 2);
    EXPECT_EQ (banner.getCountdownMs(), 10000);
    EXPECT_TRUE (banner.getActionButtons().isEmpty());

    const auto detail = banner.getDetail();
    juce::StringArray lines;
    // Each clash has its own sentence, so splitting at full stops must leave two pieces. Indices
    // are zero-based but the texts count from 1: Main's input 5 is shown as input 6.
    lines.addTokens (detail, ".", {});
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 2) << detail;
    EXPECT_TRUE (detail.startsWith ("Main L/R: input 6 is now")) << detail;
    EXPECT_TRUE (detail.contains (" hears nothing. Main L/R: output ")) << detail;
    EXPECT_TRUE (detail.endsWith (" goes nowhere.")) << detail;

    EXPECT_EQ (kit.engine.main.input.load(), -1) << "the engine took Main off the channel's input";
    EXPECT_TRUE (findDeviceRouting (component->devices().getDeviceRouting(), "ALSA|Studio 18").isValid());

    juce::ValueTree reread ("DeviceRouting");
    loadRoutingStore (reread, kit.settings->getValue ("deviceRouting"));
    EXPECT_TRUE (findDeviceRouting (reread, "ALSA|Studio 18").isValid()) << "the setting follows the store";
}

TEST_F (RoutingMemory, oneMixGivingWayIsNamedAloneAndNoConflictShowsNoBanner)
{
    component->devices().rememberDeviceRouting();
    EXPECT_FALSE (component->views().banner.isVisible());
    EXPECT_EQ (component->devices().getDeviceRouting().getNumChildren(), 0) << "no device, nothing stored";
    EXPECT_TRUE (kit.settings->getValue ("deviceRouting").isEmpty());

    // Clashes are settled even with no current device key: direct out 2 is Main's left output, so
    // Main loses it and the banner says so.
    kit.engine.channels[4]->directOut = 2;
    component->devices().rememberDeviceRouting();
    EXPECT_EQ (component->views().banner.getHeadline(), "A mix gave way to a channel");
    EXPECT_TRUE (component->views().banner.getDetail().endsWith ("goes nowhere.")) << component->views().banner.getDetail();
}

TEST_F (RoutingMemory, whileTheOutputsWaitForADeskARoutingEditStoresNothing)
{
    component->devices().setCurrentDeviceKey ("ALSA|Studio 18");
    component->devices().rememberDeviceRouting();
    const auto storedXml = kit.settings->getValue ("deviceRouting");
    ASSERT_TRUE (storedXml.isNotEmpty());
    const auto before = findDeviceRouting (component->devices().getDeviceRouting(), "ALSA|Studio 18");

    // The silenced outputs are what hold back the storing. The current key moves to the WING as
    // well, so an unwanted store would show up as a second entry.
    kit.engine.outputsSilenced = true;
    kit.engine.channels[2]->input = 9;
    component->devices().setCurrentDeviceKey ("ALSA|WING");
    component->devices().rememberDeviceRouting();

    EXPECT_EQ (kit.settings->getValue ("deviceRouting"), storedXml);
    EXPECT_EQ (component->devices().getDeviceRouting().getNumChildren(), 1);
    EXPECT_FALSE (hasDeviceRouting (component->devices().getDeviceRouting(), "ALSA|WING"));
    EXPECT_TRUE (findDeviceRouting (component->devices().getDeviceRouting(), "ALSA|Studio 18").isEquivalentTo (before));

    kit.engine.outputsSilenced = false;
    // The same call now stores under the key set while silenced, so only the storing was held
    // back, not the change of key.
    component->devices().rememberDeviceRouting();
    EXPECT_TRUE (hasDeviceRouting (component->devices().getDeviceRouting(), "ALSA|WING")) << "stored again once the desk is back";
}

TEST_F (RoutingMemory, theTwentyFifthDeviceDropsTheOldest)
{
    // The store keeps 24 devices, so Device 1 drops out and Devices 2 to 25 remain. Each key is
    // stored once, so the first stored is also the one longest untouched.
    for (int d = 1; d <= 25; ++d)
    {
        component->devices().setCurrentDeviceKey ("ALSA|Device " + juce::String (d));
        component->devices().rememberDeviceRouting();
    }

    const auto& store = component->devices().getDeviceRouting();
    EXPECT_EQ (store.getNumChildren(), 24);
    EXPECT_FALSE (hasDeviceRouting (store, "ALSA|Device 1"));
    EXPECT_TRUE (hasDeviceRouting (store, "ALSA|Device 2"));
    EXPECT_TRUE (hasDeviceRouting (store, "ALSA|Device 25"));

    // The limit must hold in the saved setting too, or the dropped device would return when that
    // text is loaded again.
    juce::ValueTree reread ("DeviceRouting");
    loadRoutingStore (reread, kit.settings->getValue ("deviceRouting"));
    EXPECT_EQ (reread.getNumChildren(), 24);
    EXPECT_FALSE (hasDeviceRouting (reread, "ALSA|Device 1"));
}
} // namespace
} // namespace tarvik
