// The program under test shows on a display of the test's own: a window that
// another test program puts over the whole screen of the run (as the window
// tests of a parallel run do) neither covers it nor takes its clicks.
#include "ReferenceViews.h"
#include "mainwindow/MainComponent.h"
#include "ui/SkinPalette.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tarvik
{
namespace
{
using test::ProgramTest;

struct Cover final : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
};

TEST_F (ProgramTest, aWindowOverTheWholeScreenOfTheRunTakesNoneOfTheProgramsClicks)
{
    ORVEL_REQUIRE_DISPLAY();

    // This process's windows go to the run's display, as every other test
    // program's do.
    Cover cover;
    cover.setOpaque (true);
    cover.setBounds (0, 0, 1920, 1080);
    cover.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    cover.setAlwaysOnTop (true);
    cover.setVisible (true);
    ASSERT_TRUE (test::pumpUntil ([&] { return cover.isShowing(); }, 5000));

    // Other tests open windows all the time: this one keeps coming to the front.
    const auto coverId = juce::String ((juce::pointer_sized_uint) cover.getWindowHandle());
    std::atomic<bool> raising { true };
    std::thread raiser ([&] {
        while (raising.load())
        {
            test::runTool ({ "env", "DISPLAY=" + display.getRunDisplay(), "xdotool", "windowraise", coverId });
            juce::Thread::sleep (20);
        }
    });
    const auto stopRaising = [&] {
        raising = false;
        raiser.join();
    };

    auto program = startHeld ({ "--demo", "12", "--no-welcome" });
    const auto window = program != nullptr ? test::waitForWindow ("^Orvel Rack$") : juce::String();
    const auto area = test::windowArea (window);

    // The menu opens where a click on its button puts it.
    const auto top = area.getY() + test::barHeight;
    const juce::Rectangle<int> body (area.getX() + 8, top + 30, MainMenu::mainMenuMinWidth - 16, 400);
    const auto pixels = body.getWidth() * body.getHeight();
    EXPECT_TRUE (window.isNotEmpty()) << "the main window never showed";
    EXPECT_TRUE (test::focusWindow (window, 5000));
    test::clickAt (window, test::ReferenceBar().bar->getMenuButton().getBounds().getCentre());
    const auto open = test::waitForScreen (folder.file ("open.png"), [&] (const juce::Image& picture) {
        return test::countPixels (picture, body, orvelui::SkinPalette::bgPanel, 4) > pixels * 6 / 10;
    });
    EXPECT_TRUE (open.isValid()) << "the click never opened the main menu on the program's screen";
    stopRaising();
    ASSERT_NE (program, nullptr);

    test::runTool ({ "xdotool", "key", "Escape" });
    ASSERT_TRUE (test::closeProgram (*program));
    EXPECT_EQ (program->getExitCode(), 0u);
}

} // namespace
} // namespace tarvik
