// Insert slots in the running program, driven by the real mouse and keys: a
// plug-in dragged from one strip's slot to another's moves, with Alt it is
// copied, and a click on an empty slot opens the plug-in search, where typed
// words filter and Return inserts the selected plug-in.
#include "ReferenceViews.h"
#include "engine/AudioEngine.h"
#include "engine/chains/PluginChain.h"
#include "mainwindow/MainLayout.h"
#include "plugins/KnownPluginListStore.h"
#include "plugins/PluginSearch.h"
#include "support/ProgramFixture.h"
#include "support/TestPlugins.h"
#include "ui/SkinPalette.h"
#include "ui/Skins.h"
#include "ui/Theme.h"
#include "views/ChannelStripLayout.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr int demoChannels = 4;

/** Where slot row `slot` of channel strip `channel` stands in the window. */
juce::Rectangle<int> slotArea (int channel, int slot)
{
    const auto viewport = MainLayout::compute (1440, 900, {}).viewport;
    const auto strips = StripLayout::compute (viewport.getWidth(), viewport.getHeight(), demoChannels, 0, 1);
    ChannelStripLayout::Input input;
    input.width = StripLayout::stripWidth;
    input.height = strips.containerHeight;
    input.shownSlots = strips.insertRows;
    const auto layout = ChannelStripLayout::compute (input);
    return layout.slots[slot] + viewport.getPosition() + juce::Point<int> (StripLayout::channelX (channel), 0);
}

/** The names of the plug-ins on each channel of a session file, "" for none. */
juce::StringArray chainsOf (const juce::File& session)
{
    juce::StringArray chains;
    const auto root = juce::XmlDocument::parse (session);

    for (int channel = 0; channel < demoChannels; ++channel)
    {
        juce::StringArray names;

        if (root != nullptr)
            if (const auto* element = root->getChildByAttribute ("index", juce::String (channel)))
                for (const auto* insert : element->getChildWithTagNameIterator ("Insert"))
                    if (const auto* plugin = insert->getChildByName ("PLUGIN"))
                        names.add (plugin->getStringAttribute ("name"));

        chains.add (names.joinIntoString (", "));
    }

    return chains;
}

class SlotProgramTest : public ProgramTest
{
protected:
    /** A drag of the real mouse from one place of the window to another,
        through the places between, holding Alt when asked. */
    void drag (juce::Point<int> from, juce::Point<int> to, bool alt)
    {
        test::moveTo (window, from);

        if (alt)
            test::runTool ({ "xdotool", "keydown", "alt" });

        test::runTool ({ "xdotool", "mousedown", "1" });

        for (int step = 1; step <= 12; ++step)
            test::moveTo (window, from + (to - from) * step / 12);

        test::runTool ({ "xdotool", "mouseup", "1" });

        if (alt)
            test::runTool ({ "xdotool", "keyup", "alt" });
    }

    /** Whether the screen shows the slot light of channel's first slot in
        the colour. */
    bool lightIs (const juce::Image& screen, int channel, juce::Colour colour, int tolerance) const
    {
        const auto at = origin + slotArea (channel, 0).getPosition() + juce::Point<int> (10, 12);
        return (bool) test::pixelIs (screen, at.x, at.y, colour, tolerance);
    }

    juce::Point<int> origin;
    juce::String window;
};

TEST_F (SlotProgramTest, aDraggedPluginMovesAnAltDraggedOneIsCopiedAndTheSearchOfAnEmptySlotInsertsOnReturn)
{
    ORVEL_REQUIRE_DISPLAY();

    for (const char* tool : { "xdotool", "import" })
        if (test::runTool ({ "which", tool }).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    // OrvelTestGain on the first channel, both plug-ins known, everything in
    // the process.
    juce::String session, pluginList;
    {
        AudioEngine engine;
        engine.sandboxThirdParty = false;
        const auto gain = test::scanTestPlugin ("OrvelTestGain");
        const auto stereo = test::scanTestPlugin ("OrvelTestStereoGain");
        ASSERT_TRUE (gain.has_value() && stereo.has_value());
        engine.knownPlugins.addType (*gain);
        engine.knownPlugins.addType (*stereo);
        engine.mixer().setChannelCount (demoChannels);
        juce::String error;
        ASSERT_TRUE (engine.chains().insertPlugin (0, *gain, -1, error)) << error;
        session = engine.session().createSessionTree().toXmlString();
        pluginList = engine.knownPlugins.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    }

    seedSetting ("sandboxThirdParty", "0");
    seedSetting (KnownPluginListStore::settingsKey, pluginList);
    seedAutosave (session);

    // The kit's colours, as the program computes them.
    const test::ReferenceLook look;
    auto program = startHeld ({ "--demo", juce::String (demoChannels), "--no-welcome" });
    ASSERT_NE (program, nullptr);
    window = test::waitForWindow ("^Orvel Rack$");
    ASSERT_TRUE (window.isNotEmpty()) << "the main window never showed";
    origin = test::windowArea (window).getPosition();
    ASSERT_TRUE (test::focusWindow (window));
    const auto screenShot = folder.file ("screen.png");
    ASSERT_TRUE (test::waitForScreen (screenShot, [&] (const juce::Image& screen) { return lightIs (screen, 0, Theme::green, 24); })
                     .isValid()) << "the restored plug-in on channel 1";

    // Channel 1's plug-in onto channel 2's "+ Insert", then Alt from there
    // onto channel 3's; each shows once the program has taken it.
    drag (slotArea (0, 0).getCentre(), slotArea (1, 0).getCentre(), false);
    ASSERT_TRUE (test::waitForScreen (screenShot, [&] (const juce::Image& screen) {
        return lightIs (screen, 1, Theme::green, 24) && ! lightIs (screen, 0, Theme::green, 60);
    }).isValid()) << "the drag never moved the plug-in";
    drag (slotArea (1, 0).getCentre(), slotArea (2, 0).getCentre(), true);
    ASSERT_TRUE (test::waitForScreen (screenShot, [&] (const juce::Image& screen) {
        return lightIs (screen, 2, Theme::green, 24) && lightIs (screen, 1, Theme::green, 24);
    }).isValid()) << "the Alt drag never copied the plug-in";

    // The search as it stands over the window, in a call-out right of
    // channel 4's slot: the focused field's accent outline (a long straight
    // run), and the one plug-in left by "stereo" selected.
    const auto anchor = slotArea (3, 0) + origin;
    const juce::Rectangle<int> beside (anchor.getRight(), origin.y + test::barHeight, PluginSearch::panelWidth + 60,
                                       PluginSearch::panelHeight);
    const auto outlineRows = [&] (const juce::Image& search) {
        int rows = 0;

        for (int y = beside.getY(); y < beside.getBottom(); ++y)
        {
            int run = 0, longest = 0;

            for (int x = beside.getX(); x < beside.getRight(); ++x)
            {
                run = test::colourDistance (search.getPixelAt (x, y), orvelui::SkinPalette::accent) <= 40 ? run + 1 : 0;
                longest = juce::jmax (longest, run);
            }

            rows += longest >= PluginSearch::panelWidth - 60 ? 1 : 0;
        }

        return rows;
    };
    const auto selectionFill = juce::Colour (orvelui::remapColour (0, 0xff2a2824));
    const auto oneSelected = [&] (const juce::Image& search) {
        const auto selected = test::countPixels (search, beside, selectionFill, 3);
        return selected > (PluginSearch::panelWidth - 60) * 20 && selected < (PluginSearch::panelWidth - 24) * PluginSearch::rowHeight * 2;
    };

    // Channel 4's empty slot: the search, "stereo" typed, Return.
    test::clickAt (window, slotArea (3, 0).getCentre());
    ASSERT_TRUE (test::waitForScreen (screenShot, [&] (const juce::Image& screen) { return outlineRows (screen) >= 2; }).isValid())
        << "the search never opened";
    test::runTool ({ "xdotool", "type", "--delay", "60", "stereo" });
    const auto rootShot = folder.file ("search.png");
    const auto search = test::waitForScreen (rootShot, [&] (const juce::Image& screen) {
        return outlineRows (screen) >= 2 && oneSelected (screen);
    });
    test::runTool ({ "xdotool", "key", "Return" });
    test::runTool ({ "xdotool", "mousemove", "--window", window, "700", "60" }); // no hover on the rows
    const auto image = test::waitForScreen (screenShot, [&] (const juce::Image& screen) {
        return lightIs (screen, 3, Theme::textQuiet, 24);
    });

    ASSERT_TRUE (test::closeProgram (*program));
    EXPECT_EQ (program->getExitCode(), 0u);
    screenShot.copyFileTo (keptShot());
    rootShot.copyFileTo (keptShot().getSiblingFile (keptShot().getFileNameWithoutExtension() + "-search.png"));

    // The session the program wrote back as it quit.
    EXPECT_EQ (chainsOf (autosaveFile()), (juce::StringArray { "", "OrvelTestGain", "OrvelTestGain", "OrvelTestStereoGain" }));

    ASSERT_TRUE (search.isValid()) << "the search never showed one plug-in left by \"stereo\"";
    EXPECT_GE (outlineRows (search), 2) << "the focused field's top and bottom edges";
    EXPECT_TRUE (oneSelected (search)) << "one selected row, and only one";

    // The rows in the final picture: the maker's green light on channels 2
    // and 3, the other maker's quiet one on channel 4, and no plug-in left
    // on channel 1.
    ASSERT_TRUE (image.isValid()) << "the search never inserted on channel 4";
    EXPECT_TRUE (lightIs (image, 1, Theme::green, 24)) << "moved here";
    EXPECT_TRUE (lightIs (image, 2, Theme::green, 24)) << "copied here";
    EXPECT_TRUE (lightIs (image, 3, Theme::textQuiet, 24)) << "inserted from the search";
    EXPECT_FALSE (lightIs (image, 0, Theme::green, 60)) << "moved away";
}

} // namespace
} // namespace tarvik
