// The main menu in the running program: a click on the top bar's menu
// button opens it against the top bar, and its last item, "About Orvel
// Rack", shows the About box.
#include "ReferenceViews.h"
#include "mainwindow/MainComponent.h"
#include "ui/SkinPalette.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using test::ProgramTest;

TEST_F (ProgramTest, theMenuButtonOpensTheMainMenuBelowTheTopBarAndAboutShowsItsBox)
{
    ORVEL_REQUIRE_DISPLAY();

    const auto closedShot = folder.file ("closed.png"), openShot = folder.file ("open.png");
    auto program = startHeld ({ "--demo", "12", "--no-welcome" });
    ASSERT_NE (program, nullptr);

    const auto window = test::waitForWindow ("^Orvel Rack$");
    ASSERT_TRUE (window.isNotEmpty()) << "the main window never showed";
    const auto area = test::windowArea (window);
    ASSERT_EQ (area.getWidth(), test::windowWidth);

    // Where the menu's body will be: it hangs from the top bar's bottom edge
    // at the window's left.
    const auto top = area.getY() + test::barHeight;
    const juce::Rectangle<int> body (area.getX() + 8, top + 30, MainMenu::mainMenuMinWidth - 16, 400);
    const auto panel = orvelui::SkinPalette::bgPanel;
    const auto pixels = body.getWidth() * body.getHeight();

    const auto menuButton = test::ReferenceBar().bar->getMenuButton().getBounds();
    ASSERT_TRUE (test::focusWindow (window));
    ASSERT_TRUE (test::waitForSteadyScreen (closedShot).isValid());
    test::clickAt (window, menuButton.getCentre());
    test::waitForScreen (openShot, [&] (const juce::Image& picture) {
        return test::countPixels (picture, body, panel, 4) > pixels * 6 / 10;
    });
    keptShot().getParentDirectory().createDirectory();
    openShot.copyFileTo (keptShot().getSiblingFile (keptShot().getFileNameWithoutExtension() + "-menu.png"));

    // Up from no selection lands on the last item, About; Return chooses it.
    test::runTool ({ "xdotool", "key", "Up" });
    test::runTool ({ "xdotool", "key", "Return" });
    const auto about = test::waitForWindow ("^Orvel Rack 0\\.28\\.0$", 10000);
    EXPECT_TRUE (about.isNotEmpty()) << "no About box";

    if (about.isNotEmpty())
    {
        EXPECT_TRUE (test::focusWindow (about));
        test::runTool ({ "xdotool", "key", "Return" });
        EXPECT_TRUE (test::waitForNoWindow ("^Orvel Rack 0\\.28\\.0$", 20000))
            << "OK closes the About box";
    }

    ASSERT_TRUE (test::closeProgram (*program));
    EXPECT_EQ (program->getExitCode(), 0u);

    const auto closed = juce::ImageFileFormat::loadFrom (closedShot);
    const auto open = juce::ImageFileFormat::loadFrom (openShot);
    ASSERT_TRUE (closed.isValid() && open.isValid());

    // The menu hangs from the top bar's bottom edge at the window's left, at
    // least 240 px wide, in the kit's panel colour with its outline, and
    // covers what the window showed there.
    EXPECT_GT (test::countPixels (open, body, panel, 4), pixels * 6 / 10) << "the menu's background";
    EXPECT_LT (test::countPixels (closed, body, panel, 4), pixels / 4) << "not there before the click";
    EXPECT_GT (test::countPixels (open, body, orvelui::SkinPalette::text, 60), 200) << "its item texts";
    EXPECT_TRUE (test::pixelIs (open, area.getX() + MainMenu::mainMenuMinWidth - 2, top + 200, panel, 4))
        << "at least 240 wide";
    EXPECT_TRUE (test::pixelIs (open, area.getX() + 100, top - 4, closed.getPixelAt (area.getX() + 100, top - 4), 6))
        << "the top bar stays in view above it";
}

} // namespace
} // namespace tarvik
