/*
 * Opens a real main window on the kit's engine, settings and folder, which takes a display, and
 * checks its starting size, its resize limits and its title bar.
 */
#include "mainwindow/MainWindow.h"
#include "mainwindow/kit/MainComponentKit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (MainWindow, opensAtItsDefaultSizeWithItsLimits)
{
    ORVEL_REQUIRE_DISPLAY();
    test::MainComponentKit kit;

    // The context holds plain pointers into the kit, so the kit is declared first and is destroyed
    // after the window that uses them.
    AppContext context;
    context.engine = &kit.engine;
    context.settings = kit.settings.get();
    context.appDataFolder = kit.folder.file ("appdata");

    MainWindow window ("Orvel Rack", juce::Colours::black, context);
    ASSERT_NE (window.getMainComponent(), nullptr);
    EXPECT_EQ (window.getMainComponent()->getWidth(), MainComponent::defaultWidth);
    EXPECT_EQ (window.getMainComponent()->getHeight(), MainComponent::defaultHeight);

    auto* limits = window.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), MainWindow::minimumWidth);
    EXPECT_EQ (limits->getMinimumHeight(), MainWindow::minimumHeight);
    EXPECT_TRUE (window.isResizable());
    EXPECT_TRUE (window.isUsingNativeTitleBar());
}
} // namespace
} // namespace tarvik
