/*
 * Checks that the welcome page's backdrop keeps its composed picture between paints and that doing
 * so does not change what is drawn. Each test paints into an off-screen image, so no window is
 * needed. One test counts compositions while clock and size change; the other compares a reused
 * backdrop with a fresh one, pixel by pixel.
 */
#include "setup/WelcomeBackdrop.h"
#include "setup/WelcomeTestSupport.h"

namespace tarvik::test
{
namespace
{
juce::Image paintAt (WelcomeBackdrop& backdrop, double t, int width = 1440, int height = 900)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    backdrop.paint (g, width, height, t);
    return image;
}

// Visits only the pixels of a, so both images need the same size for the count to be complete.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;

    return count;
}

TEST (WelcomeBackdrop, isComposedAgainOnlyWhenItsClockMoved)
{
    WelcomeBackdrop backdrop;
    paintAt (backdrop, 4.0);
    paintAt (backdrop, 4.0);
    paintAt (backdrop, 4.00005);
    // 4.00005 is too near the 4.0 of the kept picture to count as movement, whereas the step to
    // 4.001 below does.
    EXPECT_EQ (backdrop.getCompositeCount(), 1);

    paintAt (backdrop, 4.001);
    EXPECT_EQ (backdrop.getCompositeCount(), 2);

    // A new size builds everything again.
    paintAt (backdrop, 4.001, 800, 600);
    EXPECT_EQ (backdrop.getCompositeCount(), 3);
}

TEST (WelcomeBackdrop, aMovedClockDrawsWhatAFreshBackdropDrawsAtThatTime)
{
    for (auto size : { juce::Point<int> (1440, 900), juce::Point<int> (1001, 721), juce::Point<int> (300, 90),
                       juce::Point<int> (1, 1) })
    {
        WelcomeBackdrop moved, fresh;
        paintAt (moved, 4.0, size.x, size.y);
        const auto later = paintAt (moved, 5.5, size.x, size.y);
        EXPECT_EQ (differingPixels (later, paintAt (fresh, 5.5, size.x, size.y)), 0) << size.x << "x" << size.y;
    }

    // The glow breathes: two times apart give another bottom edge.
    WelcomeBackdrop backdrop;
    const auto a = paintAt (backdrop, 4.0);
    const auto b = paintAt (backdrop, 5.5);
    EXPECT_GT (differingPixels (a.getClippedImage ({ 0, 860, 1440, 40 }), b.getClippedImage ({ 0, 860, 1440, 40 })), 0);
}
} // namespace
} // namespace tarvik::test
