// Insert slots in the running program, driven by the real mouse and keys: a
// plug-in dragged from one strip's slot to another's moves, with Alt it is
// copied, and a click on an empty slot opens the plug-in search, where typed
// words filter and Return inserts the selected plug-in.
#include "ReferenceViews.h"
#include "engine/AudioEngine.h"
#include "engine/PluginChain.h"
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
constexpr int shotSeconds = 16;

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
        const auto move = [this] (juce::Point<int> p) {
            test::runTool ({ "xdotool", "mousemove", "--window", window, juce::String (p.x), juce::String (p.y) });
            juce::Thread::sleep (40);
        };

        move (from);

        if (alt)
            test::runTool ({ "xdotool", "keydown", "alt" });

        test::runTool ({ "xdotool", "mousedown", "1" });

        for (int step = 1; step <= 12; ++step)
            move (from + (to - from) * step / 12);

        juce::Thread::sleep (200);
        test::runTool ({ "xdotool", "mouseup", "1" });
        juce::Thread::sleep (200);

        if (alt)
            test::runTool ({ "xdotool", "keyup", "alt" });

        juce::Thread::sleep (500);
    }

    void click (juce::Point<int> at)
    {
        test::runTool ({ "xdotool", "mousemove", "--window", window, juce::String (at.x), juce::String (at.y) });
        juce::Thread::sleep (100);
        test::runTool ({ "xdotool", "click", "1" });
        juce::Thread::sleep (800);
    }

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
        engine.setChannelCount (demoChannels);
        juce::String error;
        ASSERT_TRUE (engine.insertPlugin (0, *gain, -1, error)) << error;
        session = engine.createSessionTree().toXmlString();
        pluginList = engine.knownPlugins.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    }

    seedSetting ("sandboxThirdParty", "0");
    seedSetting (KnownPluginListStore::settingsKey, pluginList);
    seedAutosave (session);

    const auto windowShot = folder.file ("window.png");
    auto program = startHeld ({ "--demo", juce::String (demoChannels), "--no-welcome", "--shot", windowShot.getFullPathName(),
                                juce::String (shotSeconds) });
    ASSERT_NE (program, nullptr);
    window = test::waitForWindow ("^Orvel Rack$");
    ASSERT_TRUE (window.isNotEmpty()) << "the main window never showed";
    juce::Thread::sleep (1500);
    test::runTool ({ "xdotool", "windowraise", window });
    test::runTool ({ "xdotool", "windowfocus", "--sync", window });

    // Channel 1's plug-in onto channel 2's "+ Insert", then Alt from there
    // onto channel 3's.
    drag (slotArea (0, 0).getCentre(), slotArea (1, 0).getCentre(), false);
    drag (slotArea (1, 0).getCentre(), slotArea (2, 0).getCentre(), true);

    // Channel 4's empty slot: the search, "stereo" typed, Return.
    click (slotArea (3, 0).getCentre());
    test::runTool ({ "xdotool", "windowfocus", "--sync", window });
    test::runTool ({ "xdotool", "type", "--delay", "60", "stereo" });
    juce::Thread::sleep (600);
    juce::StringPairArray geometry;
    for (const auto& line : juce::StringArray::fromLines (test::runTool ({ "xdotool", "getwindowgeometry", "--shell", window })))
        geometry.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
    const juce::Point<int> origin (geometry["X"].getIntValue(), geometry["Y"].getIntValue());
    const auto rootShot = folder.file ("search.png");
    test::runTool ({ "import", "-window", "root", rootShot.getFullPathName() }, 20000);
    test::runTool ({ "xdotool", "key", "Return" });
    test::runTool ({ "xdotool", "mousemove", "--window", window, "700", "60" }); // no hover on the rows

    ASSERT_TRUE (program->waitForProcessToFinish (60000));
    EXPECT_EQ (program->getExitCode(), 0u);
    windowShot.copyFileTo (keptShot());
    rootShot.copyFileTo (keptShot().getSiblingFile (keptShot().getFileNameWithoutExtension() + "-search.png"));

    // The session the program wrote back as it quit.
    EXPECT_EQ (chainsOf (autosaveFile()), (juce::StringArray { "", "OrvelTestGain", "OrvelTestGain", "OrvelTestStereoGain" }));

    // The search as it stood over the window, in a call-out right of
    // channel 4's slot: the focused field's accent outline (a long straight
    // run), and the one plug-in left by "stereo" selected.
    test::ReferenceLook look;
    const auto search = juce::ImageFileFormat::loadFrom (rootShot);
    ASSERT_TRUE (search.isValid());
    const auto anchor = slotArea (3, 0) + origin;
    const juce::Rectangle<int> beside (anchor.getRight(), origin.y + test::barHeight, PluginSearch::panelWidth + 60,
                                       PluginSearch::panelHeight);
    int outlineRows = 0;

    for (int y = beside.getY(); y < beside.getBottom(); ++y)
    {
        int run = 0, longest = 0;

        for (int x = beside.getX(); x < beside.getRight(); ++x)
        {
            run = test::colourDistance (search.getPixelAt (x, y), orvelui::SkinPalette::accent) <= 40 ? run + 1 : 0;
            longest = juce::jmax (longest, run);
        }

        outlineRows += longest >= PluginSearch::panelWidth - 60 ? 1 : 0;
    }

    EXPECT_GE (outlineRows, 2) << "the focused field's top and bottom edges";
    const auto selectionFill = juce::Colour (orvelui::remapColour (0, 0xff2a2824));
    EXPECT_GT (test::countPixels (search, beside, selectionFill, 3), (PluginSearch::panelWidth - 60) * 20) << "one selected row";
    EXPECT_LT (test::countPixels (search, beside, selectionFill, 3), (PluginSearch::panelWidth - 24) * PluginSearch::rowHeight * 2)
        << "and only one";

    // The rows in the final picture: the maker's green light on channels 2
    // and 3, the other maker's quiet one on channel 4, and no plug-in left
    // on channel 1.
    const auto image = juce::ImageFileFormat::loadFrom (windowShot);
    ASSERT_TRUE (image.isValid());
    const auto lightOf = [] (int channel) { return slotArea (channel, 0).getPosition() + juce::Point<int> (10, 12); };
    EXPECT_TRUE (test::pixelIs (image, lightOf (1).x, lightOf (1).y, Theme::green, 24)) << "moved here";
    EXPECT_TRUE (test::pixelIs (image, lightOf (2).x, lightOf (2).y, Theme::green, 24)) << "copied here";
    EXPECT_TRUE (test::pixelIs (image, lightOf (3).x, lightOf (3).y, Theme::textQuiet, 24)) << "inserted from the search";
    EXPECT_FALSE (test::pixelIs (image, lightOf (0).x, lightOf (0).y, Theme::green, 60)) << "moved away";
}

} // namespace
} // namespace tarvik
