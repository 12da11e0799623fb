/*
 * Holds the shared text and layout helpers of the consent cards. Measuring and drawing wrapped
 * text both go through orvelui::wrappedTextLayout, so equal font, width and factor give equal line
 * breaks; CardColumn hands out a card's rows from the top down.
 */
#include "privacy/PrivacyKit.h"

#include "ui/Typefaces.h"

#include <cmath>

namespace orvel::privacy
{
juce::Font privacyFont (float height, bool bold)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, bold ? juce::Font::bold : juce::Font::plain);
}

int wrappedTextHeight (const juce::String& text, const juce::Font& font, float width, float factor)
{
    if (text.isEmpty())
        return 0;

    const auto layout = orvelui::wrappedTextLayout (text, font, juce::Colours::white, width, factor);
    juce::Rectangle<float> lines;

    // getUnion passes over an empty rectangle, so the empty start does not pull the result to the
    // origin.
    for (const auto& line : layout)
        lines = lines.getUnion (line.getLineBounds());

    return (int) std::ceil (lines.getHeight());
}

void drawWrappedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Colour colour, juce::Rectangle<float> area, float factor)
{
    if (text.isEmpty() || area.isEmpty())
        return;

    // A block cut short by a small card shows what fits and nothing below it.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    orvelui::wrappedTextLayout (text, font, colour, area.getWidth(), factor).draw (g, area);
}

void drawTextLine (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                   juce::Rectangle<int> area, juce::Justification justification)
{
    if (area.isEmpty())
        return;

    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, justification, true);
}

juce::Rectangle<int> CardColumn::take (int x, int width, int height) noexcept
{
    // The constructor, take and gap keep y <= bottom, as jlimit needs its limits in order. With 10
    // left, asking for 30 yields 10 and the next block gets 0.
    const auto cut = juce::jlimit (0, bottom - y, height);
    const juce::Rectangle<int> block (x, y, juce::jmax (0, width), cut);
    y += cut;
    return block;
}

void CardColumn::gap (int gapHeight) noexcept
{
    // A negative gap counts as 0, so y cannot move back into the block above.
    y = juce::jmin (y + juce::jmax (0, gapHeight), bottom);
}

} // namespace orvel::privacy
