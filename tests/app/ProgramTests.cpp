// Runs the built program itself, as a user would start it.
#include "engine/mixer/EngineLevels.h"
#include "mainwindow/MainLayout.h"
#include "views/ChannelStripLayout.h"
#include "views/MasterPanelLayout.h"
#include "support/JackServer.h"
#include "support/ProgramFixture.h"
#include "support/ProgramLock.h"
#include "support/WindowWatch.h"
#include "ui/Skins.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr juce::uint32 windowDesign = 0xff111110; // the window's background in the Dark skin
constexpr juce::uint32 panelDesign = 0xff171614;  // the placeholder views' panel colour
constexpr juce::uint32 userKeysPanelDesign = 0xff121211;  // the user keys bar's own panel
constexpr juce::uint32 topBarTopDesign = 0xff1b1a17; // the top of the top bar's gradient
constexpr juce::uint32 cardDesign = 0xff1a1917;   // a strip's card
constexpr juce::uint32 controlDesign = 0xff1f1d1a; // a selected strip's card
constexpr juce::uint32 wellDesign = 0xff0b0b0a;   // value wells and the name box

juce::Colour inSkin (int skin, juce::uint32 design) { return juce::Colour (orvelui::remapColour (skin, design)); }

/** Whether the pixel lies within a panel's vertical gradient of fill: each
    channel between the fill darkened (x 0.943) and lightened (5 % to white). */
testing::AssertionResult inPanelGradient (const juce::Image& image, int x, int y, juce::Colour fill)
{
    const auto pixel = image.getPixelAt (x, y);
    const auto within = [] (int value, int channel) {
        return value >= (int) (channel * 0.9433963) - 1 && value <= (int) (255.0 - (255 - channel) * 0.952381) + 1;
    };

    if (within (pixel.getRed(), fill.getRed()) && within (pixel.getGreen(), fill.getGreen()) && within (pixel.getBlue(), fill.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << pixel.toDisplayString (true)
                                       << ", outside the gradient of " << fill.toDisplayString (true);
}

TEST_F (ProgramTest, aDemoStartShowsTheWindowWithItsViewsWhereTheLayoutPutsThem)
{
    ORVEL_REQUIRE_DISPLAY();
    int exitCode = -1;
    const auto image = shot ({ "--demo", "12", "--no-welcome" }, exitCode);

    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1440);
    EXPECT_EQ (image.getHeight(), 900);
    EXPECT_TRUE (appData().isDirectory());

    const auto layout = MainLayout::compute (1440, 900, {});
    const auto window = inSkin (0, windowDesign), panel = inSkin (0, panelDesign);

    // The window colour where no view lies: left of the strip column, between
    // the strips and the master column, under the rows.
    EXPECT_TRUE (test::pixelIs (image, 10, 400, window));
    EXPECT_TRUE (test::pixelIs (image, layout.master.getX() - 10, 400, window));
    EXPECT_TRUE (test::pixelIs (image, 700, image.getHeight() - 6, window));

    // The always-shown views at their rows and columns.
    EXPECT_TRUE (test::pixelIs (image, 4, 4, inSkin (0, topBarTopDesign), 3)) << "top bar";
    EXPECT_TRUE (test::pixelIs (image, 4, layout.topBar.getBottom() - 1, inSkin (0, 0xff000000))) << "top bar";
    // The master panel's two cards in their gradient of the panel colour.
    const auto master = MasterPanelLayout::compute (layout.master.getWidth(), layout.master.getHeight(), false);
    EXPECT_TRUE (inPanelGradient (image, layout.master.getX() + 4, layout.master.getY() + master.chainArea.getCentreY(), panel)) << "chain card";
    EXPECT_TRUE (inPanelGradient (image, layout.master.getRight() - 4, layout.master.getY() + master.mainArea.getCentreY(), panel)) << "Main card";
    EXPECT_EQ (layout.master.getRight(), 1440 - 24);
    EXPECT_TRUE (test::pixelIs (image, layout.userKeys.getX() + 4, layout.userKeys.getCentreY(), inSkin (0, userKeysPanelDesign))) << "user keys";
    EXPECT_TRUE (test::pixelIs (image, layout.master.getRight() + 12, 400, window)) << "right margin";
}

TEST_F (ProgramTest, theMainWindowIsMadeOnceAndNoOtherOfItsNameEverShows)
{
    ORVEL_REQUIRE_DISPLAY();
    const test::WindowWatch watch;
    ASSERT_TRUE (watch.isWatching());

    auto running = startHeld ({ "--demo", "4", "--no-welcome", "--shot", folder.file ("window.png").getFullPathName(), "3" });
    ASSERT_NE (running, nullptr);
    const auto pid = test::instanceLockHolder();
    ASSERT_NE (pid, 0);
    ASSERT_TRUE (running->waitForProcessToFinish (60000));
    EXPECT_EQ (running->getExitCode(), 0u);

    // From its first moment to its end the program mapped one window of its
    // name, the one that the screenshot was taken of.
    const auto windows = watch.windowsOf (pid, "Orvel Rack");
    EXPECT_EQ (windows.size(), 1u) << "windows mapped: " << watch.describe();
    EXPECT_TRUE (folder.file ("window.png").existsAsFile());
}

TEST_F (ProgramTest, aDemoOfTwentyFourInputsShowsARealStripEvery106PixelsInItsColour)
{
    ORVEL_REQUIRE_DISPLAY();
    int exitCode = -1;
    const auto image = shot ({ "--demo", "24", "--outs", "8", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_TRUE (image.isValid());

    const auto layout = MainLayout::compute (1440, 900, {});
    const auto viewport = layout.viewport;
    const auto strips = StripLayout::compute (viewport.getWidth(), viewport.getHeight(), 24, 0, 0);
    ChannelStripLayout::Input input;
    input.width = StripLayout::stripWidth;
    input.height = strips.containerHeight;
    input.shownSlots = strips.insertRows;
    const auto strip = ChannelStripLayout::compute (input);
    const auto well = inSkin (0, wellDesign);
    int probed = 0;

    // Every strip that lies wholly in the visible part of the viewport: the
    // channel colour along the name box's top, the box's tinted well below
    // it, the level readout's well and the card between the strip's edge
    // and its fader column (the first strip is selected).
    for (int i = 0; StripLayout::channelX (i) + StripLayout::stripWidth <= viewport.getWidth(); ++i, ++probed)
    {
        const auto x = viewport.getX() + StripLayout::channelX (i);
        const auto y = viewport.getY();
        const auto colour = channelPairColour (i);
        EXPECT_TRUE (test::pixelIs (image, x + 50, y + strip.name.getY() + 2, colour, 3)) << "strip " << i;
        EXPECT_TRUE (test::pixelIs (image, x + 50, y + strip.name.getY() + 30, well.overlaidWith (colour.withAlpha ((juce::uint8) 33)), 3))
            << "strip " << i;
        EXPECT_TRUE (test::pixelIs (image, x + strip.level.getX() + 3, y + strip.level.getCentreY(), well, 3)) << "strip " << i;
        EXPECT_TRUE (test::pixelIs (image, x + 4, y + strip.faderArea.getCentreY(), inSkin (0, i == 0 ? controlDesign : cardDesign), 2))
            << "strip " << i;
        EXPECT_TRUE (test::pixelIs (image, x + strip.meterLeft.getCentreX(), y + strip.meterLeft.getBottom() - 3, inSkin (0, cardDesign), 40))
            << "no meter bar in a silent demo, strip " << i;
    }

    EXPECT_GE (probed, 10);

    // The 72 px top band, the master column 24 from the right edge.
    const auto panel = inSkin (0, panelDesign), window = inSkin (0, windowDesign);
    EXPECT_TRUE (test::pixelIs (image, 1439, 71, inSkin (0, 0xff000000))) << "the top bar's bottom line";
    EXPECT_TRUE (test::pixelIs (image, 1439, 72, window));
    EXPECT_TRUE (inPanelGradient (image, 1440 - 28, 400, panel)) << "the Main card";
    EXPECT_TRUE (test::pixelIs (image, 1440 - 23, 400, window));

    // With channels there is no gold "Open audio settings" in the strip
    // panel: the strips lie where it would be, with only their own small
    // gold details (the fader caps, the selected strip's outline).
    const auto button = layout.openAudioSettings;
    EXPECT_LT (test::countPixels (image, button, juce::Colour (orvelui::remapColour (0, 0xffddb66e)), 40), button.getWidth() * button.getHeight() / 20);
}

TEST_F (ProgramTest, aStoredSkinPaintsTheWindowInItsColourAndOutOfRangeValuesAreClamped)
{
    ORVEL_REQUIRE_DISPLAY();
    struct Case { int stored, shown; };

    for (const auto& c : { Case { 0, 0 }, Case { 1, 1 }, Case { 2, 2 }, Case { 3, 3 }, Case { 4, 4 },
                           Case { -3, 0 }, Case { 7, 4 } })
    {
        seedSetting ("skin", juce::String (c.stored));
        int exitCode = -1;
        const auto image = shot ({ "--demo", "--no-welcome" }, exitCode);
        ASSERT_EQ (exitCode, 0) << "skin " << c.stored;
        EXPECT_TRUE (test::pixelIs (image, 10, 400, inSkin (c.shown, windowDesign))) << "skin " << c.stored;

        // The second strip's card (the first is selected) beside its fader column.
        const auto viewport = MainLayout::compute (1440, 900, {}).viewport;
        EXPECT_TRUE (test::pixelIs (image, viewport.getX() + StripLayout::channelX (1) + 4, viewport.getCentreY(), inSkin (c.shown, cardDesign)))
            << "skin " << c.stored;
    }
}

TEST_F (ProgramTest, theHeaderRowButtonsAreDrawnFlatInTheirOwnColoursThroughTheSkin)
{
    ORVEL_REQUIRE_DISPLAY();
    const auto layout = MainLayout::compute (1440, 900, {});
    const auto row = layout.headerRow;
    const auto top = row.getY() + 4, height = layout.headerRowHeight - 8;

    // "Main L/R", the first mix selector, is on (the faders show the main mix):
    // its own on-colour, flat, under a white line at 0.28. The routing-mode
    // button has a colour of its own: flat under a line at 0.07.
    const auto selectorLeft = row.getX() + HeaderRowLayout::selectorsLeft;
    const auto routingRight = row.getRight() - HeaderRowLayout::countWidth - HeaderRowLayout::buttonGap
                            - HeaderRowLayout::audioIOWidth - HeaderRowLayout::buttonGap;

    for (int skin : { 0, 1 })
    {
        seedSetting ("skin", juce::String (skin));
        int exitCode = -1;
        const auto image = shot ({ "--demo", "12", "--no-welcome" }, exitCode);
        ASSERT_EQ (exitCode, 0) << "skin " << skin;
        ASSERT_TRUE (image.isValid());

        const auto white = inSkin (skin, 0xffffffff);
        const auto selectorOn = inSkin (skin, 0xff2a2824);
        EXPECT_TRUE (test::pixelIs (image, selectorLeft + 6, top + 6, selectorOn)) << "skin " << skin;
        EXPECT_TRUE (test::pixelIs (image, selectorLeft + 6, top + height - 6, selectorOn)) << "flat, skin " << skin;
        EXPECT_TRUE (test::pixelIs (image, selectorLeft + 40, top + 1, selectorOn.overlaidWith (white.withAlpha (0.28f)), 3))
            << "skin " << skin;

        const auto routing = inSkin (skin, 0xff2a2213);
        EXPECT_TRUE (test::pixelIs (image, routingRight - 8, top + 6, routing)) << "skin " << skin;
        EXPECT_TRUE (test::pixelIs (image, routingRight - 8, top + height - 6, routing)) << "flat, skin " << skin;
        EXPECT_TRUE (test::pixelIs (image, routingRight - 30, top + 1, routing.overlaidWith (white.withAlpha (0.07f)), 3))
            << "skin " << skin;
    }
}

TEST_F (ProgramTest, aScreenshotNamedLikeTheSandboxWordIsTakenByTheMainProgram)
{
    ORVEL_REQUIRE_DISPLAY();
    const auto file = folder.file ("tarvik-sandbox.png");
    ASSERT_EQ (run ({ "--demo", "--no-welcome", "--shot", file.getFullPathName(), "1" }, 60000), 0);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getWidth(), 1440);
}

TEST_F (ProgramTest, aScreenshotThatCannotBeWrittenEndsWithAnError)
{
    ORVEL_REQUIRE_DISPLAY();
    juce::String output;
    EXPECT_NE (run ({ "--demo", "--shot", folder.file ("no/such/folder/shot.png").getFullPathName(), "1" }, 60000, &output), 0);
    EXPECT_TRUE (output.contains ("screenshot")) << output;
}

TEST_F (ProgramTest, aFirstRunStoresThatSetupHappenedAndADemoRunStoresNoDevice)
{
    ORVEL_REQUIRE_DISPLAY();
    int exitCode = -1;
    shot ({ "--demo" }, exitCode);
    ASSERT_EQ (exitCode, 0);

    auto stored = readSettings();
    EXPECT_EQ (stored->getValue ("setupDone"), "1");
    EXPECT_FALSE (stored->containsKey ("audioDevice"));
    EXPECT_EQ (stored->getValue ("remote.pin").length(), 4);
}

TEST_F (ProgramTest, settingsThatAreNoXmlOrMistypedGiveTheDefaults)
{
    ORVEL_REQUIRE_DISPLAY();
    ASSERT_TRUE (appData().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithText ("this is not a settings file <PROPERTIES"));

    int exitCode = -1;
    auto image = shot ({ "--demo", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    EXPECT_TRUE (test::pixelIs (image, 10, 400, inSkin (0, windowDesign)));
    EXPECT_EQ (readSettings()->getValue ("setupDone"), "1");

    // Mistyped values: a skin that is no number, a PIN of letters, a routing store that is no XML.
    seedSetting ("skin", "bright");
    seedSetting ("remote.pin", "abcd");
    seedSetting ("deviceRouting", "<DeviceRouting><Device");
    image = shot ({ "--demo", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    EXPECT_TRUE (test::pixelIs (image, 10, 400, inSkin (0, windowDesign)));
    const auto pin = readSettings()->getValue ("remote.pin");
    EXPECT_EQ (pin.length(), 4);
    EXPECT_TRUE (pin.containsOnly ("0123456789")) << pin;
}

TEST_F (ProgramTest, theShutdownAutosaveLoadsBackAtTheNextStart)
{
    ORVEL_REQUIRE_DISPLAY();
    seedAutosave ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<TarvikSession version=\"3\"><Channel index=\"0\" name=\"Pulpit\"/></TarvikSession>");

    int exitCode = -1;
    shot ({ "--demo", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);

    // The run wrote its own session back over the seeded one, with the channel it restored.
    const auto written = juce::XmlDocument::parse (autosaveFile());
    ASSERT_NE (written, nullptr);
    EXPECT_TRUE (written->hasTagName ("TarvikSession"));
    EXPECT_TRUE (autosaveFile().loadFileAsString().contains ("Pulpit"));
    EXPECT_FALSE (appData().getChildFile ("Autosave (unreadable).orvelrack").exists());
}

TEST_F (ProgramTest, anAutosaveThatIsNoSessionIsMovedAsideAndNeverOverwritten)
{
    ORVEL_REQUIRE_DISPLAY();
    seedAutosave ("this is someone's only copy, damaged");

    int exitCode = -1;
    shot ({ "--demo", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    EXPECT_EQ (appData().getChildFile ("Autosave (unreadable).orvelrack").loadFileAsString(),
               "this is someone's only copy, damaged");
    EXPECT_TRUE (juce::XmlDocument::parse (autosaveFile()) != nullptr);

    // A second damaged one does not replace the first one kept.
    seedAutosave ("a second damaged file");
    shot ({ "--demo", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    EXPECT_EQ (appData().getChildFile ("Autosave (unreadable).orvelrack").loadFileAsString(),
               "this is someone's only copy, damaged");
    EXPECT_EQ (appData().findChildFiles (juce::File::findFiles, false, "Autosave (unreadable)*").size(), 2);
}

TEST_F (ProgramTest, aRunWithUsageSharingOnQueuesItsSessionRecordAtShutdown)
{
    ORVEL_REQUIRE_DISPLAY();
    ASSERT_TRUE (folder.file ("support/privacy.json").replaceWithText (R"({"v": 1, "usage": true, "crash": false, "deviceId": "d", "policyVersion": 1})"));

    int exitCode = -1;
    shot ({ "--demo" }, exitCode);
    ASSERT_EQ (exitCode, 0);

    juce::StringArray lines;
    lines.addLines (folder.file ("support/telemetry/queue-orvel-rack.jsonl").loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 1);
    const auto record = juce::JSON::parse (lines[0]);
    EXPECT_EQ (record["t"].toString(), "session");
    EXPECT_EQ (record["version"].toString(), "0.28.0");
    EXPECT_FALSE (folder.file ("support/telemetry/session-orvel-rack.json").exists());
}

TEST_F (ProgramTest, aCleanRunRemovesTheRunningMarkerThatAnEarlierCrashLeft)
{
    ORVEL_REQUIRE_DISPLAY();
    ASSERT_TRUE (appData().createDirectory());
    ASSERT_TRUE (markerFile().replaceWithText ("2026-01-01T00:00:00.000Z"));

    int exitCode = -1;
    shot ({ "--demo" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    EXPECT_FALSE (markerFile().exists());
}

TEST_F (ProgramTest, aDamagedAutosaveRestoredInSafeModeStillStartsAndEndsCleanly)
{
    ORVEL_REQUIRE_DISPLAY();
    ASSERT_TRUE (appData().createDirectory());
    ASSERT_TRUE (markerFile().replaceWithText ("2026-01-01T00:00:00.000Z"));
    seedAutosave ("<TarvikSession version=\"3\" channelCount=\"nan\"><Channel index=\"-5\"/>"
                  "<Bus index=\"99999999999\"/><Channel index=\"3\" faderDb=\"inf\"><Insert state=\"-1.\">"
                  "<PLUGIN/></Insert></Channel><Scenes current=\"40\"/><UserKeys><Key index=\"-1\"/>"
                  "</UserKeys></TarvikSession>");

    int exitCode = -1;
    shot ({ "--demo" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    EXPECT_FALSE (markerFile().exists());
}

TEST_F (ProgramTest, onAJackServerWithoutDemoTheUsageRecordHoldsTheDevicesRateAndBlock)
{
    ORVEL_REQUIRE_DISPLAY();
    constexpr int rate = 44100, block = 512; // not the demo set-up's 48000 and 256
    const test::ScopedJackServer jack (rate, block);
    ASSERT_TRUE (jack.isRunning()) << "the JACK server did not come up (Debian package jackd2)";

    ASSERT_TRUE (folder.file ("support/privacy.json").replaceWithText (R"({"v": 1, "usage": true, "crash": false, "deviceId": "d", "policyVersion": 1})"));
    seedSetting ("audioDevice", "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\" "
                                "audioDeviceRate=\"" + juce::String (rate) + "\" audioDeviceBufferSize=\"" + juce::String (block) + "\"/>");

    int exitCode = -1;
    juce::String output;
    shot ({ "--no-welcome" }, exitCode, 1, &output);
    ASSERT_EQ (exitCode, 0) << output;

    juce::StringArray lines;
    lines.addLines (folder.file ("support/telemetry/queue-orvel-rack.jsonl").loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 1) << output;
    const auto record = juce::JSON::parse (lines[0]);
    EXPECT_EQ ((int) record["sampleRate"], rate) << lines[0];
    EXPECT_EQ ((int) record["bufferSize"], block) << lines[0];
    EXPECT_TRUE (readSettings()->getValue ("audioDevice").contains ("JACK"));
}

TEST_F (ProgramTest, afterAKillTheMarkerStaysUntilTheNextCleanRun)
{
    ORVEL_REQUIRE_DISPLAY();
    auto running = startHeld ({ "--demo", "--no-welcome" });
    ASSERT_NE (running, nullptr);
    ASSERT_TRUE (test::pumpUntil ([this] { return markerFile().existsAsFile(); }, 20000));

    running->kill(); // SIGKILL: no shutdown runs
    running->waitForProcessToFinish (10000);
    running.reset();
    EXPECT_TRUE (markerFile().existsAsFile());

    int exitCode = -1;
    shot ({ "--demo", "--no-welcome" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    EXPECT_FALSE (markerFile().exists());
}

TEST_F (ProgramTest, aSecondCopyAskedForAScreenshotSaysAnotherIsRunningAndFails)
{
    ORVEL_REQUIRE_DISPLAY();
    auto first = startHeld ({ "--demo", "--no-welcome", "--shot", folder.file ("first.png").getFullPathName(), "8" });
    ASSERT_NE (first, nullptr);

    juce::ChildProcess second;
    ASSERT_TRUE (second.start (juce::StringArray { program().getFullPathName(), "--demo", "--shot",
                                                   folder.file ("second.png").getFullPathName(), "1" }));
    const auto output = second.readAllProcessOutput();
    ASSERT_TRUE (second.waitForProcessToFinish (30000));
    EXPECT_NE (second.getExitCode(), 0u);
    EXPECT_TRUE (output.contains ("Another copy of Orvel Rack is running")) << output;
    EXPECT_FALSE (folder.file ("second.png").exists());

    ASSERT_TRUE (first->waitForProcessToFinish (60000));
    EXPECT_EQ (first->getExitCode(), 0u);
    EXPECT_TRUE (folder.file ("first.png").existsAsFile());
}

TEST_F (ProgramTest, thePaintBenchmarkPrintsItsLineAndEndsCleanly)
{
    ORVEL_REQUIRE_DISPLAY();
    const test::ScopedEnvironment bench ("TARVIK_PAINT_BENCH", "1");
    juce::String output;
    ASSERT_EQ (run ({ "--demo", "--no-welcome" }, 90000, &output), 0) << output;

    const auto line = output.fromFirstOccurrenceOf ("PAINT_BENCH ", true, false).upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_TRUE (line.endsWith (" ms per full redraw")) << output;
    EXPECT_GT (line.fromFirstOccurrenceOf ("PAINT_BENCH ", false, false).getDoubleValue(), 0.0) << output;
}

TEST_F (ProgramTest, aSandboxChildWithoutAHostEndsCleanlyBesideTheMainProgram)
{
    // The child needs no display; several may run side by side.
    EXPECT_EQ (run ({ "--tarvik-sandbox:no_such_pipe" }, 30000), 0);
    EXPECT_EQ (run ({ "--demo", "--tarvik-sandbox:no_such_pipe" }, 30000), 0);
}

} // namespace
} // namespace tarvik
