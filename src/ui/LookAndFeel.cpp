#include "ui/LookAndFeel.h"

#include "ui/Typefaces.h"

namespace orvelui
{

LookAndFeel::LookAndFeel()
{
    LookAndFeel::updateColours();
}

void LookAndFeel::updateColours()
{
    // The framework clears its typeface cache when this face changes.
    setDefaultSansSerifTypeface (skinTypeface (0));
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        if (auto typeface = skinTypeface (font.getTypefaceStyle().contains ("Bold") ? 2 : 0))
            return typeface;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

} // namespace orvelui
