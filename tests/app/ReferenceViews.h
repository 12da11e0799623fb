#pragma once

#include "support/ProgramFixture.h"
#include "support/TestSupport.h"
#include "ui/UiKit.h"
#include "views/TarvikLookAndFeel.h"
#include "views/TopBar.h"

#include <memory>

namespace tarvik::test
{

constexpr int windowWidth = 1440;
constexpr int barHeight = 72; // the main layout's top row

/** The kit and the application's look and feel in this process, as the
    program sets them up, for views drawn here to compare with its window. */
class ReferenceLook
{
public:
    ReferenceLook()
    {
        orvelui::initUiKit();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~ReferenceLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

private:
    TarvikLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (ReferenceLook)
};

/** The top bar as the program lays it out at 1440 px (Learn dot shown
    unless asked otherwise), for the places and pixels of the parts that do
    not depend on the show. */
class ReferenceBar
{
public:
    explicit ReferenceBar (bool learnDot = true)
    {
        bar = std::make_unique<TopBar>();
        bar->setSize (windowWidth, barHeight);
        bar->setLearnDot (learnDot);
        image = renderComponent (*bar);
    }

    ~ReferenceBar() { bar.reset(); }

    ReferenceLook look;
    std::unique_ptr<TopBar> bar;
    juce::Image image;
};

/** How many pixels of the area differ from the reference, placed at offset in
    the shot, by more than tolerance in any channel. */
inline int differingPixels (const juce::Image& shot, const juce::Image& reference, juce::Rectangle<int> area,
                            int tolerance = 6, juce::Point<int> offset = {})
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (shot.getPixelAt (x + offset.x, y + offset.y), reference.getPixelAt (x, y)) > tolerance)
                ++count;

    return count;
}

} // namespace tarvik::test
