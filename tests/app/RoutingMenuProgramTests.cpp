// The routing menus in the running program, driven by the real mouse and
// keys: a click on channel 1's output button opens its menu beside the
// button, and choosing "Main L/R" with the keys puts the channel, which the
// demo's one-to-one routing keeps out of the mix, into it in the session
// the program keeps.
#include "mainwindow/MainLayout.h"
#include "support/ProgramFixture.h"
#include "ui/SkinPalette.h"
#include "views/ChannelStripLayout.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

constexpr int demoChannels = 4;
constexpr int shotSeconds = 12;

/** Where channel strip `channel`'s output button stands in the window. */
juce::Rectangle<int> outputButtonArea (int channel)
{
    const auto viewport = MainLayout::compute (1440, 900, {}).viewport;
    const auto strips = StripLayout::compute (viewport.getWidth(), viewport.getHeight(), demoChannels, 0, 0);
    ChannelStripLayout::Input input;
    input.width = StripLayout::stripWidth;
    input.height = strips.containerHeight;
    input.shownSlots = strips.insertRows;
    const auto layout = ChannelStripLayout::compute (input);
    return layout.outputButton + viewport.getPosition() + juce::Point<int> (StripLayout::channelX (channel), 0);
}

/** The toMain flag of each channel of a session file. */
juce::StringArray toMainOf (const juce::File& session)
{
    juce::StringArray flags;
    const auto root = juce::XmlDocument::parse (session);

    for (int channel = 0; channel < demoChannels; ++channel)
        if (root != nullptr)
            if (const auto* element = root->getChildByAttribute ("index", juce::String (channel)))
                flags.add (element->getStringAttribute ("toMain"));

    return flags;
}

TEST_F (ProgramTest, aClickOnAChannelsOutputButtonOpensItsMenuWhoseChoiceTakesItOutOfTheMix)
{
    ORVEL_REQUIRE_DISPLAY();

    for (const char* tool : { "xdotool", "import" })
        if (test::runTool ({ "which", tool }).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    const auto windowShot = folder.file ("window.png");
    auto program = startHeld ({ "--demo", juce::String (demoChannels), "--no-welcome", "--shot",
                                windowShot.getFullPathName(), juce::String (shotSeconds) });
    ASSERT_NE (program, nullptr);
    const auto window = test::waitForWindow ("^Orvel Rack$");
    ASSERT_TRUE (window.isNotEmpty()) << "the main window never showed";
    juce::Thread::sleep (1500);
    test::runTool ({ "xdotool", "windowraise", window });
    test::runTool ({ "xdotool", "windowfocus", "--sync", window });

    const auto beforeShot = folder.file ("before.png");
    test::runTool ({ "import", "-window", "root", beforeShot.getFullPathName() }, 20000);

    const auto button = outputButtonArea (0);
    const auto at = button.getCentre();
    test::runTool ({ "xdotool", "mousemove", "--window", window, juce::String (at.x), juce::String (at.y) });
    juce::Thread::sleep (100);
    test::runTool ({ "xdotool", "click", "1" });
    juce::Thread::sleep (900);

    const auto origin = test::windowArea (window).getPosition();
    const auto rootShot = folder.file ("menu.png");
    test::runTool ({ "import", "-window", "root", rootShot.getFullPathName() }, 20000);

    // The first entry, Main L/R.
    test::runTool ({ "xdotool", "key", "Down" });
    test::runTool ({ "xdotool", "key", "Return" });

    ASSERT_TRUE (program->waitForProcessToFinish (60000));
    EXPECT_EQ (program->getExitCode(), 0u);
    rootShot.copyFileTo (keptShot().getSiblingFile (keptShot().getFileNameWithoutExtension() + "-menu.png"));

    EXPECT_EQ (toMainOf (autosaveFile()).joinIntoString (","), "1,0,0,0");

    // The menu right above the button (there is no room below it): its
    // panel fill over most of a tall block there, and its texts and lines
    // change much of what the screen showed before the click.
    const auto withMenu = juce::ImageFileFormat::loadFrom (rootShot);
    const auto before = juce::ImageFileFormat::loadFrom (beforeShot);
    ASSERT_TRUE (withMenu.isValid() && before.isValid());
    const auto above = juce::Rectangle<int> (button.getX(), button.getY() - 260, 180, 240) + origin;
    const auto area = above.getWidth() * above.getHeight();
    EXPECT_GT (test::countPixels (withMenu, above, orvelui::SkinPalette::bgPanel, 3), area * 3 / 4)
        << "the menu's fill above channel 1's output button";
    int changed = 0;
    for (int y = above.getY(); y < above.getBottom(); ++y)
        for (int x = above.getX(); x < above.getRight(); ++x)
            changed += test::colourDistance (withMenu.getPixelAt (x, y), before.getPixelAt (x, y)) > 30 ? 1 : 0;
    EXPECT_GT (changed, area / 20) << "the menu's texts where the fader was";
    beforeShot.copyFileTo (keptShot().getSiblingFile (keptShot().getFileNameWithoutExtension() + "-before.png"));
}

} // namespace
} // namespace tarvik
