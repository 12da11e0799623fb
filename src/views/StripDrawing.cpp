#include "views/StripDrawing.h"

#include "ui/Skins.h"
#include "ui/Theme.h"

namespace tarvik
{
namespace
{
    juce::Colour lightened (juce::Colour c)
    {
        const auto up = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0 - (255.0 - v) * 0.952381); };
        return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
    }

    juce::Colour darkened (juce::Colour c)
    {
        const auto down = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (v * 0.9433963); };
        return juce::Colour (down (c.getRed()), down (c.getGreen()), down (c.getBlue()), c.getAlpha());
    }
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, bool raised)
{
    const auto r = juce::jmin (corner, 10.0f);

    g.setColour (orvelui::shown (0xff000000).withAlpha (raised ? 0.45f : 0.3f));
    g.fillRoundedRectangle (area.translated (0.0f, raised ? 2.0f : 1.0f), r);

    g.setGradientFill (juce::ColourGradient (lightened (fill), 0.0f, area.getY(), darkened (fill), 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, r);

    g.setColour (Theme::hairline);
    g.drawRoundedRectangle (area.reduced (0.5f), r, 1.0f);

    g.setColour (orvelui::shown (0xffffffff).withAlpha ((juce::uint8) 9));
    g.fillRoundedRectangle ({ area.getX() + r / 2.0f, area.getY() + 0.5f, area.getWidth() - r, 1.0f }, 0.5f);
}

} // namespace tarvik
