#include "mainwindow/MainWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
TEST (MainComponent, paintsItsWholeAreaWithoutADisplay)
{
    MainComponent component ({});
    EXPECT_EQ (component.getWidth(), MainComponent::defaultWidth);
    EXPECT_EQ (component.getHeight(), MainComponent::defaultHeight);

    const auto image = test::renderComponent (component);
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (component.getWidth() - 1, component.getHeight() - 1).getAlpha(), 255);
}

TEST (MainWindow, opensAtItsDefaultSizeWithItsLimits)
{
    ORVEL_REQUIRE_DISPLAY();

    MainWindow window ("Orvel Rack", juce::Colours::black, {});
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
