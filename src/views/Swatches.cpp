/*
 * Draws a row of square colour swatches and turns the mouse's x position into a choice among them.
 * The mouse handlers and paint share one geometry, firstX and step, so a change to either moves
 * both the drawn squares and the hit test. Moving the mouse goes through indexAt into setHover,
 * which keeps the hovered index, the tooltip and the picture in step.
 */
#include "views/Swatches.h"

#include "ui/Theme.h"
#include "ui/Typefaces.h"

#include <optional>

namespace tarvik
{
namespace
{
constexpr const char* generalTip = "Colour the selected channels. Select several with Shift + click or Shift + arrow keys.";
// The shift is half of hoverSize - size, (19 - 16) / 2 = 1.5, so a hovered square grows around its
// centre.
constexpr float cornerRadius = 4.0f, hoverShift = 1.5f;
constexpr float ringGap = 2.5f, ringRadius = 5.5f, ringWidth = 1.5f;
constexpr float labelTracking = 0.14f;
} // namespace

Swatches::Swatches()
{
    setTooltip (generalTip);
}

void Swatches::setPalette (std::vector<Entry> entries)
{
    palette = std::move (entries);
    // An old index could lie beyond the new palette. setHover returns early when it is -1 already,
    // so the repaint below is still needed.
    setHover (-1);
    repaint();
}

int Swatches::indexAt (int x, int paletteSize) noexcept
{
    // Tested before dividing, since integer division truncates towards zero: x = 50 would give -4
    // / 21 = 0, the first swatch.
    if (x < firstX)
        return -1;

    const auto index = (x - firstX) / step;
    return index < paletteSize ? index : -1;
}

juce::String Swatches::tooltipFor (int index) const
{
    if (index < 0 || index >= (int) palette.size())
        return generalTip;

    const auto& entry = palette[(size_t) index];
    auto text = entry.name;

    if (entry.group.isNotEmpty())
        text << " (" << entry.group << ")";

    return text + ": colour the selected channels";
}

void Swatches::setHover (int index)
{
    if (index == hoverIndex)
        return;

    hoverIndex = index;
    setTooltip (tooltipFor (index));
    repaint();
}

void Swatches::mouseMove (const juce::MouseEvent& e)
{
    setHover (indexAt (e.x, (int) palette.size()));
}

void Swatches::mouseExit (const juce::MouseEvent&)
{
    setHover (-1);
}

void Swatches::mouseUp (const juce::MouseEvent& e)
{
    const auto index = indexAt (e.x, (int) palette.size());

    // The release position decides, not the hovered index.
    if (index >= 0 && onColourChosen != nullptr)
        onColourChosen (palette[(size_t) index].argb);
}

void Swatches::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();

    g.setColour (Theme::textDim);
    orvelui::drawTrackedText (g, "COLOUR", { 0.0f, 0.0f, (float) juce::jmin (getWidth(), firstX), h },
                              orvelui::skinFont (1, 10.0f), labelTracking, juce::Justification::centredLeft);

    const auto current = currentColour != nullptr ? std::optional<juce::uint32> (currentColour()) : std::nullopt;

    for (size_t i = 0; i < palette.size(); ++i)
    {
        const auto hovered = (int) i == hoverIndex;
        const auto side = hovered ? hoverSize : size;
        const auto x = (float) (firstX + step * (int) i) - (hovered ? hoverShift : 0.0f);
        const auto y = (h - size) * 0.5f - (hovered ? hoverShift : 0.0f);
        const juce::Rectangle<float> square (x, y, side, side);

        g.setColour (juce::Colour (palette[i].argb));
        g.fillRoundedRectangle (square, cornerRadius);

        // Compared by value, so palette entries of equal colour are all ringed.
        if (current && *current == palette[i].argb)
        {
            g.setColour (Theme::text);
            g.drawRoundedRectangle (square.expanded (ringGap), ringRadius, ringWidth);
        }
    }
}

} // namespace tarvik
